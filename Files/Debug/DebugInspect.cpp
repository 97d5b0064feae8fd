// The inspection replies. Every counted list is written as 0 first and
// patched once its entries are written.
#include "Files/Debug/DebugInspect.h"

#include <cstring>
#include <utility>
#include <vector>

#include "Files/Code/Code_LocalsHome.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ErrorState.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueProperty.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Debug/DebugEvaluate.h"
#include "Files/Debug/DebugGameData.h"
#include "Files/Debug/DebugServer.h"
#include "Files/Debug/DebugWire.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Surface.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_DSTables.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"

namespace {

// Answers the debugger's questions about the running game: instances, objects, arrays and the
// global state. Debug_WriteInspection picks a handler by command, and the handler reads ids,
// addresses or flags from the request, looks them up among what is live now, and appends to the
// reply. Values pass through Debug_WriteValue, which gives arrays and objects only as addresses,
// so their contents take a further request. The global reply is short while the game runs and adds
// the paused frame, call stack and graphics state once it is stopped. Variable names depend on the
// limit left by the last game description.
enum InspectCommand : uint32_t { kInspectInstances = 7, kInspectObjects = 8, kInspectGlobals = 11, kInspectArrays = 12 };

// Bits that a request adds up: 24 asks for global variables (8) and locals (16). In the replies
// that cover a section, an unset bit leaves a short empty marker in its place, so the sections
// after it can still be found.
enum InspectGlobalsFlag : int32_t {
    kInspectAskInstanceList = 1,
    kInspectAskRenderStates = 2,
    kInspectAskTextures = 4,
    kInspectAskGlobalVariables = 8,
    kInspectAskLocals = 16,
    kInspectAskSelfRecord = 32,
    kInspectAskCallStack = 64,
};

constexpr int32_t kInspectUserVariableBase = 100000;
// Applies to each VM entry separately, not to the whole stack.
constexpr int32_t kInspectMostCallers = 100;
constexpr uint32_t kInspectNoState = 0xFFFFFFFFu;
// Counts a request gives are bounded by what the request can still hold,
// so a huge count never makes the reply grow past the request's own size.
constexpr int64_t kInspectInstanceEntryBytes = 4;
// The size of one u64 address. These sizes must match what the handlers' loops read for each
// entry.
constexpr int64_t kInspectObjectEntryBytes = 8;
// A u64 address and an s32 start, 8 + 4 bytes.
constexpr int64_t kInspectArrayEntryBytes = 12;

// Counted lists: remembers where the count goes and patches it at the end.
class InspectCounted {
public:
    // The placeholder is written on construction, so where the object is declared decides where
    // the count sits in the reply.
    explicit InspectCounted(DebugReply& reply) : m_Reply(reply), m_At(reply.Size()) { reply.WriteU32(0); }
    // Patching at scope end covers early returns as well. The reply must outlive this object.
    ~InspectCounted() { m_Reply.PatchU32(m_At, m_Count); }
    // A copy would patch the same place a second time with its own count.
    InspectCounted(const InspectCounted&) = delete;
    InspectCounted& operator=(const InspectCounted&) = delete;
    void Add() { ++m_Count; }

private:
    DebugReply& m_Reply;
    // An offset into the reply, which stays right however much is appended after it.
    size_t m_At;
    uint32_t m_Count = 0;
};

bool InspectIsSet(const RValue* value) { return value != nullptr && RValue_Kind(value) != KIND_UNSET; }

// Every set member of the object itself, as (slot id, value): the slot
// array first, then the member map in its storage order.
// `shown` gives the value a member map's cell is shown with (null: none).
template <typename Visit, typename Shown>
void InspectForEachMember(const ZZObjectBase* object, Visit visit, Shown shown) {
    // `visit` must not add or remove members, since the slot array and the map are read in place
    // during the walk. A caller that runs game code collects the ids first, as
    // InspectWriteStructMembers does.
    if (object == nullptr) return;
    if (object->slots != nullptr)
        for (uint32_t id = 0; id < object->slotCount; ++id)
            if (InspectIsSet(&object->slots[id])) visit(static_cast<int32_t>(id), &object->slots[id]);
    if (object->members == nullptr) return;
    for (uint32_t i = 0; i < object->members->Capacity(); ++i) {
        const ObjectMemberMap::Entry entry = object->members->EntryAt(i);
        if (entry.hash == 0) continue;
        // Only map cells go through `shown`; slot values are visited as they are. The value passed
        // on may therefore be a different one from the cell in the map.
        const RValue* value = shown(entry.value);
        if (value != nullptr && InspectIsSet(value)) visit(entry.key, value);
    }
}
template <typename Visit>
void InspectForEachMember(const ZZObjectBase* object, Visit visit) {
    InspectForEachMember(object, visit, [](const RValue* cell) { return cell; });
}

// Has the same layout as an object in Debug_WriteValue: kind, address, object kind. A reader can
// decode both alike.
void InspectWriteObjectRef(DebugReply& reply, const ZZObjectBase* object) {
    reply.WriteU32(KIND_OBJECT);
    reply.WriteU64(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object)));
    reply.WriteS32(object != nullptr ? object->objectKind : 0);
}

