// The room definition table with its names, the room order of the header,
// the live-room table, and the room's two intrusive instance lists.
#include "Files/Room/Room.h"
#include "Files/Base/AssetNames.h"

#include <cstring>
#include <vector>

#include "Files/Instance/CInstance.h"
#include "Files/Physics/Physics.h"
#include "Files/Room/Layer.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameImage.h"
#include "Platform/MemoryManager.h"

namespace {

CRoom** s_definitions = nullptr;
int32_t s_definitionCount = 0;
int32_t* s_order = nullptr;
int32_t s_orderCount = 0;
CRoom** s_live = nullptr;
int32_t s_liveCount = 0;
// Room_Free leaves this counter alone, so it carries over until Room_SetLastInstanceId stores
// another value.
int32_t s_lastInstanceId = 100000;
// Definitions replaced at run time. Their creation code may be running (a
// room's creation code assigning onto its own room), so they are freed with
// the table.
std::vector<CRoom*> s_retired;

// Resizes a table of room pointers, deleting the rooms beyond the new size
// and zero-filling new slots.
bool ResizeTable(CRoom**& table, int32_t& count, int32_t newCount) {
    // The table owns its rooms: the ones cut off are freed and deleted before the memory is
    // resized. Going from 5 slots to 3 deletes the rooms in slots 3 and 4.
    if (newCount < 0) newCount = 0;
    for (int32_t i = newCount; i < count; ++i) {
        if (table[i] != nullptr) {
            table[i]->Free();
            delete table[i];
        }
    }
    if (newCount == 0) {
        MemoryManager::Free(table);
        table = nullptr;
        count = 0;
        return true;
    }
    auto* grown = static_cast<CRoom**>(MemoryManager::ReAlloc(table, sizeof(CRoom*) * newCount, __FILE__, __LINE__));
    if (grown == nullptr) {
        // The old block is still in use here, but its tail slots point to deleted rooms. Lowering
        // the count keeps every range check from reaching them; a failed growth leaves table and
        // count as they were.
        if (newCount < count) count = newCount;
        return false;
    }
    // Runs only on growth: from 2 to 5 it clears slots 2, 3 and 4. Null is what marks a slot
    // without a room.
    for (int32_t i = count; i < newCount; ++i) grown[i] = nullptr;
    table = grown;
    count = newCount;
    return true;
}

}  // namespace

RoomWindowRect g_RoomWindowRect;
int32_t Room_TransitionKind = 0;

// ---- Instance lists ----

void CRoomInstanceList::Append(CInstance* instance) {
    instance->i_next = nullptr;
    instance->i_prev = m_pLast;
    // In an empty list there is no tail to link from, so the instance becomes the head as well as
    // the tail.
    if (m_pLast != nullptr) m_pLast->i_next = instance;
    else m_pFirst = instance;
    m_pLast = instance;
    ++m_Count;
}

void CRoomInstanceList::Prepend(CInstance* instance) {
    instance->i_prev = nullptr;
    instance->i_next = m_pFirst;
    if (m_pFirst != nullptr) m_pFirst->i_prev = instance;
    else m_pLast = instance;
    m_pFirst = instance;
    ++m_Count;
}

// The instance must be in this list. A missing neighbour is taken to mean that it is the head or
// the tail, so one that stands in no list would empty both ends and still lower the count.
void CRoomInstanceList::Unlink(CInstance* instance) {
    if (instance->i_prev != nullptr) instance->i_prev->i_next = instance->i_next;
    else m_pFirst = instance->i_next;
    if (instance->i_next != nullptr) instance->i_next->i_prev = instance->i_prev;
    else m_pLast = instance->i_prev;
    // Clearing the links means a loop that unlinks while walking has to read i_next beforehand.
    instance->i_next = instance->i_prev = nullptr;
    --m_Count;
}

bool CRoomInstanceList::Contains(const CInstance* instance) const {
    for (const CInstance* i = m_pFirst; i != nullptr; i = i->i_next)
        if (i == instance) return true;
    return false;
}

