// The instance iterator's states: -1 one object (self, other, global, an
// id), -2 the room's active list, 0 the object's all-instances list, 1 the
// object-change list, 2 the activation list, 3 the room's deactivated list.
#include "Files/Instance/CInstanceIterator.h"

#include "Files/Variable/Variable_Global.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {
// States 0 to 3 follow one another in rising order as each list runs out. The two negative states
// never lead to another one.
constexpr int32_t STATE_SINGLE = -1;
constexpr int32_t STATE_ROOM = -2;
constexpr int32_t STATE_OBJECT = 0;
constexpr int32_t STATE_CHANGED = 1;
constexpr int32_t STATE_ACTIVATED = 2;
constexpr int32_t STATE_DEACTIVATED = 3;
} // namespace

// Starts from a blank iterator, so one can be used again for a new target. A null self or other
// simply yields nothing.
void CInstanceIterator::Init(int32_t target, ZZObjectBase* self, ZZObjectBase* other, bool includeDeactivated) {
    *this = CInstanceIterator{};
    m_Target = target;
    m_IncludeDeactivated = includeDeactivated;
    m_State = STATE_SINGLE;
    switch (target) {
    case TARGET_GLOBAL: m_Single = GlobalObject; return;
    case TARGET_ALL:
        // Without a room the state stays single with no object set, so the sequence is empty.
        if (Run_Room != nullptr) {
            m_RoomInstance = Run_Room->m_Active.m_pFirst;
            m_State = STATE_ROOM;
        }
        return;
    case TARGET_OTHER: m_Single = other; return;
    case TARGET_SELF: m_Single = self; return;
    default: break;
    }
    // TARGET_NOONE has no case above and is no id, so it goes on to the object lookup like an
    // object index.
    if (target >= TARGET_FIRST_ID) {
        m_Single = ObjectOf(InstanceIdMap_Find(target));
        return;
    }
    m_State = STATE_OBJECT;
    m_Object = ObjectMap_Find(target);
    if (m_Object == nullptr) {
        // Nothing to yield: the scans below find no match without an object.
        m_State = STATE_SINGLE;
        return;
    }
    m_ObjectNode = m_Object->m_InstancesRecursive.first;
    // STATE_OBJECT must always hold a node with an instance, because Current reads it unchecked.
    // An empty list therefore starts at the change list at once; Next keeps the same rule.
    if (m_ObjectNode == nullptr || m_ObjectNode->instance == nullptr) {
        m_State = STATE_CHANGED;
        m_Index = 0;
    }
}

// Pending lists may hold null entries or instances without an object; neither matches.
bool CInstanceIterator::Matches(const CInstance* instance) const {
    if (instance == nullptr || instance->i_object == nullptr) return false;
    return instance->i_object->m_Index == m_Target || instance->i_object->IsDescendantOf(m_Target);
}

// Leaves m_Index on the match, so repeated calls to Current give the same instance until Next
// moves on. When the list runs out, the scan goes straight on to the next list within the same
// call, so a null from Current means the end, not a gap between lists.
ZZObjectBase* CInstanceIterator::ScanChangeList() {
    const PendingInstanceArray& list = Run_PendingObjectChangeList();
    for (; m_Index < list.count; ++m_Index)
        if (Matches(list.items[m_Index])) return ObjectOf(list.items[m_Index]);
    m_State = STATE_ACTIVATED;
    m_Index = 0;
    return ScanActivationList();
}

ZZObjectBase* CInstanceIterator::ScanActivationList() {
    const PendingInstanceArray& list = Run_PendingActivationList();
    for (; m_Index < list.count; ++m_Index) {
        CInstance* instance = list.items[m_Index];
        // A pending entry counts only while it is flagged as being in the deactivated list; others
        // are passed over.
        if (Matches(instance) && (instance->m_Instflags & INSTFLAG_IN_DEACTIVE_LIST) != 0) return ObjectOf(instance);
    }
    m_State = STATE_DEACTIVATED;
    m_Index = 0;
    // The list head is loaded only here. If deactivated instances are not wanted or there is no
    // room, the cursor stays null and later calls keep yielding nothing.
    if (!m_IncludeDeactivated || Run_Room == nullptr) return nullptr;
    m_DeactivatedInstance = Run_Room->m_Deactive.m_pFirst;
    return ScanDeactivated();
}

ZZObjectBase* CInstanceIterator::ScanDeactivated() {
    // Stops on the match without stepping past it; Next takes that step.
    while (m_DeactivatedInstance != nullptr && !Matches(m_DeactivatedInstance))
        m_DeactivatedInstance = m_DeactivatedInstance->i_next;
    return ObjectOf(m_DeactivatedInstance);
}

ZZObjectBase* CInstanceIterator::Current() {
    switch (m_State) {
    case STATE_SINGLE: return m_Single;
    case STATE_ROOM: return ObjectOf(m_RoomInstance);
    case STATE_OBJECT: return ObjectOf(m_ObjectNode->instance);
    case STATE_CHANGED: return ScanChangeList();
    case STATE_ACTIVATED: return ScanActivationList();
    default: return ScanDeactivated();
    }
}

void CInstanceIterator::Next() {
    switch (m_State) {
    case STATE_SINGLE: m_Single = nullptr; return;
    case STATE_ROOM:
        if (m_RoomInstance != nullptr) m_RoomInstance = m_RoomInstance->i_next;
        return;
    case STATE_OBJECT:
        m_ObjectNode = m_ObjectNode->next;
        if (m_ObjectNode == nullptr || m_ObjectNode->instance == nullptr) {
            m_State = STATE_CHANGED;
            m_Index = 0;
        }
        return;
    case STATE_CHANGED:
        // Steps one entry without testing it, which is why Current must run first to settle on a
        // match. The count is read afresh each time, so entries added during the loop are still
        // reached.
        if (m_Index < Run_PendingObjectChangeList().count) {
            ++m_Index;
        } else {
            m_State = STATE_ACTIVATED;
            m_Index = 0;
        }
        return;
    case STATE_ACTIVATED:
        if (m_Index < Run_PendingActivationList().count) {
            ++m_Index;
        } else {
            m_State = STATE_DEACTIVATED;
            m_Index = 0;
        }
        return;
    default:
        if (m_DeactivatedInstance != nullptr) m_DeactivatedInstance = m_DeactivatedInstance->i_next;
        return;
    }
}
