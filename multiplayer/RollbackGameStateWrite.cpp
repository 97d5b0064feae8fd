// Capturing the game state: the managed instances of the room, their
// fields and variables, the input bytes and the generator.
#include <algorithm>
#include <cstring>

#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Support/Support_Random.h"
#include "multiplayer/RollbackGameInput.h"
#include "multiplayer/RollbackGameState.h"
#include "multiplayer/RollbackGameStateBytes.h"

namespace {

// These two flags are masked out of the flag word in Rollback_WriteInstance, so a change in either
// never alters the captured bytes.
constexpr uint32_t kFlagsNotSaved = INSTFLAG_ON_LAYER | INSTFLAG_IN_COLLISION_TREE;

// Members of the objects being written, sorted by slot id; nested objects
// push their own range above their parent's, so one vector serves a whole
// state.
struct MemberEntry {
    // The cell is borrowed from the object's slot or map entry and is not owned here, so the
    // object must stay unchanged until its members are written.
    int32_t id;
    const RValue* cell;
};
std::vector<MemberEntry> s_members;

// Writes a count, then a name and value per set member in ascending id order. The count is first
// written as 0 and patched at the end, because it is known only after unset cells are skipped. An
// object without a member map keeps that 0.
void WriteMembers(StateWriter& writer, StateBytesWriter& out, ZZObjectBase* root, ZZObjectBase* object) {
    size_t countAt = out.Size();
    out.S32(0);
    if (object->members == nullptr) return;
    size_t first = s_members.size();
    ObjectMemberMap* map = object->members;
    for (uint32_t i = 0; i < map->Capacity(); ++i) {
        const ObjectMemberMap::Entry entry = map->EntryAt(i);
        if (entry.hash == 0) continue;
        const RValue* cell = entry.value;
        // A key inside the slot range takes its value from the slot rather than the map entry. The
        // unsigned cast turns a negative key into a huge number, which fails the range test and
        // leaves the map's cell in place.
        if (object->slots != nullptr && static_cast<uint32_t>(entry.key) < object->slotCount)
            cell = &object->slots[entry.key];
        if (cell == nullptr || RValue_IsUnset(cell)) continue;
        s_members.push_back({entry.key, cell});
    }
    size_t last = s_members.size();
    // Map order depends on hashing and capacity, so the range is sorted by id to give equal
    // members the same byte order. Only the part from first on is sorted, as the entries below it
    // belong to parents still being written.
    std::sort(s_members.begin() + static_cast<ptrdiff_t>(first), s_members.begin() + static_cast<ptrdiff_t>(last),
              [](const MemberEntry& a, const MemberEntry& b) { return a.id < b.id; });
    for (size_t i = first; i < last; ++i) {
        // The entry is copied, not referenced: writing its value can reach a nested object that
        // pushes onto s_members and moves the vector's storage.
        MemberEntry entry = s_members[i];
        // A cache of 256 names indexed by the low byte of the id. Ids 5 and 261 both land in place
        // 5, so the full id is compared, and the state number as well, before a cached name is
        // used.
        StateWriter::Name& name = writer.names[static_cast<uint32_t>(entry.id) & 255];
        if (name.state != writer.state || name.id != entry.id) {
            const char* text = Variable_GetName(vm::SCOPE_SELF, entry.id);
            if (text == nullptr) text = "";
            // The stored length counts the closing zero, so a name of two letters is written as
            // three bytes and its end can be found without a length.
            name = {entry.id, writer.state, static_cast<uint32_t>(strlen(text) + 1), text};
        }
        out.Raw(name.text, name.length);
        Rollback_WriteValue(writer, out, root, entry.cell);
    }
    // Drops this object's range, so the parent's loop finds its own entries at the same indices as
    // before.
    s_members.resize(first);
    out.PatchS32(countAt, static_cast<int32_t>(last - first));
}

// True when the node was written before (tag 1 or 2): no content follows.
bool WriteNodeTag(StateWriter& writer, StateBytesWriter& out, ZZObjectBase* root, const void* identity) {
    if (root != nullptr && identity == root) {
        out.U8(kNodeRoot);
        return true;
    }
    uint64_t key = reinterpret_cast<uintptr_t>(identity);
    if (const int32_t* found = writer.seen.Find(key)) {
        out.U8(kNodeSeen);
        out.S32(*found);
        return true;
    }
    out.U8(kNodeFirst);
    out.S32(writer.nextNodeId);
    // The id is recorded before the caller writes any content, so a structure that contains itself
    // meets its own entry and ends there instead of recursing forever.
    writer.seen.Insert(key, writer.nextNodeId++);
    return false;
}

// A curve point: its position, value and two handles.
void WriteCurvePoint(StateBytesWriter& out, const CCurvePoint* point) {
    for (float f : {point->posx, point->value, point->inHandleX, point->inHandleY, point->outHandleX,
                    point->outHandleY})
        out.F32(f);
}

// A channel and its points inline (places holding no point are left out).
void WriteCurveChannel(StateBytesWriter& out, const CAnimCurveChannel* channel) {
    out.Text(channel->name != nullptr ? channel->name : "");
    out.S32(channel->type);
    out.S32(channel->iterations);
    // Empty places are counted out first, so the count equals the number of points that follow:
    // five places with two nulls write 3.
    int32_t count = 0;
    for (int32_t i = 0; i < channel->pointCount; ++i) count += channel->points[i] != nullptr;
    out.S32(count);
    for (int32_t i = 0; i < channel->pointCount; ++i)
        if (channel->points[i] != nullptr) WriteCurvePoint(out, channel->points[i]);
}

void WriteCurve(StateBytesWriter& out, const CAnimCurve* curve) {
    out.Text(curve->name != nullptr ? curve->name : "");
    int32_t count = 0;
    for (int32_t i = 0; i < curve->channelCount; ++i) count += curve->channels[i] != nullptr;
    out.S32(count);
    out.S32(curve->fromFile ? 1 : 0);
    for (int32_t i = 0; i < curve->channelCount; ++i)
        if (curve->channels[i] != nullptr) WriteCurveChannel(out, curve->channels[i]);
}

// Begins with 1 for a null object, and nothing more, or with 0 and the object's kind.
void WriteObject(StateWriter& writer, StateBytesWriter& out, ZZObjectBase* root, ZZObjectBase* object) {
    if (object == nullptr) {
        out.S32(1);
        return;
    }
    out.S32(0);
    out.S32(object->objectKind);
    // An instance is written as a reference, its id and object index, and never with its members
    // here. The instance whose record is being written appears as -1 in place of its id.
    if (object->objectKind == OBJKIND_INSTANCE) {
        CInstance* instance = AsCInstance(object);
        out.S32(object == root ? -1 : instance->i_id);
        out.S32(instance->i_objectindex);
        return;
    }
    if (WriteNodeTag(writer, out, root, object)) return;
    if (object->objectKind == OBJKIND_METHOD) {
        CScriptRef* method = AsMethod(object);
        out.S32(Method_GetIndex(method));
        // The flag tells whether a bound value follows. That value goes through
        // Rollback_WriteValue, so it may lead back to an object already tagged.
        bool bound = method->boundSelf.kind != KIND_UNSET;
        out.S32(bound ? 1 : 0);
        if (bound) Rollback_WriteValue(writer, out, root, &method->boundSelf);
    } else if (object->objectKind == OBJKIND_ANIMCURVE) {
        WriteCurve(out, static_cast<const CAnimCurve*>(object));
    } else if (object->objectKind == OBJKIND_ANIMCURVECHANNEL) {
        WriteCurveChannel(out, static_cast<const CAnimCurveChannel*>(object));
    } else if (object->objectKind == OBJKIND_CURVEPOINT) {
        WriteCurvePoint(out, static_cast<const CCurvePoint*>(object));
    }
    // Structs, methods, curves and every other kind carry their own members;
    // the content of other kinds beyond that is not captured.
    WriteMembers(writer, out, root, object);
}

}  // namespace