// ---- CRoom ----

CRoom::CRoom() = default;

CRoom::~CRoom() {
    Physics_DeleteWorld(m_pPhysicsWorld);
    Layer_FreeAll(this);
    MemoryManager::Free(m_name);
    MemoryManager::Free(m_caption);
    MemoryManager::Free(m_idsAwaitingCreate);
    MemoryManager::Free(m_instanceRecords);
}

// ---- Definitions ----

void Room_Init() {
    Room_Free();
    Room_ResetGUISettings();
}

bool Room_Prepare() { return true; }

// Works on empty tables too, which lets Room_Init call it first. Live rooms go before the
// definitions.
void Room_Free() {
    AssetNames_Changed();
    Room_FreeLive();
    ResizeTable(s_definitions, s_definitionCount, 0);
    // Retired definitions are in no table any more, so this is the one place that deletes them.
    // The list is cleared afterwards, or the next call would delete them again.
    for (CRoom* room : s_retired) {
        room->Free();
        delete room;
    }
    s_retired.clear();
    MemoryManager::Free(s_order);
    s_order = nullptr;
    s_orderCount = 0;
}

void Room_Shutdown() {
    Room_Free();
    Run_DrawnFrameCount = 0;
}

bool Room_SetDefinitionCount(int32_t count) {
    const bool resized = ResizeTable(s_definitions, s_definitionCount, count);
    AssetNames_Changed();
    return resized;
}

// The slot takes ownership of the room and deletes its predecessor at once. For an index out of
// range nothing is stored and the room stays with the caller.
void Room_SetDefinition(int32_t index, CRoom* room) {
    if (index < 0 || index >= s_definitionCount) return;
    AssetNames_Changed();
    if (s_definitions[index] != nullptr) {
        s_definitions[index]->Free();
        delete s_definitions[index];
    }
    s_definitions[index] = room;
}

// Unlike Room_SetDefinition, pointers to the replaced room stay valid until Room_Free.
void Room_ReplaceDefinition(int32_t index, CRoom* room) {
    if (index < 0 || index >= s_definitionCount) return;
    AssetNames_Changed();
    if (s_definitions[index] != nullptr) s_retired.push_back(s_definitions[index]);
    s_definitions[index] = room;
}

int32_t Room_Count() { return s_definitionCount; }

bool Room_Exists(int32_t index) { return index >= 0 && index < s_definitionCount && s_definitions[index] != nullptr; }

CRoom* Room_GetDefinition(int32_t index) { return Room_Exists(index) ? s_definitions[index] : nullptr; }

// Never returns null. A real name belongs to its room and lasts only as long as that definition.
const char* Room_GetName(int32_t index) {
    if (!Room_Exists(index) || s_definitions[index]->m_name == nullptr) return "<undefined>";
    return s_definitions[index]->m_name;
}

// The comparison is case-sensitive, and among equal names the lowest index wins.
int32_t Room_Find(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_definitionCount; ++i)
        if (s_definitions[i] != nullptr && s_definitions[i]->m_name != nullptr &&
            std::strcmp(s_definitions[i]->m_name, name) == 0)
            return i;
    return -1;
}

// Compares pointers, not names, so a retired definition gives -1.
int32_t Room_IndexOfDefinition(const CRoom* room) {
    if (room == nullptr) return -1;
    for (int32_t i = 0; i < s_definitionCount; ++i)
        if (s_definitions[i] == room) return i;
    return -1;
}

// Differs from Room_Count when slots are empty: 4 slots with one null give 3 here and 4 there.
int32_t Room_CountDefined() {
    int32_t count = 0;
    for (int32_t i = 0; i < s_definitionCount; ++i)
        if (s_definitions[i] != nullptr) ++count;
    return count;
}

// Appends in ascending order without clearing what the vector already holds.
void Room_CollectIndices(std::vector<int32_t>& indices) {
    for (int32_t i = 0; i < s_definitionCount; ++i)
        if (s_definitions[i] != nullptr) indices.push_back(i);
}