// Self and other: an instance by its id, any other object by address and
// kind, nothing as an unset value.
void InspectWriteInstanceRef(DebugReply& reply, const ZZObjectBase* object) {
    // The first word tells the reader what comes next: 0xFFFFFFFF announces a value, and an
    // instance id stands alone.
    if (object != nullptr && object->objectKind == OBJKIND_INSTANCE) {
        reply.WriteU32(static_cast<uint32_t>(static_cast<const CInstance*>(object)->i_id));
        return;
    }
    reply.WriteU32(0xFFFFFFFFu);
    if (object == nullptr)
        reply.WriteU32(KIND_UNSET);
    else
        InspectWriteObjectRef(reply, object);
}

// An id below the threshold of the last description goes as its number,
// a later one by name.
void InspectWriteVariableName(DebugReply& reply, int32_t id) {
    if (id < g_DebugKnownVariableLimit) {
        reply.WriteS32(id);
        return;
    }
    reply.WriteS32(-1);
    reply.WriteString(Variable_GetName(0, id));
}

// Writes the stored values without running getters, unlike InspectWriteStructMembers.
void InspectWriteVariables(DebugReply& reply, const ZZObjectBase* object) {
    InspectCounted count(reply);
    InspectForEachMember(object, [&](int32_t id, const RValue* value) {
        InspectWriteVariableName(reply, id);
        Debug_WriteValue(reply, value);
        count.Add();
    });
}

// Leaves out only the members of these two built-in prototypes. The walk along the chain goes on
// past them.
bool InspectSkipsPrototype(const ZZObjectBase* object) {
    const char* name = object->className;
    return name != nullptr && (std::strcmp(name, "[[Instance]]") == 0 || std::strcmp(name, "[[Method]]") == 0);
}

// The object's own member `id` where InspectForEachMember found it (the
// slot array or the member map), or null.
const RValue* InspectOwnMember(const ZZObjectBase* object, int32_t id, bool inSlots) {
    // The unsigned cast turns a negative id into a huge one, so the single comparison rejects both
    // ends of the range.
    if (inSlots) return object->slots != nullptr && static_cast<uint32_t>(id) < object->slotCount ? &object->slots[id] : nullptr;
    return object->members != nullptr ? object->members->Find(id) : nullptr;
}

// The object's members, then each prototype's along the chain. A set value
// shows as a read of it with the object as self gives it, so an accessor
// shows its getter's value; undefined shows as stored. The chain is
// bounded so a cycle cannot hold the game.
void InspectWriteStructMembers(DebugReply& reply, ZZObjectBase* object) {
    InspectCounted count(reply);
    // Getters run game code, which may trigger a collection; the root keeps the object alive until
    // the list is done.
    GCTempRoot root(object);
    std::vector<std::pair<int32_t, bool>> found;
    int32_t depth = 0;
    // A prototype that is skipped still uses up a step of the bound. Names are not compared
    // between levels, so a member set on both the object and a prototype is written twice, the
    // object's own first.
    for (const ZZObjectBase* at = object; at != nullptr && depth < 1000; at = at->prototype, ++depth) {
        if (InspectSkipsPrototype(at)) continue;
        // The ids first: a getter run for one member may add or take away
        // others, and the map may move meanwhile.
        found.clear();
        InspectForEachMember(at, [&](int32_t id, const RValue* value) {
            // The same id could be in the slots and in the map, so the place is remembered with
            // it. A value whose address lies inside the slot array came from there.
            found.emplace_back(id, at->slots != nullptr && value >= at->slots && value < at->slots + at->slotCount);
        });
        for (const auto& [id, inSlots] : found) {
            // Looked up afresh for each id, because a getter run for an earlier one may have moved
            // the storage. A member that has gone since is skipped and not counted.
            const RValue* stored = InspectOwnMember(at, id, inSlots);
            if (!InspectIsSet(stored)) continue;
            reply.WriteString(Variable_GetName(0, id));
            if (!JS_IsAccessorValue(stored) && !RValue_HoldsProperty(stored)) {
                // Read whole, any other value is itself.
                Debug_WriteValue(reply, stored);
            } else {
                RValue value;
                // Self is the object asked about, not the prototype that holds the accessor, so an
                // inherited getter sees the object's own fields.
                Debug_ReadMember(object, stored, &value);
                Debug_WriteValue(reply, &value);
                // The getter's result belongs to this loop and is released once its bytes are in
                // the reply.
                RValue_Free(&value);
            }
            count.Add();
        }
    }
}