// Writes the kind word and then a payload whose shape depends on the masked kind. Arrays and
// objects recurse through here with the same writer and root, which lets node ids run on across
// the nesting.
void Rollback_WriteValue(StateWriter& writer, StateBytesWriter& out, ZZObjectBase* root, const RValue* value) {
    uint32_t kindWord = value->kind;
    uint32_t kind = kindWord & KIND_MASK;
    if (kind == KIND_REF) {
        uint32_t refKind = RValue_RefKindOf(value);
        int32_t index = RValue_RefIndexOf(value);
        if (writer.standalone || refKind != REFKIND_INSTANCE) {
            out.U32(kindWord);
            out.U32(refKind);
            out.S32(index);
            return;
        }
        // An instance reference is stored as its place in the managed list. With managed ids
        // 100005 and 100009, a reference to 100009 is written as 1.
        const int32_t* found = writer.positions.Find(static_cast<uint32_t>(index));
        if (found == nullptr) {
            // A reference to an instance outside the list becomes undefined, keeping the bits
            // outside the kind mask. No reference kind or index follows, just as for any undefined
            // value.
            out.U32((kindWord & ~KIND_MASK) | KIND_UNDEFINED);
            return;
        }
        out.U32(kindWord);
        out.U32(refKind);
        out.S32(*found);
        return;
    }
    out.U32(kindWord);
    switch (kind) {
        case KIND_NUMBER:
        case KIND_BOOL:
            out.F64(value->real);
            break;
        case KIND_STRING:
            // A string without text is the empty string here, and reads back
            // as one.
            out.Text(SharedString_Text(value->str));
            break;
        case KIND_ARRAY:
            if (value->arr == nullptr) {
                // An array value without an array has a tag of its own and a length of 0, and it
                // uses up no node id.
                out.U8(kNodeNoArray);
                out.S32(0);
                break;
            }
            if (WriteNodeTag(writer, out, root, value->arr)) break;
            out.S32(value->arr->length);
            // Both branches advance the index themselves. For three numbers, a string and a
            // number, the first pass copies 36 bytes and moves to 3, the second writes the string,
            // and the third copies the last 12 bytes.
            for (int32_t i = 0; i < value->arr->length;) {
                // Numbers, most of what arrays hold, go straight in, a run
                // of them at a time.
                const RValue* items = value->arr->items;
                int32_t run = i;
                while (run < value->arr->length && items[run].kind == KIND_NUMBER) ++run;
                if (run > i) {
                    // Each number takes 12 bytes, 4 of kind word and 8 of value, the same fields
                    // in the same order as the single-value path. Space is reserved for the whole
                    // run first, and the size moves on only after the copy.
                    uint8_t* at = out.Ensure(12 * static_cast<size_t>(run - i));
                    for (int32_t k = i; k < run; ++k, at += 12) {
                        memcpy(at, &items[k].kind, 4);
                        memcpy(at + 4, &items[k].real, 8);
                    }
                    out.Advance(12 * static_cast<size_t>(run - i));
                    i = run;
                    continue;
                }
                Rollback_WriteValue(writer, out, root, &items[i]);
                ++i;
            }
            break;
        case KIND_PTR:
        case KIND_INT64:
            out.U64(static_cast<uint64_t>(value->v64));
            break;
        case KIND_UNDEFINED:
        case KIND_NULL:
            break;
        case KIND_OBJECT:
            WriteObject(writer, out, root, value->obj);
            break;
        case KIND_INT32:
            out.S32(value->v32);
            break;
        default:
            RuntimeError_Report("Can't serialize RValue with kind=%d (%s).", static_cast<int32_t>(kindWord),
                                RValue_KindName(value));
            break;
    }
}

