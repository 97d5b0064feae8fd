#pragma once
// The handle tables of the six container kinds, the ds mutex, destruction of
// nested lists and maps, and the functions native code uses to build and
// reach maps, lists, queues and grids by index (async results among them).
//
// A script handle is a ref value whose index names a table slot. Destroying
// a container empties its slot; a table's count never shrinks, so indices
// are reused lowest first. The map and list tables are guarded by the ds
// mutex (native code and the collector reach them); the others are used on
// the main thread only.
#include <cstdarg>
#include <cstdint>

#include "Files/Support/Support_DSGrid.h"
#include "Files/Support/Support_DSList.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSPriority.h"
#include "Files/Support/Support_DSQueue.h"
#include "Files/Support/Support_DSStack.h"

// Resizes a table's slot array to entries pointers; null when it failed.
void* DS_ReAllocTable(void* items, int32_t entries);

template <typename T>
struct DsTable {
    int32_t capacity = 0;
    T** items = nullptr;
    int32_t count = 0;  // slots in use, emptied ones included

    // The lowest empty slot below count, else slot count (the array growing
    // by 16 when full); -1 when the memory is not there. The slot stays null
    // until the caller stores the container.
    int32_t AllocIndex();
    T* Get(int32_t index) const { return index >= 0 && index < count ? items[index] : nullptr; }
    // Slot array as the handle getters take it.
    void* const* Slots() const { return reinterpret_cast<void* const*>(items); }
    // Non-null slots; highest receives the highest live index (-1 when none).
    int32_t CountLive(int32_t* highest) const;
};

extern DsTable<CDS_Stack> g_DsStacks;
extern DsTable<CDS_Queue> g_DsQueues;
extern DsTable<CDS_List> g_DsLists;
extern DsTable<CDS_Map> g_DsMaps;
extern DsTable<CDS_Priority> g_DsPriorities;
extern DsTable<CDS_Grid> g_DsGrids;

// The map index of the async event being delivered, -1 when none.
extern int32_t g_DsAsyncLoadIndex;

void DS_Lock();
void DS_Unlock();
class DsLockScope {
public:
    DsLockScope() { DS_Lock(); }
    ~DsLockScope() { DS_Unlock(); }
    DsLockScope(const DsLockScope&) = delete;
    DsLockScope& operator=(const DsLockScope&) = delete;
};

int32_t DS_MapAllocIndex();
// Reserves a list index (the caller holds the ds mutex when it must).
int32_t DS_ListAllocIndex();
// Null for an index outside the map table or an empty slot.
CDS_Map* DS_GetMap(int32_t index);
// As DS_GetMap for lists, but a bad index is the runtime error
// "Data structure with index does not exist.".
CDS_List* DS_GetList(int32_t index);

// Destroys the list or map a marked value names (bit 31 a map, else bit 30
// a list); nothing for a free or out-of-range index or for a container
// whose clearing is already under way further up the chain.
void DS_DestroyMarked(const RValue* value);
// Destroys the container of that slot and empties the slot (nothing for an
// empty slot or one already being destroyed).
void DS_DestroyMapAt(int32_t index);
void DS_DestroyListAt(int32_t index);

// A new map (256 buckets) of count triples (key text, number, text or null):
// the value is the text when given, else the number; a repeated key keeps its
// first value. Returns the map's index.
int32_t DS_CreateMapWithPairs(int32_t count, ...);
int32_t DS_CreateMapWithPairsV(int32_t count, va_list args);
bool DS_MapAddRealByIndex(int32_t index, const char* key, double value);
bool DS_MapAddStringByIndex(int32_t index, const char* key, const char* value);
bool DS_MapAddBoolByIndex(int32_t index, const char* key, uint8_t value);
bool DS_MapAddObjectByIndex(int32_t index, const char* key, ZZObjectBase* value);
void DS_MapDestroy(int32_t index);
void DS_ListDestroy(int32_t index);

// A new width x height grid's handle in result; a negative size is the
// runtime error "ds_grid_create :: invalid ds_grid size (%d, %d)" and gives
// the handle of index -1.
void DS_GridCreate(RValue* result, int32_t width, int32_t height);

int32_t DS_QueueCreate();
// count pairs of (number, text or null): the text when given, else the number.
void DS_QueueEnqueueReals(int32_t index, int32_t count, ...);
// count pairs of (number, pointer or null): a pointer value when given.
void DS_QueueEnqueuePointers(int32_t index, int32_t count, ...);
void DS_QueueDequeue(int32_t index, RValue* out);
int32_t DS_QueueSize(int32_t index);
void DS_QueueClear(int32_t index);

// Live counts for the debugger's resource report.
int32_t DS_StackCountLive(int32_t* highest, int32_t* count);
int32_t DS_QueueCountLive(int32_t* highest, int32_t* count);
int32_t DS_ListCountLive(int32_t* highest, int32_t* count);
int32_t DS_MapCountLive(int32_t* highest, int32_t* count);
int32_t DS_PriorityCountLive(int32_t* highest, int32_t* count);
int32_t DS_GridCountLive(int32_t* highest, int32_t* count);

// Frees every container (shutdown).
void DS_FreeAll();

template <typename T>
int32_t DsTable<T>::AllocIndex() {
    for (int32_t i = 0; i < count; ++i)
        if (!items[i]) return i;
    if (count >= capacity) {
        void* grown = DS_ReAllocTable(items, count + 16);
        if (!grown) return -1;
        items = static_cast<T**>(grown);
        for (int32_t i = capacity; i < count + 16; ++i) items[i] = nullptr;
        capacity = count + 16;
    }
    return count++;
}

template <typename T>
int32_t DsTable<T>::CountLive(int32_t* highest) const {
    int32_t live = 0;
    int32_t top = -1;
    for (int32_t i = 0; i < count; ++i)
        if (items[i]) {
            ++live;
            top = i;
        }
    if (highest) *highest = top;
    return live;
}