// The locals of an activation of `code`, `rank` places out from the
// innermost one running with the same object (a recursion's levels share
// one; the outer levels' values are kept aside).
void InspectWriteLocals(DebugReply& reply, const ZZObjectBase* locals, const CCode* code = nullptr, int32_t rank = 0) {
    // Ids go out as plain numbers here, with no switch to names past the known limit. The default
    // arguments mean the innermost activation.
    InspectCounted count(reply);
    InspectForEachMember(
        locals,
        [&](int32_t id, const RValue* value) {
            reply.WriteS32(id);
            Debug_WriteValue(reply, value);
            count.Add();
        },
        [&](const RValue* cell) { return Locals_ValueAtRank(code, locals, cell, rank); });
}

// ---- The instance record ----

RValue InspectBuiltIn(CInstance* instance, const char* name) {
    // The caller owns the result and must free it. A name that is not found leaves it undefined,
    // which InspectNumber turns into 0.
    RValue value{};
    value.kind = KIND_UNDEFINED;
    const int32_t index = Variable_BuiltIn_Find(name);
    if (index >= 0) Variable_BuiltIn_Get(instance, index, NO_INDEX, &value);
    return value;
}

double InspectNumber(CInstance* instance, const char* name) {
    RValue value = InspectBuiltIn(instance, name);
    const uint32_t kind = RValue_Kind(&value);
    double number = 0;
    // Booleans keep their value in the same double as numbers do. Strings, undefined and other
    // kinds fall through and give 0.
    if (kind == KIND_NUMBER || kind == KIND_BOOL)
        number = value.real;
    else if (kind == KIND_INT32)
        number = value.v32;
    else if (kind == KIND_INT64)
        number = static_cast<double>(value.v64);
    RValue_Free(&value);
    return number;
}

// A whole number as the wire's u32: truncated, and 0 for values no 32-bit
// word holds (the conversion of those would be undefined).
uint32_t InspectWord(double number) {
    // Written as a negated test so that NaN, which fails both comparisons, also gives 0. The
    // bounds leave room for truncation: -2147483648.5 is accepted and becomes -2147483648, while
    // 4294967296 gives 0.
    if (!(number > -2147483649.0 && number < 4294967296.0)) return 0;
    // Negative numbers go through int32_t, since converting them straight to unsigned is
    // undefined. So -1 becomes 0xFFFFFFFF and -0.5 becomes 0.
    return number < 0 ? static_cast<uint32_t>(static_cast<int32_t>(number)) : static_cast<uint32_t>(number);
}

void InspectF32(DebugReply& reply, CInstance* instance, const char* name) {
    reply.WriteF32(static_cast<float>(InspectNumber(instance, name)));
}
void InspectU32(DebugReply& reply, CInstance* instance, const char* name) {
    reply.WriteU32(InspectWord(InspectNumber(instance, name)));
}