void Rollback_WriteInstance(StateWriter& writer, StateBytesWriter& out, CInstance* instance) {
    // The box sides written below are read straight from i_bbox, so a stale box is recomputed
    // first.
    if ((instance->m_Instflags & INSTFLAG_BBOX_DIRTY) != 0) instance->ComputeBoundingBox(true);
    out.U32(instance->m_Instflags & ~kFlagsNotSaved);
    out.S32(instance->i_objectindex);
    out.S32(instance->i_spriteindex);
    // Sequence position, its previous value and direction: instances here
    // are not driven by sequences, so these stay at rest.
    out.F32(0);
    out.F32(0);
    out.F32(1);
    for (float f : {instance->i_imageindex, instance->i_imagespeed, instance->i_imagescalex, instance->i_imagescaley,
                    instance->i_imageangle, instance->i_imagealpha})
        out.F32(f);
    out.U32(instance->i_imageblend);
    out.S32(instance->i_maskindex);
    for (float f : {instance->i_depth, instance->i_x, instance->i_y, instance->i_xstart, instance->i_ystart,
                    instance->i_xprevious, instance->i_yprevious, instance->i_direction, instance->i_speed,
                    instance->i_friction, instance->i_gravitydir, instance->i_gravity, instance->i_hspeed,
                    instance->i_vspeed})
        out.F32(f);
    for (int side : {0, 2, 1, 3}) out.F32(instance->i_bbox[side]);
    out.S32((instance->m_Instflags & INSTFLAG_PERSISTENT) != 0 ? 1 : 0);
    for (int32_t i = 0; i < 12; ++i) out.S32(instance->GetAlarm(i));
    const InstancePathTimeline* path = instance->pPath;
    // The flag says whether the path and timeline block follows, so the record's length differs
    // between instances with and without one.
    out.S32(path != nullptr ? 1 : 0);
    if (path != nullptr) {
        out.S32(path->i_pathindex);
        out.F32(path->i_pathposition);
        out.F32(path->i_pathpositionprevious);
        out.F32(path->i_pathspeed);
        out.F32(path->i_pathscale);
        out.F32(path->i_pathorientation);
        out.S32(path->i_pathend);
        out.F32(path->i_pathxstart);
        out.F32(path->i_pathystart);
        out.S32(path->i_timelineindex);
        out.F32(path->i_timelineprevposition);
        out.F32(path->i_timelineposition);
        out.F32(path->i_timelinespeed);
    }
    out.S16(instance->m_nMouseOver);
    out.F32(instance->i_lastImageNumber);
    // The instance is passed as its own root, so a member object value that points back to it is
    // written as -1.
    WriteMembers(writer, out, instance, instance);
}

