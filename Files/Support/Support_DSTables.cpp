/*
 * Hands out container indices, lets native code build, fill and drain containers by index, and
 * tears them all down at the end. AllocIndex only reserves a slot, which stays null until the
 * container is stored, so the two steps belong together. Some functions holding the ds mutex call
 * others that take it again, which relies on Mutex letting its owning thread lock more than once.
 */
#include "Files/Support/Support_DSTables.h"

#include "Files/Code/RValueConvert.h"
#include "Files/Base/ErrorHook.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

DsTable<CDS_Stack> g_DsStacks;
DsTable<CDS_Queue> g_DsQueues;
DsTable<CDS_List> g_DsLists;
DsTable<CDS_Map> g_DsMaps;
DsTable<CDS_Priority> g_DsPriorities;
DsTable<CDS_Grid> g_DsGrids;
int32_t g_DsAsyncLoadIndex = -1;

namespace {
Mutex* g_dsMutex = nullptr;

template <typename T>
void DeleteAll(DsTable<T>& table) {
    for (int32_t i = 0; i < table.count; ++i) {
        delete table.items[i];
        table.items[i] = nullptr;
    }
}
}  // namespace

void* DS_ReAllocTable(void* items, int32_t entries) {
    return MemoryManager::ReAlloc(items, sizeof(void*) * uint64_t(entries), __FILE__, __LINE__);
}

// Made on first use and never destroyed: native code and the collector may
// take it at any time, also during shutdown.
void DS_Lock() {
    if (!g_dsMutex) g_dsMutex = new Mutex("DsMutex");
    g_dsMutex->Lock();
}

void DS_Unlock() {
    if (g_dsMutex) g_dsMutex->Unlock();
}

int32_t DS_MapAllocIndex() {
    DsLockScope lock;
    return g_DsMaps.AllocIndex();
}

int32_t DS_ListAllocIndex() { return g_DsLists.AllocIndex(); }

CDS_Map* DS_GetMap(int32_t index) {
    DsLockScope lock;
    // Testing against capacity instead of count gives the same answer, since the slots from count
    // up to capacity are null.
    return index >= 0 && index < g_DsMaps.capacity ? g_DsMaps.items[index] : nullptr;
}

CDS_List* DS_GetList(int32_t index) {
    CDS_List* list = g_DsLists.Get(index);
    if (!list) ErrorHook_Report("Data structure with index does not exist.");
    return list;
}

void DS_DestroyMapAt(int32_t index) {
    DsLockScope lock;
    CDS_Map* map = g_DsMaps.Get(index);
    // The slot keeps its pointer until the destructor is done, so the index is not handed out
    // meanwhile. If map 5 holds list 3 and list 3 holds map 5, the inner call for map 5 returns
    // here and the outer one finishes the job.
    if (!map || map->clearing) return;
    delete map;
    g_DsMaps.items[index] = nullptr;
}

void DS_DestroyListAt(int32_t index) {
    DsLockScope lock;
    CDS_List* list = g_DsLists.Get(index);
    if (!list || list->clearing) return;
    delete list;
    g_DsLists.items[index] = nullptr;
}

void DS_DestroyMarked(const RValue* value) {
    // The conversion gets a copy without the mark bits, so it sees an ordinary number: a real 7
    // with bit 31 set gives index 7 and destroys map 7. With neither mark set, nothing is
    // destroyed.
    RValue plain = *value;
    plain.kind &= KIND_MASK;
    const int32_t index = RValue_ToInt32(&plain);
    if (value->kind & DS_MARK_MAP)
        DS_DestroyMapAt(index);
    else if (value->kind & DS_MARK_LIST)
        DS_DestroyListAt(index);
}

int32_t DS_CreateMapWithPairsV(int32_t count, va_list args) {
    auto* map = new CDS_Map();
    for (int32_t i = 0; i < count; ++i) {
        // All three arguments are read for each entry, so the number must be passed as a double
        // (1.0, not 1) and an absent text as a null pointer.
        const char* key = va_arg(args, const char*);
        const double number = va_arg(args, double);
        const char* text = va_arg(args, const char*);
        map->AddValue(key, text, number);
    }
    // The map is filled before the lock is taken, while it is still in no table. Reserving and
    // storing share one lock: another AllocIndex in between would return the same null slot.
    DsLockScope lock;
    const int32_t index = DS_MapAllocIndex();
    if (index < 0) {
        delete map;
        return -1;
    }
    g_DsMaps.items[index] = map;
    return index;
}

int32_t DS_CreateMapWithPairs(int32_t count, ...) {
    va_list args;
    va_start(args, count);
    const int32_t index = DS_CreateMapWithPairsV(count, args);
    va_end(args);
    return index;
}

namespace {
// fill writes the value and runs only once key and index have passed, so a refused call creates
// nothing to release. True means the map was found; the outcome of Add is not looked at.
template <typename Fill>
bool AddByIndex(int32_t index, const char* key, Fill fill) {
    DsLockScope lock;
    if (!key || index < 0 || index >= g_DsMaps.capacity || !g_DsMaps.items[index]) return false;
    RValue k;
    RValue v;
    DS_InitString(&k, key);
    fill(&v);
    g_DsMaps.items[index]->Add(&k, &v);
    RValue_Free(&k);
    RValue_Free(&v);
    return true;
}
}  // namespace

