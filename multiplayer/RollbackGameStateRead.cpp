// Restoring a saved game state: the managed instances of the room made equal
// to the saved set, their fields and variables overwritten, and the input
// bytes and generator restored. Every problem is reported and reading goes on.
#include <algorithm>
#include <climits>
#include <cstring>

#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StructInit.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Support/Support_Random.h"
#include "Platform/MemoryManager.h"
#include "multiplayer/RollbackGameInput.h"
#include "multiplayer/RollbackGameState.h"
#include "multiplayer/RollbackGameStateBytes.h"

std::string StateBytesReader::Text() {
    std::string text;
    while (m_pos < m_size && m_data[m_pos] != 0) text.push_back(static_cast<char>(m_data[m_pos++]));
    if (m_pos < m_size)
        ++m_pos;
    else
        m_short = true;
    return text;
}

const char* StateBytesReader::TextInPlace(size_t* length) {
    // Names are short: a plain scan of the first bytes finds most ends
    // sooner than a call would.
    const void* end = nullptr;
    size_t scan = m_pos;
    for (size_t stop = std::min(m_size, m_pos + 16); scan < stop; ++scan) {
        if (m_data[scan] == 0) {
            end = m_data + scan;
            break;
        }
    }
    if (end == nullptr && scan < m_size) end = memchr(m_data + scan, 0, m_size - scan);
    if (end != nullptr) {
        const char* text = reinterpret_cast<const char*>(m_data + m_pos);
        size_t at = static_cast<size_t>(static_cast<const uint8_t*>(end) - m_data);
        *length = at - m_pos;
        m_pos = at + 1;
        return text;
    }
    m_cut = Text();
    *length = m_cut.size();
    return m_cut.c_str();
}

int32_t StateReader::NameSlotId(const char* name, size_t length) {
    uint64_t version = Variable_SlotNamesVersion();
    NameEntry* entry = nullptr;
    uint64_t head = 0;
    if (length > 0 && length < sizeof entry->text) {
        // Assembled byte by byte: a copy of a varying size into it would
        // stall the read that follows.
        for (size_t i = 0; i < length && i < 8; ++i)
            head |= static_cast<uint64_t>(static_cast<uint8_t>(name[i])) << (8 * i);
        entry = &names[((head ^ length) * 0x9E3779B97F4A7C15ull) >> 58];
        if (entry->length == length && entry->version == version && entry->head == head &&
            (length <= 8 || memcmp(entry->text + 8, name + 8, length - 8) == 0))
            return entry->id;
    }
    int32_t id = Variable_FindSlotId(name);
    if (entry != nullptr && id >= 0) {
        entry->version = version;
        entry->id = id;
        entry->length = static_cast<uint32_t>(length);
        entry->head = head;
        memcpy(entry->text, name, length);
    }
    return id;
}

void StateReader::FollowName(const char* text, size_t length, int32_t id) {
    uint64_t version = Variable_SlotNamesVersion();
    if (version != m_expectedVersion) {
        m_expected.clear();
        m_expectedVersion = version;
    }
    if (id < 0 || length >= 16 || m_expected.size() >= kMostExpectedNames) return;
    ExpectedName name = {};
    char bytes[16] = {};
    memcpy(bytes, text, length);
    memcpy(name.text, bytes, 16);
    uint8_t mask[16] = {};
    memset(mask, 0xFF, length + 1);
    memcpy(name.mask, mask, 16);
    name.length = static_cast<uint32_t>(length);
    name.id = id;
    m_expected.push_back(name);
    m_next = m_expected.size();
}

int32_t StateBytesReader::Count(int32_t minBytes) {
    int32_t count = S32();
    if (count < 0) return 0;
    size_t most = Remaining() / static_cast<size_t>(minBytes > 0 ? minBytes : 1);
    return static_cast<size_t>(count) > most ? static_cast<int32_t>(most) : count;
}