void InspectWritePhysics(DebugReply& reply, CInstance* instance) {
    if (instance->PhysicsObject() == nullptr) {
        // The branch below writes 18 words of 4 bytes: 3, then 7 in the loop, then 8. No flag says
        // that physics is absent, so a field added there has to be added to this count too.
        for (int i = 0; i < 18; ++i) reply.WriteU32(0);
        return;
    }
    InspectU32(reply, instance, "phy_active");
    InspectU32(reply, instance, "phy_fixed_rotation");
    InspectF32(reply, instance, "phy_angular_velocity");
    for (const char* name : {"phy_linear_velocity_x", "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y",
                             "phy_position_x", "phy_position_y", "phy_rotation"})
        InspectF32(reply, instance, name);
    InspectU32(reply, instance, "phy_bullet");
    InspectF32(reply, instance, "phy_com_x");
    InspectF32(reply, instance, "phy_com_y");
    InspectU32(reply, instance, "phy_dynamic");
    InspectU32(reply, instance, "phy_kinematic");
    InspectF32(reply, instance, "phy_inertia");
    InspectF32(reply, instance, "phy_mass");
    InspectU32(reply, instance, "phy_sleeping");
}

// The record has no field names or sizes in it; the reader goes by position alone. Adding,
// dropping or moving a write shifts everything after it, so both sides must change together.
void InspectWriteInstanceRecord(DebugReply& reply, CInstance* instance) {
    reply.WriteU32(static_cast<uint32_t>(instance->i_id));
    reply.WriteU32(static_cast<uint32_t>(instance->i_objectindex));
    for (const char* name : {"x", "y", "direction", "friction", "gravity", "gravity_direction", "hspeed", "vspeed",
                             "speed", "xprevious", "yprevious"})
        InspectF32(reply, instance, name);
    InspectU32(reply, instance, "sprite_index");
    InspectF32(reply, instance, "image_alpha");
    InspectF32(reply, instance, "image_angle");
    InspectU32(reply, instance, "image_blend");
    reply.WriteF32(instance->GetImageIndex());
    reply.WriteU32(static_cast<uint32_t>(instance->GetImageNumber()));
    InspectF32(reply, instance, "image_speed");
    InspectF32(reply, instance, "image_xscale");
    InspectF32(reply, instance, "image_yscale");
    // A negative alarm keeps its bits in the cast, so -1 goes out as 0xFFFFFFFF.
    for (int32_t i = 0; i < 12; ++i) reply.WriteU32(static_cast<uint32_t>(instance->GetAlarm(i)));
    // Holds the path state and the timeline state alike and may be null. The defaults then fill
    // the same seven words, with a scale of 1 and an index of 0xFFFFFFFF.
    const InstancePathTimeline* path = instance->pPath;
    reply.WriteU32(path != nullptr ? static_cast<uint32_t>(path->i_pathindex) : kInspectNoState);
    reply.WriteF32(path != nullptr ? path->i_pathposition : 0.0f);
    reply.WriteF32(path != nullptr ? path->i_pathpositionprevious : 0.0f);
    reply.WriteU32(path != nullptr ? static_cast<uint32_t>(path->i_pathend) : 0);
    reply.WriteF32(path != nullptr ? path->i_pathscale : 1.0f);
    reply.WriteF32(path != nullptr ? path->i_pathspeed : 0.0f);
    reply.WriteF32(path != nullptr ? path->i_pathorientation : 0.0f);
    InspectF32(reply, instance, "xstart");
    InspectF32(reply, instance, "ystart");
    InspectU32(reply, instance, "persistent");
    InspectF32(reply, instance, "depth");
    InspectU32(reply, instance, "visible");
    // The trip through an unsigned word and back keeps -1 as -1.
    reply.WriteS32(static_cast<int32_t>(InspectWord(InspectNumber(instance, "mask_index"))));
    InspectU32(reply, instance, "solid");
    // Reading the box through its variables brings it up to date first.
    for (const char* name : {"bbox_top", "bbox_bottom", "bbox_left", "bbox_right"}) InspectF32(reply, instance, name);
    const CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    const float xscale = static_cast<float>(InspectNumber(instance, "image_xscale"));
    const float yscale = static_cast<float>(InspectNumber(instance, "image_yscale"));
    // The scale's sign is kept: a sprite 32 wide at an xscale of -2 gives -64. Without a sprite,
    // size and origin are 0.
    reply.WriteF32(sprite != nullptr ? static_cast<float>(sprite->width) * xscale : 0.0f);
    reply.WriteF32(sprite != nullptr ? static_cast<float>(sprite->height) * yscale : 0.0f);
    reply.WriteF32(sprite != nullptr ? static_cast<float>(sprite->xOrigin) * xscale : 0.0f);
    reply.WriteF32(sprite != nullptr ? static_cast<float>(sprite->yOrigin) * yscale : 0.0f);
    InspectWritePhysics(reply, instance);
    // Both branches write five words, so the fields after the timeline stay in place.
    if (path == nullptr) {
        reply.WriteU32(kInspectNoState);
        reply.WriteU32(0);
        reply.WriteF32(-1.0f);
        reply.WriteF32(-1.0f);
        reply.WriteU32(0);
    } else {
        reply.WriteU32(static_cast<uint32_t>(path->i_timelineindex));
        InspectU32(reply, instance, "timeline_running");
        reply.WriteF32(path->i_timelinespeed);
        reply.WriteF32(path->i_timelineposition);
        InspectU32(reply, instance, "timeline_loop");
    }
    InspectF32(reply, instance, "layer");
    RValue sequence = InspectBuiltIn(instance, "sequence_instance");
    Debug_WriteValue(reply, &sequence);
    RValue_Free(&sequence);
    // The instance's own variables close the record. They carry their own count, as their number
    // differs from instance to instance.
    InspectWriteVariables(reply, instance);
}