bool DS_MapAddRealByIndex(int32_t index, const char* key, double value) {
    return AddByIndex(index, key, [value](RValue* v) { RValue_InitReal(v, value); });
}

bool DS_MapAddStringByIndex(int32_t index, const char* key, const char* value) {
    return AddByIndex(index, key, [value](RValue* v) { DS_InitString(v, value); });
}

bool DS_MapAddBoolByIndex(int32_t index, const char* key, uint8_t value) {
    return AddByIndex(index, key, [value](RValue* v) { RValue_InitBool(v, value != 0); });
}

bool DS_MapAddObjectByIndex(int32_t index, const char* key, ZZObjectBase* value) {
    return AddByIndex(index, key, [value](RValue* v) {
        v->obj = value;
        v->flags = 0;
        v->kind = KIND_OBJECT;
    });
}

void DS_MapDestroy(int32_t index) { DS_DestroyMapAt(index); }
void DS_ListDestroy(int32_t index) { DS_DestroyListAt(index); }

int32_t DS_QueueCreate() {
    const int32_t index = g_DsQueues.AllocIndex();
    if (index >= 0) g_DsQueues.items[index] = new CDS_Queue();
    return index;
}

void DS_QueueEnqueueReals(int32_t index, int32_t count, ...) {
    CDS_Queue* queue = g_DsQueues.Get(index);
    if (!queue) return;
    va_list args;
    va_start(args, count);
    for (int32_t i = 0; i < count; ++i) {
        // Number and text are both read on each pass to keep the arguments in step: with count 2,
        // the list 1.0, null, 0.0, "a" enqueues 1 and then "a".
        const double number = va_arg(args, double);
        const char* text = va_arg(args, const char*);
        RValue v;
        if (text)
            DS_InitString(&v, text);
        else
            RValue_InitReal(&v, number);
        queue->Enqueue(&v);
        RValue_Free(&v);
    }
    va_end(args);
}

void DS_QueueEnqueuePointers(int32_t index, int32_t count, ...) {
    CDS_Queue* queue = g_DsQueues.Get(index);
    if (!queue) return;
    va_list args;
    va_start(args, count);
    for (int32_t i = 0; i < count; ++i) {
        const double number = va_arg(args, double);
        void* pointer = va_arg(args, void*);
        RValue v;
        if (pointer)
            RValue_InitPtr(&v, pointer);
        else
            RValue_InitReal(&v, number);
        queue->Enqueue(&v);
    }
    va_end(args);
}

void DS_QueueDequeue(int32_t index, RValue* out) {
    CDS_Queue* queue = g_DsQueues.Get(index);
    if (!queue || !out) return;
    // out must already hold a valid value, since its old content is released here, even when the
    // queue turns out to be empty.
    RValue_Free(out);
    if (RValue* entry = queue->Dequeue()) {
        *out = *entry;
        // The value was moved without a change to its reference count, so the slot must give up
        // its claim, or Clear would release it a second time.
        RValue_InitReal(entry, 0.0);
    }
}

int32_t DS_QueueSize(int32_t index) {
    CDS_Queue* queue = g_DsQueues.Get(index);
    return queue ? queue->Size() : 0;
}

void DS_QueueClear(int32_t index) {
    if (CDS_Queue* queue = g_DsQueues.Get(index)) queue->Clear();
}

// With slots 0 and 2 live and slot 1 emptied, count receives 3, highest receives 2 and the result
// is 2.
int32_t DS_StackCountLive(int32_t* highest, int32_t* count) {
    if (count) *count = g_DsStacks.count;
    return g_DsStacks.CountLive(highest);
}
int32_t DS_QueueCountLive(int32_t* highest, int32_t* count) {
    if (count) *count = g_DsQueues.count;
    return g_DsQueues.CountLive(highest);
}
int32_t DS_ListCountLive(int32_t* highest, int32_t* count) {
    DsLockScope lock;
    if (count) *count = g_DsLists.count;
    return g_DsLists.CountLive(highest);
}
int32_t DS_MapCountLive(int32_t* highest, int32_t* count) {
    DsLockScope lock;
    if (count) *count = g_DsMaps.count;
    return g_DsMaps.CountLive(highest);
}
int32_t DS_PriorityCountLive(int32_t* highest, int32_t* count) {
    if (count) *count = g_DsPriorities.count;
    return g_DsPriorities.CountLive(highest);
}
int32_t DS_GridCountLive(int32_t* highest, int32_t* count) {
    if (count) *count = g_DsGrids.count;
    return g_DsGrids.CountLive(highest);
}

void DS_FreeAll() {
    DsLockScope lock;
    // A map or list already destroyed as a nested one has left a null slot, which these loops pass
    // over.
    for (int32_t i = 0; i < g_DsMaps.count; ++i) DS_DestroyMapAt(i);
    for (int32_t i = 0; i < g_DsLists.count; ++i) DS_DestroyListAt(i);
    DeleteAll(g_DsStacks);
    DeleteAll(g_DsQueues);
    DeleteAll(g_DsGrids);
    DeleteAll(g_DsPriorities);
    g_DsAsyncLoadIndex = -1;
}
