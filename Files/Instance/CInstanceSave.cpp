// An instance's record in a saved game, and the text dump of its fields.
// The record holds the instance's fields in a fixed order, its path and
// timeline state when it has any, its layer id and its own variables as
// (slot id, value) pairs in member-map order.
#include <initializer_list>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_StateStream.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/DoubleTrunc.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Object/Object_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Variable/Variable_Global.h"

namespace {

// Bits the record does not decide: the layer's, the collision index's,
// those of the room's lists and deferred changes, and the collector's.
constexpr uint32_t kFlagsKeptFromRoom = INSTFLAG_ON_LAYER | INSTFLAG_IN_COLLISION_TREE | INSTFLAG_IN_DEACTIVE_LIST |
                                        INSTFLAG_OBJECT_CHANGE_PENDING | INSTFLAG_NOTED_UNLINKED;
// A variable takes a slot id and at least a kind word.
constexpr int32_t kVariableBytes = 8;

// The member cell a value is read into: the slot array's when the instance
// has one, else its member map's (added when missing). Null for a slot id
// outside the variable table or the slot array.
RValue* LoadedMemberCell(CInstance* instance, int32_t id) {
    if (id < 0 || id >= vm::VARIABLE_ID_BASE + Variable_NameCount()) return nullptr;
    if (instance->slots != nullptr)
        return static_cast<uint32_t>(id) < instance->slotCount ? &instance->slots[id] : nullptr;
    return instance->FindOrAddOwnSlot(id);
}

// The member map of a record's variables, made once at the size their count
// needs instead of growing 3 -> 8 -> 16 -> ... as they are added. Scripts
// list members in the map's layout. A Robin Hood table holds keys whose home
// places all differ in the same places whatever order they came in, so the
// made-once map matches the grown one while each id lands on a free home;
// the first that does not (a shared home, or an id repeated) has the map
// built again by adding the ids so far one at a time, as the growing map
// did, and the rest are added that way too.
class LoadedMemberMap {
public:
    // Only a fresh instance (no slot array, no member map) whose count needs
    // a table of at most kMostCapacity entries is sized at once.
    LoadedMemberMap(CInstance* instance, int32_t count) : m_instance(instance) {
        if (count <= static_cast<int32_t>(ObjectMemberMap::kSmallCount) || instance->slots != nullptr ||
            instance->members != nullptr)
            return;
        const uint32_t capacity = ObjectMemberMap::CapacityFor(static_cast<uint32_t>(count));
        if (capacity > kMostCapacity) return;
        auto* map = new ObjectMemberMap(capacity);
        if (map->Capacity() != capacity) {
            delete map;
            return;
        }
        instance->members = map;
        m_mask = capacity - 1;
    }
    LoadedMemberMap(const LoadedMemberMap&) = delete;
    LoadedMemberMap& operator=(const LoadedMemberMap&) = delete;

    // The cell the value of slot id `id` is read into (LoadedMemberCell).
    RValue* Cell(int32_t id) {
        if (m_mask == 0 || id < 0 || id >= vm::VARIABLE_ID_BASE + Variable_NameCount())
            return LoadedMemberCell(m_instance, id);
        const uint64_t home = uint64_t(1) << (ObjectMemberMap::HashOf(id) & m_mask);
        if ((m_homes & home) != 0) {
            AddOneAtATime();
            return LoadedMemberCell(m_instance, id);
        }
        RValue* cell = m_instance->AddOwnSlot(id);
        if (cell == nullptr) return nullptr;
        m_homes |= home;
        m_ids[m_added++] = id;
        return cell;
    }

private:
    static constexpr uint32_t kMostCapacity = 64;  // one bit of m_homes per place

    void AddOneAtATime() {
        ObjectMemberMap* sized = m_instance->members;
        auto* grown = new ObjectMemberMap();
        for (uint32_t i = 0; i < m_added; ++i) grown->Add(m_ids[i], sized->Find(m_ids[i]));
        delete sized;
        m_instance->members = grown;
        m_mask = 0;
    }