// ---- Commands ----

void InspectInstances(DebugReply& reply, DebugRequest& request) {
    // A built-in variable read for the record reports nothing to the game.
    ErrorProbe probe;
    const uint32_t count = request.Bounded(request.ReadU32(), kInspectInstanceEntryBytes);
    // The bounded count is sent, not the one asked for, and each pass of the loop writes one
    // entry.
    reply.WriteU32(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = request.ReadU32();
        reply.WriteU32(id);
        CInstance* instance = InstanceIdMap_Find(static_cast<int32_t>(id));
        // The id is echoed before the lookup, so an instance that has gone still gets an entry:
        // its id and a 0, with no record behind it.
        if (instance == nullptr) {
            reply.WriteU32(0);
            continue;
        }
        reply.WriteU32(1);
        InspectWriteInstanceRecord(reply, instance);
    }
}

void InspectObjects(DebugReply& reply, DebugRequest& request) {
    const uint32_t count = request.Bounded(request.ReadU32(), kInspectObjectEntryBytes);
    reply.WriteU32(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t address = request.ReadU64();
        reply.WriteU64(address);
        // Until this lookup finds a live object the address is just a number from the request and
        // must not be followed. An object collected since the debugger learned of it gives a 0.
        ZZObjectBase* object = GC_FindLiveObject(static_cast<uintptr_t>(address));
        if (object == nullptr || object->objectKind > OBJKIND_PROTOTYPE) {
            reply.WriteU32(0);
            continue;
        }
        reply.WriteU32(1);
        InspectWriteStructMembers(reply, object);
    }
}

void InspectArrays(DebugReply& reply, DebugRequest& request) {
    const uint32_t count = request.Bounded(request.ReadU32(), kInspectArrayEntryBytes);
    reply.WriteU32(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t address = request.ReadU64();
        // Has to be read all the same, or the next address would be taken from the wrong bytes.
        request.ReadS32();  // the start, which the reply does not use
        const RValueArray* array = GC_FindLiveArray(static_cast<uintptr_t>(address));
        // No live array, no items and a length of 0 or less all become an empty array.
        const int32_t length = array != nullptr && array->items != nullptr && array->length > 0 ? array->length : 0;
        reply.WriteU64(address);
        // The whole array is sent: for a length of 5 the words are 5, 0, 5 and then five values. A
        // nested array appears as its address only.
        reply.WriteU32(static_cast<uint32_t>(length));
        reply.WriteU32(0);
        reply.WriteU32(static_cast<uint32_t>(length));
        for (int32_t k = 0; k < length; ++k) Debug_WriteValue(reply, &array->items[k]);
    }
}

void InspectWriteGlobalVariables(DebugReply& reply, int32_t flags) {
    if ((flags & kInspectAskGlobalVariables) == 0) {
        reply.WriteU32(0);
        return;
    }
    InspectCounted count(reply);
    InspectForEachMember(GlobalObject, [&](int32_t id, const RValue* value) {
        // Built-in globals have ids below the base and are left out. This also keeps the number
        // sent further down from going negative.
        if (id < kInspectUserVariableBase) return;
        // Null objects, methods and proxies are left out before anything is written, so they are
        // not counted either.
        if (RValue_Kind(value) == KIND_OBJECT &&
            (value->obj == nullptr || value->obj->objectKind == OBJKIND_METHOD || value->obj->objectKind == OBJKIND_GCPROXY))
            return;
        const char* name = Variable_GetName(0, id);
        if (id < g_DebugKnownVariableLimit || name == nullptr || name[0] == '<') {
            // Numbers are relative to the base here: id 100007 goes as 7, where
            // InspectWriteVariableName would send 100007. Names that are null or start with '<'
            // take this form even past the limit.
            reply.WriteS32(id - kInspectUserVariableBase);
        } else {
            // -1 cannot clash with a real number, as those start at 0.
            reply.WriteS32(-1);
            reply.WriteString(name);
        }
        Debug_WriteValue(reply, value);
        count.Add();
    });
}