namespace {

// A value kind word plus the least content of any value.
constexpr int32_t kValueBytes = 4;
// A member: its name's terminator and a value.
constexpr int32_t kMemberBytes = 1 + kValueBytes;

void StoreIntoMember(ZZObjectBase* object, int32_t id, RValue* value) {
    RValue* cell = nullptr;
    if (object->slots != nullptr && id >= 0 && static_cast<uint32_t>(id) < object->slotCount)
        cell = &object->slots[id];
    else
        cell = object->FindOrAddOwnSlot(id);
    if (cell == nullptr) {
        RValue_Free(value);
        return;
    }
    RValue_Free(cell);
    *cell = *value;  // the cell takes the value's reference over
    if (RValue_IsArray(cell) && cell->arr != nullptr) GC_WriteBarrier(object, cell->arr->thing);
    if (RValue_IsObject(cell) && cell->obj != nullptr) GC_WriteBarrier(object, cell->obj);
}

// The object's own cell for a slot id, when it has one.
RValue* CurrentCell(ZZObjectBase* object, int32_t id) {
    if (id < 0) return nullptr;
    if (object->slots != nullptr && static_cast<uint32_t>(id) < object->slotCount) return &object->slots[id];
    return object->members != nullptr ? object->members->Find(id) : nullptr;
}

// The array a restored member may be read into in place: the one the cell
// holds now, when the cell is its only holder (counted holders are what
// copy-on-write keeps, so without it none qualifies) and the state gives the
// member an array of its own content rather than one met before. Writing
// into it is then the same as making a new array, without the allocation:
// nothing else sees it.
RValueArray* ReusableArray(const RValue* cell, const StateBytesReader& in) {
    if (cell == nullptr || !g_ArrayCopyOnWrite || !RValue_IsArray(cell) || cell->arr == nullptr) return nullptr;
    RValueArray* record = cell->arr;
    if (record->refCount != 1 || record->thing == nullptr) return nullptr;
    if (in.Remaining() < 5) return nullptr;
    uint32_t kindWord;
    memcpy(&kindWord, in.Peek(), 4);
    uint8_t tag = in.Peek()[4];
    if (kindWord != KIND_ARRAY || (tag != kNodeFirst && tag != kNodeNoArray)) return nullptr;
    return record;
}

// When the bytes ahead are a string value whose text is the one `held`
// holds, the number of bytes it takes (kind word, text, terminator); else 0.
// Texts never change once made, so holding that string again is the same
// as holding a new copy of its text.
size_t SameStringAhead(const RValue* held, const StateBytesReader& in) {
    if (held == nullptr || held->kind != KIND_STRING || held->str == nullptr || held->str->text == nullptr) return 0;
    size_t length = SharedString_Length(held->str);
    if (in.Remaining() < 4 + length + 1) return 0;
    const uint8_t* at = in.Peek();
    uint32_t kindWord;
    memcpy(&kindWord, at, 4);
    if ((kindWord & KIND_MASK) != KIND_STRING || at[4 + length] != 0) return 0;
    if (memcmp(at + 4, held->str->text, length) != 0) return 0;
    return 4 + length + 1;
}

void ReadArray(StateReader& reader, StateBytesReader& in, ZZObjectBase* root, RValue* out, RValueArray* reuse);
void ReadAnyValue(StateReader& reader, StateBytesReader& in, ZZObjectBase* root, RValue* out,
                  ZZObjectBase* previous);

// `previous`, when not null, is the struct the member that will hold
// `object` held before: strings its members hold are held again rather
// than copied when the state gives the same text.
void ReadMembers(StateReader& reader, StateBytesReader& in, ZZObjectBase* root, ZZObjectBase* object,
                 ZZObjectBase* previous = nullptr) {
    int32_t count = in.Count(kMemberBytes);
    for (int32_t i = 0; i < count && !in.Short(); ++i) {
        const char* name = nullptr;  // read only when not the expected name
        std::string cut;  // a name cut off by the end outlives the value's reading
        int32_t id = reader.ExpectedNameSlotId(in);
        if (id < 0) {
            size_t length = 0;
            name = in.TextInPlace(&length);
            if (in.Short()) {
                cut = name;
                name = cut.c_str();
            }
            id = reader.NameSlotId(name, length);
            reader.FollowName(name, length, id);
        }
        RValue* cell = CurrentCell(object, id);
        // A number into a cell that holds nothing to release, most of what
        // instances hold, is stored straight from the bytes.
        if (cell != nullptr && in.Remaining() >= 12 && !RValue_NeedsRelease(cell)) {
            uint32_t kindWord;
            memcpy(&kindWord, in.Peek(), 4);
            if (kindWord == KIND_NUMBER) {
                memcpy(&cell->real, in.Peek() + 4, 8);
                cell->flags = 0;
                cell->kind = KIND_NUMBER;
                in.Skip(12);
                continue;
            }
        }
        if (RValueArray* reuse = ReusableArray(cell, in)) {
            // The cell keeps its value; only the array's content changes.
            in.U32();
            ReadArray(reader, in, root, cell, reuse);
            continue;
        }
        if (size_t bytes = SameStringAhead(cell, in)) {
            cell->flags = 0;
            in.Skip(bytes);
            continue;
        }
        RValue value;
        RValue_InitUndefined(&value);
        if (cell == nullptr && previous != nullptr) {
            const RValue* held = CurrentCell(previous, id);
            if (size_t bytes = SameStringAhead(held, in)) {
                value.str = held->str;
                SharedString_AddRef(value.str);
                value.kind = KIND_STRING;
                in.Skip(bytes);
                StoreIntoMember(object, id, &value);
                continue;
            }
        }
        // A struct the member held is where the new one's strings may be found.
        ZZObjectBase* before = cell != nullptr && RValue_IsObject(cell) && cell->obj != nullptr &&
                                       cell->obj->objectKind == OBJKIND_STRUCT
                                   ? cell->obj
                                   : nullptr;
        size_t pendingBefore = reader.pending.size();
        ReadAnyValue(reader, in, root, &value, before);
        // A new name is added after the value, whose own members may name new
        // variables first: new names get their slots in the order written.
        if (id < 0) id = Variable_FindOrAddSlotId(name);
        StoreIntoMember(object, id, &value);
        // A reference waiting for its instance now lives in the member cell.
        if (reader.pending.size() > pendingBefore && reader.pending.back().cell == nullptr) {
            RValue* stored = object->slots != nullptr && static_cast<uint32_t>(id) < object->slotCount
                                 ? &object->slots[id]
                                 : object->FindOrAddOwnSlot(id);
            reader.pending.back().cell = stored;
        }
    }
}

// Reads a node tag; the object for tag 0 is made by `make`. True when the
// node's content follows.
template <typename Make>
bool ReadNodeTag(StateReader& reader, StateBytesReader& in, ZZObjectBase* root, ZZObjectBase** slot, Make make) {
    uint8_t tag = in.U8();
    switch (tag) {
        case kNodeFirst: {
            int32_t id = in.S32();
            *slot = make();
            reader.RegisterNode(id, *slot);
            return true;
        }
        case kNodeSeen: {
            int32_t id = in.S32();
            ZZObjectBase* const* found = reader.FindNode(id);
            if (found == nullptr) {
                RuntimeError_Report("RefID %d has no object (malformed input?).", id);
                *slot = nullptr;
            } else {
                *slot = *found;
            }
            return false;
        }
        case kNodeRoot:
            *slot = root;
            return false;
        case kNodeNoArray:
            *slot = make();
            return true;
        default:
            RuntimeError_Report("Invalid ReferenceKind %d (malformed input?).", tag);
            *slot = nullptr;
            return false;
    }
}

// With `reuse`, the array read is that one, emptied of what it held as a
// new array would be, and `out` is left untouched: its holder keeps holding it.
void ReadArray(StateReader& reader, StateBytesReader& in, ZZObjectBase* root, RValue* out, RValueArray* reuse) {
    RValueArray* record = nullptr;
    // Arrays are registered by their holder, which the collector knows.
    ZZObjectBase* holder = nullptr;
    bool content = ReadNodeTag(reader, in, root, &holder, [&]() -> ZZObjectBase* {
        if (reuse != nullptr) {
            record = reuse;
            record->owner = 0;
            record->flags = 0;
            return static_cast<ZZObjectBase*>(record->thing);
        }
        // The element count follows the tag: the array is made at that
        // size in one block (a count the bytes left cannot hold is cut to
        // what they can, as the content reading below cuts it).
        int32_t length = 0;
        if (in.Remaining() >= 4) memcpy(&length, in.Peek(), 4);
        int32_t most = static_cast<int32_t>(std::min<size_t>((in.Remaining() - std::min<size_t>(in.Remaining(), 4)) /
                                                                     kValueBytes,
                                                                 INT32_MAX));
        if (length > most) length = most;
        record = length > 0 ? Array_CreateSized(length) : nullptr;
        if (record == nullptr) record = Array_Create();
        return record != nullptr ? static_cast<ZZObjectBase*>(record->thing) : nullptr;
    });
    if (record == nullptr && holder != nullptr) {
        // A node met before: share its array.
        record = static_cast<GCArrayThing*>(holder)->array;
        if (record != nullptr) {
            record->refCount++;
        }
    }
    if (record == nullptr) {
        RValue_InitUndefined(out);
        if (content) {
            int32_t count = in.Count(kValueBytes);
            for (int32_t i = 0; i < count && !in.Short(); ++i) {
                RValue skipped;
                RValue_InitUndefined(&skipped);
                Rollback_ReadValue(reader, in, root, nullptr, &skipped);
                RValue_Free(&skipped);
            }
        }
        return;
    }
    if (reuse == nullptr) RValue_InitArray(out, record);
    if (!content) return;
    int32_t count = in.Count(kValueBytes);
    Array_Resize(record, count);
    for (int32_t i = 0; i < count && i < record->length && !in.Short(); ++i) {
        // Numbers, most of what arrays hold, go straight into their item
        // (a new item is the number 0, which holds nothing to release), a
        // run of them at a time.
        // The run's bounds are taken once: nothing in it resizes the array.
        const uint8_t* at = in.Peek();
        int32_t last = std::min(count, record->length);
        int32_t end = i + static_cast<int32_t>(std::min<size_t>(in.Remaining() / 12, static_cast<size_t>(last - i)));
        RValue* item = record->items + i;
        int32_t run = i;
        for (; run < end; ++run, at += 12, ++item) {
            uint32_t kindWord;
            memcpy(&kindWord, at, 4);
            if (kindWord != KIND_NUMBER) break;
            if (RValue_NeedsRelease(item)) RValue_Release(item);
            double real;
            memcpy(&real, at + 4, 8);
            item->real = real;
            item->flags = 0;
            item->kind = KIND_NUMBER;
        }
        if (run > i) {
            in.Skip(12 * static_cast<size_t>(run - i));
            i = run - 1;
            continue;
        }
        RValue value;
        RValue_InitUndefined(&value);
        size_t pendingBefore = reader.pending.size();
        Rollback_ReadValue(reader, in, root, static_cast<ZZObjectBase*>(record->thing), &value);
        RValue_Free(&record->items[i]);
        record->items[i] = value;
        if (reader.pending.size() > pendingBefore && reader.pending.back().cell == nullptr)
            reader.pending.back().cell = &record->items[i];
        if (RValue_IsArray(&value) && value.arr != nullptr)
            GC_WriteBarrier(static_cast<ZZObjectBase*>(record->thing), value.arr->thing);
        if (RValue_IsObject(&value) && value.obj != nullptr)
            GC_WriteBarrier(static_cast<ZZObjectBase*>(record->thing), value.obj);
    }
}

// The bytes of a curve point and the least bytes of a channel (empty name,
// type, iterations, point count).
constexpr int32_t kCurvePointBytes = 24;
constexpr int32_t kCurveChannelBytes = 13;

void ReadCurvePoint(StateBytesReader& in, CCurvePoint* point) {
    for (float* f : {&point->posx, &point->value, &point->inHandleX, &point->inHandleY, &point->outHandleX,
                     &point->outHandleY})
        *f = in.F32();
}

// Channels and points are arrays of pointers the memory manager holds;
// null for none, or when the memory cannot be had (then nothing is held).
template <typename T>
T** NewPointerArray(int32_t count) {
    if (count <= 0) return nullptr;
    return static_cast<T**>(MemoryManager::Alloc(static_cast<uint64_t>(count) * sizeof(T*), __FILE__, __LINE__, true));
}

void ReadCurveChannel(StateBytesReader& in, CAnimCurveChannel* channel) {
    size_t length = 0;
    channel->SetName(in.TextInPlace(&length));
    channel->type = in.S32();
    channel->iterations = in.S32();
    int32_t count = in.Count(kCurvePointBytes);
    CCurvePoint** points = NewPointerArray<CCurvePoint>(count);
    for (int32_t i = 0; i < count; ++i) {
        CCurvePoint* point = new CCurvePoint();
        ReadCurvePoint(in, point);
        if (points != nullptr) points[i] = point;
    }
    channel->SetPoints(points, points != nullptr ? count : 0);
}

void ReadCurve(StateBytesReader& in, CAnimCurve* curve) {
    size_t length = 0;
    curve->SetName(in.TextInPlace(&length));
    int32_t count = in.Count(kCurveChannelBytes);
    curve->fromFile = in.S32() != 0;
    CAnimCurveChannel** channels = NewPointerArray<CAnimCurveChannel>(count);
    for (int32_t i = 0; i < count && !in.Short(); ++i) {
        CAnimCurveChannel* channel = new CAnimCurveChannel();
        ReadCurveChannel(in, channel);
        if (channels != nullptr) channels[i] = channel;
    }
    curve->SetChannels(channels, channels != nullptr ? count : 0);
}

void ReadObject(StateReader& reader, StateBytesReader& in, ZZObjectBase* root, RValue* out, ZZObjectBase* previous) {
    out->kind = KIND_OBJECT;
    out->obj = nullptr;
    if (in.S32() != 0) return;
    int32_t kind = in.S32();
    if (kind == OBJKIND_INSTANCE) {
        int32_t id = in.S32();
        int32_t objectIndex = in.S32();
        if (id == -1) {
            out->obj = root;
            return;
        }
        CInstance* instance = InstanceIdMap_Find(id);
        if (instance != nullptr) {
            out->obj = instance;
            return;
        }
        reader.pending.push_back({nullptr, id, objectIndex});
        return;
    }
    ZZObjectBase* object = nullptr;
    bool content = ReadNodeTag(reader, in, root, &object, [&]() -> ZZObjectBase* {
        RValue made;
        if (kind == OBJKIND_STRUCT) return Struct_NewPlain(&made);
        if (kind == OBJKIND_METHOD) {
            int32_t function = in.S32();
            RValue_NewMethodObject(&made, function);
            CScriptRef* method = AsMethod(made.obj);
            RValue_Free(&method->boundSelf);
            RValue_InitUnset(&method->boundSelf);
            if (in.S32() != 0) {
                RValue bound;
                Rollback_ReadValue(reader, in, root, method, &bound);
                method->boundSelf = bound;
                if (RValue_IsObject(&bound) && bound.obj != nullptr) GC_WriteBarrier(method, bound.obj);
            }
            return method;
        }
        // A curve is made outside the curve table, whose curves are roots:
        // every rollback would leave one more there.
        if (kind == OBJKIND_ANIMCURVE) return new CAnimCurve();
        if (kind == OBJKIND_ANIMCURVECHANNEL) return new CAnimCurveChannel();
        if (kind == OBJKIND_CURVEPOINT) return new CCurvePoint();
        RuntimeError_Report("No idea how to create OBJECT_KIND=%d.", kind);
        return nullptr;
    });
    out->obj = object;
    if (!content) return;
    if (object == nullptr) {
        // Read past the content of a node that could not be made.
        RValue sink;
        ZZObjectBase* scratch = Struct_NewPlain(&sink);
        ReadMembers(reader, in, root, scratch);
        return;
    }
    if (kind == OBJKIND_ANIMCURVE)
        ReadCurve(in, static_cast<CAnimCurve*>(object));
    else if (kind == OBJKIND_ANIMCURVECHANNEL)
        ReadCurveChannel(in, static_cast<CAnimCurveChannel*>(object));
    else if (kind == OBJKIND_CURVEPOINT)
        ReadCurvePoint(in, static_cast<CCurvePoint*>(object));
    ReadMembers(reader, in, root, object, kind == OBJKIND_STRUCT ? previous : nullptr);
}

void ReadAnyValue(StateReader& reader, StateBytesReader& in, ZZObjectBase* root, RValue* out,
                  ZZObjectBase* previous) {
    RValue_InitUndefined(out);
    uint32_t kindWord = in.U32();
    uint32_t kind = kindWord & KIND_MASK;
    switch (kind) {
        case KIND_NUMBER:
        case KIND_BOOL:
            out->real = in.F64();
            out->kind = kindWord;
            return;
        case KIND_STRING: {
            size_t length = 0;
            RValue_InitString(out, in.TextInPlace(&length));
            return;
        }
        case KIND_ARRAY:
            ReadArray(reader, in, root, out, nullptr);
            return;
        case KIND_PTR:
        case KIND_INT64:
            out->v64 = static_cast<int64_t>(in.U64());
            out->kind = kindWord;
            return;
        case KIND_UNDEFINED:
        case KIND_NULL:
            out->kind = kindWord;
            return;
        case KIND_OBJECT:
            ReadObject(reader, in, root, out, previous);
            return;
        case KIND_INT32:
            out->v64 = 0;
            out->v32 = in.S32();
            out->kind = kindWord;
            return;
        case KIND_REF: {
            uint32_t refKind = in.U32();
            int32_t index = in.S32();
            if (refKind == REFKIND_INSTANCE && !reader.mapping.empty()) {
                int32_t size = static_cast<int32_t>(reader.mapping.size());
                if (index >= 0 && index < size)
                    index = reader.mapping[index];
                else
                    RuntimeError_Report(
                        "Instance mapping is enabled but we tried to deserialise an out of range index. %d is not in "
                        "[0, %d].",
                        index, size);
            }
            RValue_InitRef(out, refKind, index);
            return;
        }
        default:
            RuntimeError_Report("Invalid RValue in deserialisation.");
            return;
    }
}

}  // namespace