// Fills the list in the order of the room's active list, leaving out instances that are unmanaged,
// pending destruction, marked or deactivated. That order decides the positions stored for
// references. Without a room the list ends up empty.
void Rollback_CollectManaged(std::vector<CInstance*>& out) {
    out.clear();
    if (Run_Room == nullptr) return;
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->i_next) {
        uint32_t flags = instance->m_Instflags;
        if ((flags & INSTFLAG_MANAGED) == 0 || (flags & (INSTFLAG_DESTROY_PENDING | INSTFLAG_MARKED)) != 0) continue;
        if ((flags & INSTFLAG_DEACTIVATED) != 0) continue;
        out.push_back(instance);
    }
}

// The buffers are static and reused between calls, so two captures must not overlap.
void Rollback_WriteState(StateBytesWriter& out, std::vector<int32_t>& ids, int32_t* instanceBytes,
                         int32_t* instanceCount) {
    static std::vector<CInstance*> s_instances;
    static StateWriter s_writer;
    out.Clear();
    out.U64(static_cast<uint64_t>(g_Rollback.currentFrame));
    out.S32(Run_RoomIndex);
    // Taken after the frame and room index, so instanceBytes covers the instance count and records
    // but not that header, the inputs or the generator.
    size_t start = out.Size();
    Rollback_CollectManaged(s_instances);
    ids.clear();
    // Entry 0 holds the count, which puts the id of instance k at ids[k + 1].
    ids.push_back(static_cast<int32_t>(s_instances.size()));
    s_writer.Reset();
    // The positions must be complete before the first record is written, since an instance may
    // refer to one later in the list.
    for (size_t k = 0; k < s_instances.size(); ++k) {
        ids.push_back(s_instances[k]->i_id);
        // A repeated id keeps its first position.
        uint32_t id = static_cast<uint32_t>(s_instances[k]->i_id);
        if (s_writer.positions.Find(id) == nullptr) s_writer.positions.Insert(id, static_cast<int32_t>(k));
    }
    out.S32(static_cast<int32_t>(s_instances.size()));
    // One writer serves all records, so an array held by two instances is written in full in the
    // first and as a seen id in the second.
    for (CInstance* instance : s_instances) Rollback_WriteInstance(s_writer, out, instance);
    if (instanceBytes != nullptr) *instanceBytes = static_cast<int32_t>(out.Size() - start);
    if (instanceCount != nullptr) *instanceCount = static_cast<int32_t>(s_instances.size());
    const std::vector<uint8_t>& inputs = RollbackInput_PreviousAll();
    if (!inputs.empty()) out.Raw(inputs.data(), inputs.size());
    RandomState random;
    Random_SaveState(&random);
    out.Raw(&random, sizeof random);
}

// Encodes one value outside any state. Standalone mode keeps instance references by their own
// index, as there is no managed list to give them a position, and the null root means no object is
// written as -1.
std::vector<uint8_t> Rollback_EncodeValue(const RValue* value) {
    StateWriter writer;
    writer.standalone = true;
    StateBytesWriter out;
    Rollback_WriteValue(writer, out, nullptr, value);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
}
