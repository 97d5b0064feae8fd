#pragma once
// Turns a script target into a sequence of instances: -1 self, -2 other,
// -3 every instance of the current room, -5 the global object, 100000 and up
// an instance id, anything else an object index standing for the instances
// of that object and its descendants. Object changes and reactivations of
// this frame reach the object and room lists only with the deferred changes,
// so an object target also looks into those pending lists. The iterator does
// not filter by flags: callers skip inactive instances themselves.
//
//   CInstanceIterator it;
//   it.Init(target, self, other, false);
//   while (ZZObjectBase* p = it.Current()) { it.Next(); ...act on p... }
//
// Current may step past entries that do not match, so Current comes before Next.
#include <cstdint>

class CInstance;
class CObject;
class ZZObjectBase;
struct CObjectInstanceNode;

constexpr int32_t TARGET_SELF = -1;
constexpr int32_t TARGET_OTHER = -2;
constexpr int32_t TARGET_ALL = -3;
constexpr int32_t TARGET_NOONE = -4;
constexpr int32_t TARGET_GLOBAL = -5;
constexpr int32_t TARGET_FIRST_ID = 100000;

class CInstanceIterator {
public:
    void Init(int32_t target, ZZObjectBase* self, ZZObjectBase* other, bool includeDeactivated);
    ZZObjectBase* Current();
    void Next();

private:
    // True when the instance's object or one of its ancestors is the target.
    bool Matches(const CInstance* instance) const;
    ZZObjectBase* ScanChangeList();
    ZZObjectBase* ScanActivationList();
    ZZObjectBase* ScanDeactivated();

    CObjectInstanceNode* m_ObjectNode = nullptr;
    CInstance* m_RoomInstance = nullptr;
    CInstance* m_DeactivatedInstance = nullptr;
    CObject* m_Object = nullptr;
    ZZObjectBase* m_Single = nullptr;
    int32_t m_Target = 0;
    int32_t m_State = -1;
    int32_t m_Index = 0;
    bool m_IncludeDeactivated = false;
};