    CInstance* m_instance;
    uint32_t m_mask = 0;  // the sized table's, while it is in use; else 0
    uint64_t m_homes = 0;
    uint32_t m_added = 0;
    int32_t m_ids[kMostCapacity];
};

void SavePathTimeline(BufferStateStream& s, const InstancePathTimeline& p) {
    s.S32(p.i_pathindex);
    s.F32(p.i_pathposition);
    s.F32(p.i_pathpositionprevious);
    s.F32(p.i_pathspeed);
    s.F32(p.i_pathscale);
    s.F32(p.i_pathorientation);
    s.S32(p.i_pathend);
    s.F32(p.i_pathxstart);
    s.F32(p.i_pathystart);
    s.S32(p.i_timelineindex);
    s.F32(p.i_timelineprevposition);
    s.F32(p.i_timelineposition);
    s.F32(p.i_timelinespeed);
}

float PathFraction(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

void LoadPathTimeline(BufferStateStream& s, InstancePathTimeline* p) {
    p->i_pathindex = s.ReadS32();
    p->i_pathposition = PathFraction(s.ReadF32());
    p->i_pathpositionprevious = PathFraction(s.ReadF32());
    p->i_pathspeed = s.ReadF32();
    p->i_pathscale = s.ReadF32();
    p->i_pathorientation = s.ReadF32();
    p->i_pathend = s.ReadS32();
    p->i_pathxstart = s.ReadF32();
    p->i_pathystart = s.ReadF32();
    p->i_timelineindex = s.ReadS32();
    p->i_timelineprevposition = s.ReadF32();
    p->i_timelineposition = s.ReadF32();
    p->i_timelinespeed = s.ReadF32();
}

}  // namespace

void CInstance::SaveState(BufferStateStream& s) {
    if ((m_Instflags & INSTFLAG_BBOX_DIRTY) != 0) ComputeBoundingBox(true);
    s.S32(i_id);
    s.U32(m_Instflags);
    s.S32(i_objectindex);
    s.S32(i_spriteindex);
    for (float f : {i_imageindex, i_imagespeed, i_imagescalex, i_imagescaley, i_imageangle, i_imagealpha}) s.F32(f);
    s.U32(i_imageblend);
    s.S32(i_maskindex);
    for (float f : {i_depth, i_x, i_y, i_xstart, i_ystart, i_xprevious, i_yprevious, i_direction, i_speed, i_friction,
                    i_gravitydir, i_gravity, i_hspeed, i_vspeed})
        s.F32(f);
    // The stream orders the box left, right, top, bottom.
    for (int side : {0, 2, 1, 3}) s.F32(i_bbox[side]);
    s.Flag((m_Instflags & INSTFLAG_PERSISTENT) != 0);
    for (int32_t i = 0; i < 12; ++i) s.S32(GetAlarm(i));
    s.Flag(pPath != nullptr);
    if (pPath != nullptr) SavePathTimeline(s, *pPath);
    s.S32(i_layerid);
    if (members == nullptr) {
        s.S32(0);
        return;
    }
    s.S32(static_cast<int32_t>(members->Count()));
    for (uint32_t i = 0; i < members->Capacity(); ++i) {
        const ObjectMemberMap::Entry entry = members->EntryAt(i);
        if (entry.hash == 0) continue;
        const RValue* cell = entry.value;
        if (slots != nullptr && static_cast<uint32_t>(entry.key) < slotCount) cell = &slots[entry.key];
        s.S32(entry.key);
        RValue_WriteToBuffer(cell, &s);
    }
}

void CInstance::LoadState(BufferStateStream& s, bool addToObjectLists) {
    i_id = s.ReadS32();
    const uint32_t flags = s.ReadU32();
    const int32_t objectIndex = s.ReadS32();
    if (!s.Ok() || !Object_Exists(objectIndex)) {
        s.Fail();
        return;
    }
    SetObjectIndex(objectIndex, addToObjectLists && (flags & INSTFLAG_DEACTIVATED) == 0);
    // Binding queued the instance for the collision index; the room decides
    // whether it goes there.
    Collision_RemoveInstance(this);
    // The record's flags win over the ones the object gave.
    m_Instflags = (flags & ~kFlagsKeptFromRoom) | (m_Instflags & kFlagsKeptFromRoom & ~INSTFLAG_IN_COLLISION_TREE);
    i_lastImageNumber = -1.0f;
    i_spriteindex = s.ReadS32();
    for (float* f : {&i_imageindex, &i_imagespeed, &i_imagescalex, &i_imagescaley, &i_imageangle, &i_imagealpha})
        *f = s.ReadF32();
    i_imageblend = s.ReadU32();
    i_maskindex = s.ReadS32();
    for (float* f : {&i_depth, &i_x, &i_y, &i_xstart, &i_ystart, &i_xprevious, &i_yprevious, &i_direction, &i_speed,
                     &i_friction, &i_gravitydir, &i_gravity, &i_hspeed, &i_vspeed})
        *f = s.ReadF32();
    for (int side : {0, 2, 1, 3}) i_bbox[side] = s.ReadF32();
    if (s.ReadFlag()) m_Instflags |= INSTFLAG_PERSISTENT;
    else m_Instflags &= ~INSTFLAG_PERSISTENT;
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t ticks = s.ReadS32();
        SetAlarm(i, ticks);
        if (GetAlarm(i) != ticks) s.Fail();  // no memory left for the alarms
    }
    if (s.ReadFlag()) {
        if (InstancePathTimeline* path = PathTimeline()) LoadPathTimeline(s, path);
        else s.Fail();
    }
    i_layerid = s.ReadS32();
    const int32_t count = s.ReadCount(kVariableBytes);
    LoadedMemberMap map(this, count);
    for (int32_t i = 0; i < count && s.Ok(); ++i) {
        RValue* cell = map.Cell(s.ReadS32());
        if (cell == nullptr) {
            s.Fail();
            break;
        }
        RValue_Free(cell);
        s.ReadValue(cell);
        if (RValue_IsArray(cell) && cell->arr != nullptr) GC_WriteBarrier(this, cell->arr->thing);
    }
}