void InspectWriteTableSizes(DebugReply& reply) {
    using CountLive = int32_t (*)(int32_t*, int32_t*);
    // Six words without a count or labels, so this order is what tells the tables apart.
    for (CountLive table : {DS_ListCountLive, DS_StackCountLive, DS_MapCountLive, DS_QueueCountLive,
                            DS_PriorityCountLive, DS_GridCountLive}) {
        int32_t highest = 0;
        int32_t slots = 0;
        // Only the slot count is sent; the highest figure and the return value are dropped.
        table(&highest, &slots);
        reply.WriteU32(static_cast<uint32_t>(slots));
    }
}

void InspectWriteInstanceList(DebugReply& reply, int32_t flags) {
    if ((flags & kInspectAskInstanceList) == 0 || Run_Room == nullptr) {
        reply.WriteU32(0);
        return;
    }
    InspectCounted count(reply);
    int32_t guard = 0;
    // The guard ends the walk should the links form a loop. With an m_Count of 3 at most 4 entries
    // are written.
    for (CInstance* at = Run_Room->m_Active.m_pFirst; at != nullptr && guard <= Run_Room->m_Active.m_Count;
         at = at->i_next, ++guard) {
        reply.WriteU32(static_cast<uint32_t>(at->i_id));
        reply.WriteU32(static_cast<uint32_t>(at->i_objectindex));
        count.Add();
    }
}

// Computed just as in the game description, so the debugger can match a frame to a code unit by
// comparing addresses.
uint64_t InspectCodeAddress(const CCode* code) {
    if (code == nullptr || code->codeBuffer == nullptr) return 0;
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(code->codeBuffer->words));
}

void InspectWriteArguments(DebugReply& reply, int32_t argCount, const RValue* args) {
    // A null array or a count of 0 or less is sent as no arguments.
    const int32_t count = args != nullptr && argCount > 0 ? argCount : 0;
    reply.WriteU32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) Debug_WriteValue(reply, &args[i]);
}

// A caller's frame record from the state its callee's marker saved.
void InspectWriteCaller(DebugReply& reply, const VMCallerState& caller, int32_t rank) {
    const CCode* code = caller.code;
    int32_t position = 0;
    const VMBuffer* buffer = code != nullptr ? code->codeBuffer : nullptr;
    if (buffer != nullptr && buffer->positions != nullptr && buffer->ops != nullptr && caller.pc != nullptr) {
        const auto next = static_cast<int32_t>(caller.pc - buffer->ops);
        // The saved pc is one past the instruction being looked for: at ops + 5 the position comes
        // from entry 4. A pc at the very end is still valid, and one at the start has nothing
        // before it, so the position stays 0.
        if (next > 0 && next <= buffer->instructionCount) position = buffer->positions[next - 1];
    }
    reply.WriteU64(InspectCodeAddress(code));
    reply.WriteU32(static_cast<uint32_t>(position));
    InspectWriteInstanceRef(reply, caller.self);
    InspectWriteInstanceRef(reply, caller.other);
    InspectWriteArguments(reply, caller.argCount, caller.args);
    InspectWriteLocals(reply, caller.locals, code, rank);
}

// The locals objects of the activations written so far, innermost first,
// for the rank of each caller's among those sharing its object.
class InspectActivations {
public:
    void Add(const ZZObjectBase* locals, int32_t localsSupplied) {
        // Locals supplied by the code that ran it are another activation's.
        if (locals != nullptr && localsSupplied != VM_LOCALS_SUPPLIED) m_locals.push_back(locals);
    }
    int32_t RankOf(const ZZObjectBase* locals) const {
        int32_t rank = 0;
        // With three levels of a recursion sharing one locals object, the stopped frame is rank 0,
        // its caller 1 and the next one out 2. Null is never added, so its rank is always 0.
        for (const ZZObjectBase* inner : m_locals) rank += inner == locals ? 1 : 0;
        return rank;
    }
    void WriteCaller(DebugReply& reply, const VMCallerState& caller) {
        // The rank is taken before the caller is added, or it would count itself.
        InspectWriteCaller(reply, caller, RankOf(caller.locals));
        Add(caller.locals, caller.localsSupplied);
    }

private:
    std::vector<const ZZObjectBase*> m_locals;
};