int32_t Room_GetLastInstanceId() { return s_lastInstanceId; }
void Room_SetLastInstanceId(int32_t id) { s_lastInstanceId = id; }

// ---- Room order ----

// The count's place in the header moved as the header grew.
static uint32_t RoomOrderOffset(int formatVersion) {
    if (formatVersion <= 7) return 44;
    if (formatVersion <= 9) return 100;
    switch (formatVersion) {
    case 10: return 104;
    case 11: return 112;
    case 12: return 120;
    case 13: return 124;
    default: return 128;
    }
}

void RoomOrder_Load(const uint8_t* header, int formatVersion) {
    // The old order is dropped first, so each early return below leaves an empty order and
    // Room_First gives -1.
    MemoryManager::Free(s_order);
    s_order = nullptr;
    s_orderCount = 0;
    if (header == nullptr) return;
    // The header reader checked only the newest layout, so the order is
    // bounded here by the end of the image.
    const uint8_t* countAt = header + RoomOrderOffset(formatVersion);
    ByteRange image = GameImage_Range();
    uint64_t available = 0;
    // The number of whole 4-byte entries between the count and the end of the image: 42 bytes
    // leave room for 10. A count of 11 is then refused as a whole, not shortened.
    if (image.begin != nullptr && countAt >= image.begin && countAt + 4 <= image.end)
        available = static_cast<uint64_t>(image.end - (countAt + 4)) / 4;
    else if (image.begin != nullptr) return;
    int32_t count = ReadI32LE(countAt);
    if (count <= 0) return;
    if (image.begin != nullptr && static_cast<uint64_t>(count) > available) return;
    s_order = static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t) * count, __FILE__, __LINE__, false));
    if (s_order == nullptr) return;
    for (int32_t i = 0; i < count; ++i) s_order[i] = ReadI32LE(countAt + 4 + 4 * i);
    // Set last, so that a failed allocation leaves the count at 0 and the null table is not read.
    s_orderCount = count;
}

int32_t Room_First() { return s_orderCount > 0 ? s_order[0] : -1; }
int32_t Room_Last() { return s_orderCount > 0 ? s_order[s_orderCount - 1] : -1; }

int32_t Room_Previous(int32_t room) {
    if (s_orderCount < 2) return -1;
    // Starts at 1 because the entry before the match is returned. The first match from slot 1 on
    // wins: in 3, 7, 3, 9 the room before 3 is 7.
    for (int32_t i = 1; i < s_orderCount; ++i)
        if (s_order[i] == room) return s_order[i - 1];
    return s_order[s_orderCount - 2];
}

int32_t Room_Next(int32_t room) {
    if (s_orderCount < 2) return -1;
    // Searches from the back, leaving out the last slot, which has no successor. In 3, 7, 3, 9 the
    // room after 3 is therefore 9, not 7.
    for (int32_t i = s_orderCount - 2; i >= 0; --i)
        if (s_order[i] == room) return s_order[i + 1];
    return s_order[1];
}

// ---- Live rooms ----

CRoom* Room_GetLive(int32_t index) { return index >= 0 && index < s_liveCount ? s_live[index] : nullptr; }

// Only stores the pointer: unlike Room_SetDefinition, it does not delete a room already in the
// slot.
void Room_SetLive(int32_t index, CRoom* room) {
    if (index < 0) return;
    // Grows just far enough: index 5 in a table of 2 makes 6 slots, with 2 to 4 null. If that
    // fails, the room is not stored and the caller is not told.
    if (index >= s_liveCount && !ResizeTable(s_live, s_liveCount, index + 1)) return;
    s_live[index] = room;
}

int32_t Room_LiveCount() { return s_liveCount; }

// Shrinking deletes the live rooms beyond the new count, not just their slots.
void Room_ResizeLive(int32_t count) { ResizeTable(s_live, s_liveCount, count); }

void Room_FreeLive() { ResizeTable(s_live, s_liveCount, 0); }