void Rollback_ReadValue(StateReader& reader, StateBytesReader& in, ZZObjectBase* root, ZZObjectBase*, RValue* out) {
    ReadAnyValue(reader, in, root, out, nullptr);
}

void StateReader::ResolveInstanceRefs() {
    for (const PendingRef& ref : pending) {
        CInstance* instance = InstanceIdMap_Find(ref.id);
        if (instance == nullptr) {
            const char* name = Object_GetName(ref.objectIndex);
            RuntimeError_Report("Couldn't find instance %d of object %d (%s) referenced in rollback data.", ref.id,
                                ref.objectIndex, name != nullptr ? name : "");
            continue;
        }
        if (ref.cell != nullptr && RValue_IsObject(ref.cell)) ref.cell->obj = instance;
    }
    pending.clear();
}

void Rollback_ReadInstance(StateReader& reader, StateBytesReader& in, CInstance* instance, bool bindObject,
                           bool joinLists) {
    uint32_t flags = in.U32();
    int32_t objectIndex = in.S32();
    if (bindObject) {
        if (!Object_Exists(objectIndex)) objectIndex = Object_InternalIndex();
        instance->SetObjectIndex(objectIndex, joinLists && (flags & INSTFLAG_DEACTIVATED) == 0);
        Collision_RemoveInstance(instance);
    }
    instance->m_Instflags = (flags & ~(INSTFLAG_ON_LAYER | INSTFLAG_IN_COLLISION_TREE)) |
                            (instance->m_Instflags & INSTFLAG_ON_LAYER);
    instance->i_lastImageNumber = -1.0f;
    instance->i_spriteindex = in.S32();
    in.F32();  // the sequence fields: instances here are not driven by sequences
    in.F32();
    in.F32();
    for (float* f : {&instance->i_imageindex, &instance->i_imagespeed, &instance->i_imagescalex,
                     &instance->i_imagescaley, &instance->i_imageangle, &instance->i_imagealpha})
        *f = in.F32();
    instance->i_imageblend = in.U32();
    instance->i_maskindex = in.S32();
    for (float* f : {&instance->i_depth, &instance->i_x, &instance->i_y, &instance->i_xstart, &instance->i_ystart,
                     &instance->i_xprevious, &instance->i_yprevious, &instance->i_direction, &instance->i_speed,
                     &instance->i_friction, &instance->i_gravitydir, &instance->i_gravity, &instance->i_hspeed,
                     &instance->i_vspeed})
        *f = in.F32();
    for (int side : {0, 2, 1, 3}) instance->i_bbox[side] = in.F32();
    if (in.S32() > 0)
        instance->m_Instflags |= INSTFLAG_PERSISTENT;
    else
        instance->m_Instflags &= ~INSTFLAG_PERSISTENT;
    for (int32_t i = 0; i < 12; ++i) {
        int32_t ticks = in.S32();
        if (ticks != instance->GetAlarm(i)) instance->SetAlarm(i, ticks);
    }
    if (in.S32() > 0) {
        InstancePathTimeline* path = instance->PathTimeline();
        InstancePathTimeline scratch;
        if (path == nullptr) path = &scratch;
        path->i_pathindex = in.S32();
        float position = in.F32(), previous = in.F32();
        path->i_pathposition = position < 0 ? 0 : (position > 1 ? 1 : position);
        path->i_pathpositionprevious = previous < 0 ? 0 : (previous > 1 ? 1 : previous);
        path->i_pathspeed = in.F32();
        path->i_pathscale = in.F32();
        path->i_pathorientation = in.F32();
        path->i_pathend = in.S32();
        path->i_pathxstart = in.F32();
        path->i_pathystart = in.F32();
        path->i_timelineindex = in.S32();
        path->i_timelineprevposition = in.F32();
        path->i_timelineposition = in.F32();
        path->i_timelinespeed = in.F32();
    }
    instance->m_nMouseOver = in.S16();
    instance->i_lastImageNumber = in.F32();
    ReadMembers(reader, in, instance, instance);
}