// The stopped frame's arguments, then its callers innermost first: each
// entry's saved callers (at most 100), then the next outer entry's own
// state and its saved callers, out to the outermost entry.
void InspectWriteCallStack(DebugReply& reply, int32_t flags, VMExecFrame* frame) {
    if ((flags & kInspectAskCallStack) == 0) {
        // A count of 0 means a frame without arguments, so a section that was not asked for needs
        // a different word.
        reply.WriteU32(0xFFFFFFFFu);
        return;
    }
    InspectWriteArguments(reply, frame->argCount, frame->args);
    InspectCounted count(reply);
    InspectActivations activations;
    // The stopped frame was written by InspectWritePausedFrame. It is only registered here, so
    // that a caller sharing its locals starts at rank 1.
    activations.Add(frame->locals, frame->localsSupplied);
    for (VMExecFrame* entry = frame; entry != nullptr; entry = entry->caller) {
        // The first entry is the stopped frame itself, already written. Outer entries have live
        // state instead of a marker, so it is copied into the same struct to be written like any
        // other caller.
        if (entry != frame) {
            VMCallerState own{};
            VM_SaveCallerState(&own, entry);
            activations.WriteCaller(reply, own);
            count.Add();
        }
        const VMFrameMarker* marker = entry->marker;
        for (int32_t depth = 0; depth < entry->callDepth && marker != nullptr; ++depth) {
            // A marker without code ends this entry's chain; the walk then goes on to the next
            // outer entry.
            if (marker->caller.code == nullptr) break;
            // The callers past the ones shown still count for the ranks of
            // the outer entries' callers.
            if (depth < kInspectMostCallers) {
                activations.WriteCaller(reply, marker->caller);
                count.Add();
            } else {
                // With 150 callers in one entry, 100 are written and counted and 50 only
                // registered.
                activations.Add(marker->caller.locals, marker->caller.localsSupplied);
            }
            // Each marker's saved state holds the marker of the next caller out.
            marker = marker->caller.marker;
        }
    }
}

void InspectWritePausedFrame(DebugReply& reply, int32_t flags) {
    VMExecFrame* frame = g_VMCurrentFrame;
    if (frame == nullptr || frame->code == nullptr) {
        // With no frame this address is all the section holds; the reader must not look for a
        // position, locals or a stack after it.
        reply.WriteU64(0xFFFFFFFFFFFFFFFFull);
        return;
    }
    reply.WriteU64(InspectCodeAddress(frame->code));
    reply.WriteU32(static_cast<uint32_t>(VM_ExecPos(frame)));
    InspectWriteInstanceRef(reply, frame->self);
    InspectWriteInstanceRef(reply, frame->other);
    if ((flags & kInspectAskLocals) != 0)
        InspectWriteLocals(reply, frame->locals);
    else
        reply.WriteU32(0);
    // The flag also becomes 0 when self is a struct or other object, as the record can only be
    // built from an instance.
    if ((flags & kInspectAskSelfRecord) != 0 && frame->self != nullptr && frame->self->objectKind == OBJKIND_INSTANCE) {
        reply.WriteU32(1);
        InspectWriteInstanceRecord(reply, frame->self);
    } else {
        reply.WriteU32(0);
    }
    InspectWriteCallStack(reply, flags, frame);
}

// The 37 pending render states, the draw colour and alpha, and a 0.
void InspectWriteRenderStates(DebugReply& reply, int32_t flags) {
    if ((flags & kInspectAskRenderStates) == 0) {
        reply.WriteU32(0);
        return;
    }
    // The number of words that follow: 37 states plus the three below.
    reply.WriteU32(40);
    for (int id = 1; id <= 37; ++id) reply.WriteU32(g_RenderStateManager.GetRenderState(id));
    reply.WriteU32(GR_GetDrawColour());
    reply.WriteU32(static_cast<uint32_t>(GR_GetDrawAlphaByte()));
    reply.WriteU32(0);
}

