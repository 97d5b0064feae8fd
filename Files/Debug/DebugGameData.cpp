// The game-data command's sections. Section tags are written as u32 numbers,
// so on the wire their four characters read backwards. Counts the writer
// only knows at the end are written as 0 first and patched.
#include "Files/Debug/DebugGameData.h"

#include "Files/Base/Console.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Debug/DebugWire.h"
#include "Files/Extension/Extension.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Runner/DebugInfo.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/TimeLine/TimeLine.h"

// Sends the debugger a description of the loaded game as seven tagged sections appended to one
// DebugReply. Debug_WriteGameData calls the section writers in wire order, and they share no state
// except the reply and, for rooms, a running name counter. Code units tie the sections together:
// the index listed in the CODE section comes back in events, scripts, rooms and timelines, mostly
// beside the address from GameDataCodeAddress. Writing the names also moves this variable, which
// the inspection replies read to choose between sending an id and sending a name.
int g_DebugKnownVariableLimit = 100000;

namespace {

// The first letter sits in the highest byte: 0x56 is V and 0x5F is _, so low byte first the tag
// goes out as _REV.
constexpr uint32_t kGameDataTagVersion = 0x5645525F;    // VER_
constexpr uint32_t kGameDataTagCode = 0x434F4445;       // CODE
constexpr uint32_t kGameDataTagObjects = 0x4F424A5F;    // OBJ_
constexpr uint32_t kGameDataTagScripts = 0x53435254;    // SCRT
constexpr uint32_t kGameDataTagNames = 0x46554E43;      // FUNC
constexpr uint32_t kGameDataTagRoomCode = 0x43434F44;   // CCOD
constexpr uint32_t kGameDataTagTimelines = 0x544D4C4E;  // TMLN
constexpr uint32_t kGameDataDescriptionVersion = 18;
// Equals an index of -1 cast to u32, so a reader can treat both as no code.
constexpr uint32_t kGameDataNoCode = 0xFFFFFFFFu;
// The name table's entry i has variable id 100000 + i. The inspection code keeps its own constant
// with the same value, and the two must stay equal.
constexpr int32_t kGameDataFirstVariableId = 100000;

// The bytecode address widened to 64 bits, so the field has one size whatever the pointer size. It
// is 0 when there is no unit or the unit has no buffer.
uint64_t GameDataCodeAddress(const CCode* code) {
    if (code == nullptr || code->codeBuffer == nullptr) return 0;
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(code->codeBuffer->words));
}

void GameDataWriteVersion(DebugReply& reply) {
    reply.WriteU32(kGameDataTagVersion);
    reply.WriteU32(kGameDataDescriptionVersion);
    reply.WriteU32(static_cast<uint32_t>(Platform_GetOSType()));
}

void GameDataWriteCode(DebugReply& reply) {
    reply.WriteU32(kGameDataTagCode);
    const size_t countAt = reply.Size();
    reply.WriteU32(0);
    uint32_t written = 0;
    // Entries follow the linked list, which need not be in index order, so each carries its own
    // index.
    for (const CCode* code = Code_ListHead(); code != nullptr; code = code->next) {
        reply.WriteU32(static_cast<uint32_t>(code->index));
        reply.WriteString(code->name);
        ++written;
    }
    reply.PatchU32(countAt, written);
    // The second figure is the size of the whole reply so far, version section included, not of
    // this section alone.
    g_RunnerConsole->Output("%d code buffers added (%d)\n", static_cast<int>(written), static_cast<int>(reply.Size()));
}

// One event entry: subtype, code index and address, the unit's name; an
// event without code writes no index and address 0.
void GameDataWriteEvent(DebugReply& reply, int32_t subtype, const CEvent* event) {
    const CCode* code = event != nullptr ? event->code : nullptr;
    reply.WriteU32(static_cast<uint32_t>(subtype));
    reply.WriteU32(code != nullptr ? static_cast<uint32_t>(code->index) : kGameDataNoCode);
    // The address is written even without code, so an event entry has the same fields either way.
    // Script entries differ here.
    reply.WriteU64(GameDataCodeAddress(code));
    reply.WriteString(code != nullptr ? code->name : nullptr);
}