namespace {

// Onto its own layer when the layer holds it under another id, or holds it not.
void PutBackOnLayer(CInstance* instance) {
    if (instance->i_layerid == -1 || Run_Room == nullptr) return;
    CLayer* layer = Layer_FindById(Run_Room, instance->i_layerid);
    if (layer == nullptr) return;
    int32_t holding = Layer_GetInstanceLayerId(Run_Room, instance->i_id);
    if (holding == instance->i_layerid) return;
    instance->i_layerid = holding;
    Layer_AddInstance(Run_Room, layer, instance);
}

CInstance* NewLoadedInstance() {
    if (Run_Room == nullptr) return nullptr;
    return Run_Room->AddInstance(Object_InternalIndex(), 0, 0);
}

}  // namespace

static void LoadInstances(StateBytesReader& in, const int32_t* ids, int32_t idCount) {
    // One reader and its tables serve every load (loads never nest),
    // keeping their room from load to load.
    static StateReader s_reader;
    static StateKeyTable<int32_t> s_saved;   // saved id -> 1
    static StateKeyTable<CInstance*> s_live;  // saved id -> the live instance
    StateReader& reader = s_reader;
    reader.Reset();
    StateKeyTable<int32_t>& saved = s_saved;
    StateKeyTable<CInstance*>& live = s_live;
    saved.Clear();
    live.Clear();
    std::vector<int32_t>& order = reader.mapping;
    if (ids != nullptr) {
        for (int32_t i = 0; i < idCount; ++i) {
            saved.Set(static_cast<uint32_t>(ids[i]), 1);
            order.push_back(ids[i]);
        }
    }
    int64_t loadedFrame = g_Rollback.currentFrame;
    if (Run_Room != nullptr) {
        std::vector<CInstance*> stale;
        for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->i_next) {
            if ((instance->m_Instflags & INSTFLAG_MANAGED) == 0) continue;
            if ((instance->m_Instflags & INSTFLAG_MARKED) != 0) continue;
            if (saved.Find(static_cast<uint32_t>(instance->i_id)) != nullptr) {
                live.Set(static_cast<uint32_t>(instance->i_id), instance);
                continue;
            }
            bool pendingSince = (instance->m_Instflags & INSTFLAG_DESTROY_PENDING) != 0 &&
                                instance->DestroyFrame() <= loadedFrame;
            if (!pendingSince) stale.push_back(instance);
        }
        for (CInstance* instance : stale) Instance_Destroy(instance, false, true);
    }
    int32_t count = in.Count(kValueBytes);
    if (ids != nullptr || count == 0) {
        for (size_t k = 0; k < order.size(); ++k) {
            int32_t id = order[k];
            if (in.Short()) break;
            if (CInstance* const* found = live.Find(static_cast<uint32_t>(id))) {
                Rollback_ReadInstance(reader, in, *found, false);
                PutBackOnLayer(*found);
                continue;
            }
            CInstance* made = NewLoadedInstance();
            if (made == nullptr) break;
            Rollback_ReadInstance(reader, in, made, true);
        }
    } else {
        for (int32_t i = 0; i < count && !in.Short(); ++i) {
            CInstance* made = NewLoadedInstance();
            if (made == nullptr) break;
            Rollback_ReadInstance(reader, in, made, true);
        }
    }
    reader.ResolveInstanceRefs();
}