// Every texture that exists, by id, then every surface with its colour
// texture, in id order.
void InspectWriteTextureList(DebugReply& reply, int32_t flags) {
    if ((flags & kInspectAskTextures) == 0) {
        // Two zeros, because this section consists of two lists.
        reply.WriteU32(0);
        reply.WriteU32(0);
        return;
    }
    // Both counters are declared before any entry, so the two counts sit side by side ahead of the
    // texture ids and the surface pairs. Moving the second one down would change the layout.
    InspectCounted textures(reply);
    InspectCounted surfaces(reply);
    for (int32_t id = 0; id < g_TextureCount; ++id) {
        if (g_Textures[id] == nullptr || !g_Textures[id]->exists) continue;
        reply.WriteS32(id);
        textures.Add();
    }
    // An upper bound, not a count; ids freed in between are skipped.
    const int32_t surfaceEnd = GR_Surface_NextId();
    for (int32_t id = 0; id < surfaceEnd; ++id) {
        if (!GR_Surface_Exists(id)) continue;
        reply.WriteS32(id);
        reply.WriteS32(GR_Surface_GetTexture(id));
        surfaces.Add();
    }
}

void InspectGlobals(DebugReply& reply, DebugRequest& request) {
    const int32_t flags = request.ReadS32();
    // A request too short to hold the flags gets no body at all, not even the paused word.
    if (request.IsShort()) return;
    // Read once, so the word sent and the layout chosen below agree. The reader picks between the
    // two layouts by that word.
    const bool paused = Debug_IsPaused();
    reply.WriteU32(paused ? 1 : 0);
    if (!paused) {
        InspectWriteGlobalVariables(reply, flags);
        InspectWriteTableSizes(reply);
        InspectWriteInstanceList(reply, flags);
        return;
    }
    // Accessors read on the way report nothing.
    ErrorProbe probe;
    // From here the order is fixed and each section is written whatever the flags say, those not
    // asked for as their empty marker.
    Debug_WriteMemoryFigures(reply);
    InspectWritePausedFrame(reply, flags);
    InspectWriteGlobalVariables(reply, flags);
    reply.WriteString("");  // the console copy, never fed
    InspectWriteTableSizes(reply);
    InspectWriteInstanceList(reply, flags);
    InspectWriteRenderStates(reply, flags);
    InspectWriteTextureList(reply, flags);
    reply.WriteString(Debug_TakeErrorText().c_str());
}

}  // namespace

void Debug_WriteValue(DebugReply& reply, const RValue* value) {
    reply.WriteU32(value->kind);
    // The top four bits do not affect which payload is written, yet the full kind went out above.
    // A reader has to mask the word in the same way before it decides what follows.
    switch (value->kind & 0x0FFFFFFFu) {
        case KIND_NUMBER:
        case KIND_BOOL:
            reply.WriteF64(value->real);
            break;
        case KIND_STRING:
            // No string object at all is passed on as null, while a string object without text
            // counts as empty.
            reply.WriteString(value->str != nullptr ? (value->str->text != nullptr ? value->str->text : "") : nullptr);
            break;
        // Arrays, pointers, references and 64-bit integers go out as the raw eight bytes; only the
        // kind tells them apart.
        case KIND_ARRAY:
        case KIND_PTR:
        case KIND_INT64:
        case KIND_REF:
            reply.WriteU64(static_cast<uint64_t>(value->v64));
            break;
        case KIND_OBJECT:
            reply.WriteU64(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value->obj)));
            reply.WriteS32(value->obj != nullptr ? value->obj->objectKind : 0);
            break;
        case KIND_INT32:
            reply.WriteS32(value->v32);
            break;
        // Kinds not listed, such as undefined, consist of the kind word alone.
        default:
            break;
    }
}

bool Debug_WriteInspection(uint32_t command, DebugReply& reply, DebugRequest& request) {
    switch (command) {
        case kInspectInstances:
            InspectInstances(reply, request);
            return true;
        case kInspectObjects:
            InspectObjects(reply, request);
            return true;
        case kInspectGlobals:
            InspectGlobals(reply, request);
            return true;
        case kInspectArrays:
            InspectArrays(reply, request);
            return true;
        default:
            // Nothing has been read or written at this point, so the caller can still handle the
            // command in another way.
            return false;
    }
}