void GameDataWriteObject(DebugReply& reply, CObject* object) {
    reply.WriteU32(static_cast<uint32_t>(object->m_Index));
    reply.WriteU32(object->m_Flags);
    reply.WriteU32(static_cast<uint32_t>(object->m_SpriteIndex));
    reply.WriteU32(static_cast<uint32_t>(object->m_MaskIndex));
    reply.WriteU32(static_cast<uint32_t>(object->m_Depth));
    reply.WriteU32(static_cast<uint32_t>(object->m_ParentIndex));
    reply.WriteString(object->m_pName);
    // The whole event table is scanned once per type. That groups the events by type and gives the
    // reader exactly EVENT_TYPE_COUNT lists, an empty one being just a count of 0.
    for (int32_t type = 0; type < EVENT_TYPE_COUNT; ++type) {
        const size_t countAt = reply.Size();
        reply.WriteU32(0);
        uint32_t count = 0;
        const auto& events = object->m_Events;
        for (int32_t i = 0; i < events.capacity; ++i) {
            const auto& entry = events.entries[i];
            // A hash of 0 marks a free slot. The key packs type and subtype together, and entries
            // within one type come in table order, not sorted by subtype.
            if (entry.hash == 0 || Event_TypeOfKey(entry.key) != type) continue;
            GameDataWriteEvent(reply, Event_SubtypeOfKey(entry.key), entry.value);
            ++count;
        }
        reply.PatchU32(countAt, count);
    }
}

void GameDataWriteObjects(DebugReply& reply) {
    reply.WriteU32(kGameDataTagObjects);
    const size_t countAt = reply.Size();
    reply.WriteU32(0);
    uint32_t count = 0;
    Object_ForEach([&](CObject* object) {
        GameDataWriteObject(reply, object);
        ++count;
    });
    reply.PatchU32(countAt, count);
}

void GameDataWriteScripts(DebugReply& reply) {
    reply.WriteU32(kGameDataTagScripts);
    const size_t countAt = reply.Size();
    reply.WriteU32(0);
    uint32_t count = 0;
    for (int32_t i = 0; i < Script_Count(); ++i) {
        const CScript* script = Script_Get(i);
        // An empty slot writes nothing and is not counted, so an entry's place in the list is not
        // its script index. With slot 1 of 0 to 2 empty, the count is 2 and the second entry is
        // slot 2.
        if (script == nullptr) continue;
        const CCode* code = script->code;
        if (code == nullptr) {
            // Without code the name follows this marker directly. A reader has to test the index
            // before it expects the two addresses.
            reply.WriteU32(kGameDataNoCode);
        } else {
            const uint64_t address = GameDataCodeAddress(code);
            reply.WriteU32(static_cast<uint32_t>(code->index));
            reply.WriteU64(address);
            // The script's own entry point: a buffer at 0x1000 with a start of 0x40 gives 0x1040.
            reply.WriteU64(address + static_cast<uint64_t>(code->start));
        }
        reply.WriteString(script->name);
        ++count;
    }
    reply.PatchU32(countAt, count);
}

void GameDataWriteNames(DebugReply& reply) {
    reply.WriteU32(kGameDataTagNames);
    const int32_t builtins = Builtin_Count();
    reply.WriteU32(static_cast<uint32_t>(builtins));
    // Built-ins carry no id; the position in the list is the id. Leaving one out would shift the
    // names after it.
    for (int32_t id = 0; id < builtins; ++id) reply.WriteString(Builtin_GetName(Builtin_Entry(id)));
    const size_t countAt = reply.Size();
    reply.WriteS32(0);
    int32_t named = 0;
    const int32_t entries = Variable_NameCount();
    for (int32_t i = 0; i < entries; ++i) {
        const char* name = Variable_GetName(0, kGameDataFirstVariableId + i);
        // Entries without a usable name are left out, which makes gaps, so the ones sent carry
        // their id.
        if (name == nullptr || *name == '\0' || name[0] == '<') continue;
        reply.WriteS32(kGameDataFirstVariableId + i);
        reply.WriteString(name);
        ++named;
    }
    reply.PatchU32(countAt, static_cast<uint32_t>(named));
    // Taken from all entries looked at, not from the number named. With 250 entries the limit
    // becomes 100250, and an unnamed id below it still goes as a number later.
    g_DebugKnownVariableLimit = kGameDataFirstVariableId + entries;
}