void Rollback_ReadState(const uint8_t* state, int32_t size, const int32_t* ids, int32_t idCount) {
    StateBytesReader in(state, size > 0 ? static_cast<size_t>(size) : 0);
    g_Rollback.currentFrame = static_cast<int64_t>(in.U64());
    Run_SetCurrentFrame(g_Rollback.currentFrame);
    int32_t room = in.S32();
    if (ids == nullptr) {
        if (room != Run_RoomIndex && Room_Exists(room)) Run_SwitchRoom(room);
        if (Run_Room != nullptr) {
            std::vector<CInstance*> managed;
            for (CInstance* i = Run_Room->m_Active.m_pFirst; i != nullptr; i = i->i_next)
                if ((i->m_Instflags & INSTFLAG_MANAGED) != 0 && (i->m_Instflags & INSTFLAG_MARKED) == 0)
                    managed.push_back(i);
            for (CInstance* i : managed) Instance_Destroy(i, false, true);
        }
    }
    LoadInstances(in, ids, idCount);
    std::vector<uint8_t>& inputs = RollbackInput_PreviousAll();
    if (!inputs.empty()) in.Raw(inputs.data(), inputs.size());
    RandomState random;
    if (in.Raw(&random, sizeof random)) {
        random.index &= 15;
        Random_RestoreState(&random);
    }
}

void Rollback_ReadDetachedInstances(StateBytesReader& in, std::vector<CInstance*>& out) {
    StateReader reader;
    int32_t count = in.Count(kValueBytes);
    for (int32_t i = 0; i < count && !in.Short(); ++i) {
        CInstance* instance = Instance_Create(0, Object_InternalIndex(), false, 0, 0);
        if (instance == nullptr) break;
        out.push_back(instance);
        // Not joined to the object's lists: nothing of the game counts them.
        Rollback_ReadInstance(reader, in, instance, true, false);
    }
    reader.pending.clear();
}

void Rollback_FreeDetached(std::vector<CInstance*>& instances) {
    for (CInstance* instance : instances) instance->Free();
    instances.clear();
}

void Rollback_DecodeValue(const uint8_t* data, size_t size, RValue* out) {
    StateReader reader;
    StateBytesReader in(data, size);
    if (size == 0) {
        RValue_InitUndefined(out);
        return;
    }
    Rollback_ReadValue(reader, in, nullptr, nullptr, out);
    reader.pending.clear();
}