void CInstance::DebugDescribe(tagIConsole* console) {
    console->Output("i_id                   = %d\n", i_id);
    const char* spriteName = Sprite_GetName(i_spriteindex);
    console->Output("i_spriteindex          = %d(%s)\n", i_spriteindex, spriteName != nullptr ? spriteName : "");
    console->Output("i_imageindex           = %f\n", i_imageindex);
    console->Output("i_imagespeed           = %f\n", i_imagespeed);
    console->Output("i_imagescalex          = %f\n", i_imagescalex);
    console->Output("i_imagescaley          = %f\n", i_imagescaley);
    console->Output("i_imageangle           = %f\n", i_imageangle);
    console->Output("i_imagealpha           = %f\n", i_imagealpha);
    console->Output("i_imageblend           = %d\n", static_cast<int32_t>(i_imageblend));
    console->Output("i_maskindex            = %d\n", i_maskindex);
    console->Output("i_depth                = %f\n", i_depth);
    console->Output("i_x                    = %f\n", i_x);
    console->Output("i_y                    = %f\n", i_y);
    console->Output("i_xstart               = %f\n", i_xstart);
    console->Output("i_ystart               = %f\n", i_ystart);
    console->Output("i_xprevious            = %f\n", i_xprevious);
    console->Output("i_yprevious            = %f\n", i_yprevious);
    console->Output("i_direction            = %f\n", i_direction);
    console->Output("i_speed                = %f\n", i_speed);
    console->Output("i_friction             = %f\n", i_friction);
    console->Output("i_gravitydir           = %f\n", i_gravitydir);
    console->Output("i_gravity              = %f\n", i_gravity);
    console->Output("i_hspeed               = %f\n", i_hspeed);
    console->Output("i_vspeed               = %f\n", i_vspeed);
    console->Output("i_bbox.left            = %d\n", Double_TruncToInt32(i_bbox[0]));
    console->Output("i_bbox.right           = %d\n", Double_TruncToInt32(i_bbox[2]));
    console->Output("i_bbox.top             = %d\n", Double_TruncToInt32(i_bbox[1]));
    console->Output("i_bbox.bottom          = %d\n", Double_TruncToInt32(i_bbox[3]));
    console->Output("i_objindex             = %d\n", i_objectindex);
    for (int32_t i = 0; i < 12; ++i) console->Output("i_timer[%d]           = %d\n", i, GetAlarm(i));
    if (members == nullptr) return;
    for (uint32_t i = 0; i < members->Capacity(); ++i) {
        const ObjectMemberMap::Entry entry = members->EntryAt(i);
        if (entry.hash == 0) continue;
        const RValue* cell = FindMemberById(entry.key);
        if (cell == nullptr || RValue_IsUnset(cell)) continue;
        console->Output("%s = ", Variable_GetName(vm::SCOPE_SELF, entry.key));
        RValue_DebugPrint(console, cell);
        console->Output("\n");
    }
}