void GameDataWriteCodeRef(DebugReply& reply, const CCode* code) {
    reply.WriteU32(static_cast<uint32_t>(code->index));
    reply.WriteU64(GameDataCodeAddress(code));
}

// `named` counts the instance entries written so far over all rooms: the
// j-th takes the j-th name of the debug-information file's instance list.
void GameDataWriteRoom(DebugReply& reply, int32_t index, uint32_t& named) {
    // An index without a room still writes a name field, the no-code marker and a count of 0,
    // because the section's count was written up front and the position is the room index.
    const CRoom* room = Room_GetDefinition(index);
    reply.WriteString(room != nullptr ? room->m_name : nullptr);
    if (room != nullptr && room->m_pCreationCode != nullptr)
        GameDataWriteCodeRef(reply, room->m_pCreationCode);
    else
        reply.WriteU32(kGameDataNoCode);
    const size_t countAt = reply.Size();
    reply.WriteU32(0);
    uint32_t count = 0;
    for (int32_t i = 0; room != nullptr && i < room->m_instanceRecordCount; ++i) {
        const RoomInstanceRecord* record = room->m_instanceRecords[i];
        if (record == nullptr || record->id < 0) continue;
        const CCode* code = CodeTable_Get(record->creationCode);
        // Records without usable code are passed over before `named` moves, so they use up no
        // name. If the second of three records has no code, the first and third take neighbouring
        // names.
        if (code == nullptr || code->index < 0) continue;
        GameDataWriteCodeRef(reply, code);
        reply.WriteString(named < DebugInfo_GetInstanceCount() ? DebugInfo_GetInstanceName(static_cast<int>(named)) : nullptr);
        reply.WriteU32(static_cast<uint32_t>(record->id));
        ++named;
        ++count;
    }
    reply.PatchU32(countAt, count);
}

void GameDataWriteRoomCode(DebugReply& reply) {
    reply.WriteU32(kGameDataTagRoomCode);
    const int32_t rooms = Room_Count();
    reply.WriteU32(static_cast<uint32_t>(rooms));
    // Lives outside the loop because the instance names form one list across all rooms; resetting
    // it per room would give later rooms the first room's names.
    uint32_t named = 0;
    for (int32_t i = 0; i < rooms; ++i) GameDataWriteRoom(reply, i, named);
}

void GameDataWriteTimelines(DebugReply& reply) {
    reply.WriteU32(kGameDataTagTimelines);
    const int32_t slots = TimeLine_Count();
    reply.WriteU32(static_cast<uint32_t>(slots));
    for (int32_t i = 0; i < slots; ++i) {
        const CTimeLine* timeline = TimeLine_Get(i);
        if (timeline == nullptr) {
            // The slot count is already written, so an empty slot needs an entry of its own to
            // keep later timelines at their index.
            reply.WriteString("<undefined>");
            reply.WriteU32(0);
            continue;
        }
        reply.WriteString(TimeLine_GetName(i));
        reply.WriteU32(static_cast<uint32_t>(timeline->GetMomentCount()));
        for (int32_t m = 0; m < timeline->GetMomentCount(); ++m) {
            const TimeLineMoment* moment = timeline->GetMoment(m);
            // A moment with no event or no code still writes its step, the marker and address 0,
            // as the count above covers every moment.
            const CCode* code = moment->event != nullptr ? moment->event->code : nullptr;
            reply.WriteU32(static_cast<uint32_t>(moment->step));
            reply.WriteU32(code != nullptr ? static_cast<uint32_t>(code->index) : kGameDataNoCode);
            reply.WriteU64(GameDataCodeAddress(code));
        }
    }
}

}  // namespace

void Debug_WriteGameData(DebugReply& reply) {
    GameDataWriteVersion(reply);
    GameDataWriteCode(reply);
    GameDataWriteObjects(reply);
    GameDataWriteScripts(reply);
    GameDataWriteNames(reply);
    GameDataWriteRoomCode(reply);
    GameDataWriteTimelines(reply);
}
