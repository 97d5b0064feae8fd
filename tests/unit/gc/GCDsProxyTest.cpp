// The collector keeps the structs and arrays stored in data-structure
// containers alive for as long as the container is in its table, and lets
// them go once the container is cleared or destroyed.
#include <functional>

#include "GCTestSupport.h"
#include "Files/Code/RValueArray.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Support/Support_DSTables.h"
#include "tests/support/ValueMakers.h"

namespace {

// One container kind: stores a struct and an array (holding the caller's
// values, which stay the caller's) into a new container of its table, reads
// the two stored values back, and destroys the container as its destroy
// built-in does.
struct ContainerKind {
    const char* name;
    // Returns the slot of the container's own table. Only the matching read and destroy may use
    // that number, since each kind has a separate table.
    std::function<int32_t(const RValue* structValue, const RValue* arrayValue)> store;
    // Hands back pointers into the container's own storage, not copies, so they must not be used
    // once destroy has run on the same index.
    std::function<void(int32_t index, const RValue** structValue, const RValue** arrayValue)> read;
    std::function<void(int32_t index)> destroy;
};

// Takes over a container made with new: from here on the table slot is the way to reach it, and
// Delete or the kind's DS_Destroy call ends its life.
template <typename T>
int32_t Place(DsTable<T>& table, T* container) {
    const int32_t index = table.AllocIndex();
    table.items[index] = container;
    return index;
}

// Counterpart of Place. The slot is nulled after the delete so the table is not left pointing at
// freed memory when the next collection runs.
template <typename T>
void Delete(DsTable<T>& table, int32_t index) {
    delete table.items[index];
    table.items[index] = nullptr;
}

const ContainerKind KINDS[] = {
    {"list",
     [](const RValue* s, const RValue* a) {
         auto* list = new CDS_List();
         list->Add(s);
         list->Add(a);
         return Place(g_DsLists, list);
     },
     [](int32_t i, const RValue** s, const RValue** a) {
         *s = g_DsLists.items[i]->GetItem(0);
         *a = g_DsLists.items[i]->GetItem(1);
     },
     [](int32_t i) { DS_DestroyListAt(i); }},
    {"map (struct key, array value)",
     [](const RValue* s, const RValue* a) {
         // A single entry covers both halves of a map node: the struct is reachable only as a key,
         // the array only as a value.
         auto* map = new CDS_Map();
         map->Add(s, a);
         return Place(g_DsMaps, map);
     },
     [](int32_t i, const RValue** s, const RValue** a) {
         // With one entry stored, the first node found is the one that store added, so no key
         // lookup is needed.
         const DsMapNode* entry = g_DsMaps.items[i]->FindFirst();
         *s = &entry->key;
         *a = &entry->value;
     },
     [](int32_t i) { DS_DestroyMapAt(i); }},
    {"stack",
     [](const RValue* s, const RValue* a) {
         auto* stack = new CDS_Stack();
         stack->Push(s);
         stack->Push(a);
         return Place(g_DsStacks, stack);
     },
     [](int32_t i, const RValue** s, const RValue** a) {
         *s = &g_DsStacks.items[i]->items[0];
         *a = &g_DsStacks.items[i]->items[1];
     },
     [](int32_t i) { Delete(g_DsStacks, i); }},
    {"queue",
     [](const RValue* s, const RValue* a) {
         auto* queue = new CDS_Queue();
         queue->Enqueue(s);
         queue->Enqueue(a);
         return Place(g_DsQueues, queue);
     },
     [](int32_t i, const RValue** s, const RValue** a) {
         // The two values sit at the head and just after it, in the order they were enqueued.
         CDS_Queue* queue = g_DsQueues.items[i];
         *s = &queue->items[queue->head];
         *a = &queue->items[queue->head + 1];
     },
     [](int32_t i) { Delete(g_DsQueues, i); }},
    {"grid",
     [](const RValue* s, const RValue* a) {
         auto* grid = new CDS_Grid(2, 2);
         // Cells lie row by row, x + y * width: on this grid of width 2, (0, 1) is cell 0 + 1 * 2
         // = 2 and (1, 1) is cell 1 + 2 = 3, the indices read uses.
         grid->SetCell(0, 1, s);
         grid->SetCell(1, 1, a);
         return Place(g_DsGrids, grid);
     },
     [](int32_t i, const RValue** s, const RValue** a) {
         *s = &g_DsGrids.items[i]->cells[2];
         *a = &g_DsGrids.items[i]->cells[3];
     },
     [](int32_t i) { Delete(g_DsGrids, i); }},
    {"priority (struct value, array priority)",
     [](const RValue* s, const RValue* a) {
         auto* priority = new CDS_Priority();
         priority->Add(s, a);
         return Place(g_DsPriorities, priority);
     },
     [](int32_t i, const RValue** s, const RValue** a) {
         *s = &g_DsPriorities.items[i]->values[0];
         *a = &g_DsPriorities.items[i]->priorities[0];
     },
     [](int32_t i) { Delete(g_DsPriorities, i); }},
};
}  // namespace

// The struct tests a direct reference from the container, the element an indirect one through the
// array. Locals such as stored and structValue do not count as references, which is why both
// objects can still die at the end while these are in scope.
TEST_F(GCTest, ContainersInTheirTablesKeepTheOnlyReferenceUntilDestroyed) {
    for (const ContainerKind& kind : KINDS) {
        SCOPED_TRACE(kind.name);
        ZZObjectBase* stored = NewStruct();
        ZZObjectBase* element = NewStruct();
        CWeakRef* storedWatch = Watch(stored);
        CWeakRef* elementWatch = Watch(element);
        RValue arrayValue;
        NewArrayOf(&arrayValue, {element});
        const RValue structValue = Object(stored);
        const int32_t index = kind.store(&structValue, &arrayValue);
        RValue_Free(&arrayValue);  // the container now holds the only reference

        CollectFully(4);
        // Asserted rather than expected, because the reads below dereference both objects.
        ASSERT_TRUE(Alive(storedWatch));
        ASSERT_TRUE(Alive(elementWatch));
        const RValue* readStruct = nullptr;
        const RValue* readArray = nullptr;
        kind.read(index, &readStruct, &readArray);
        EXPECT_EQ(readStruct->kind, KIND_OBJECT);
        EXPECT_EQ(readStruct->obj, stored);
        ASSERT_EQ(readArray->kind, KIND_ARRAY);
        ASSERT_EQ(readArray->arr->Length(), 1);
        EXPECT_EQ(readArray->arr->ElementAt(0)->obj, element);

        kind.destroy(index);
        // The element goes in the same collection as the struct: the array that held it lost its
        // last owner with the container.
        CollectFully(4);
        EXPECT_FALSE(Alive(storedWatch));
        EXPECT_FALSE(Alive(elementWatch));
    }
}

// Here the containers are locals that never go through Place, and they outlive the last check, so
// it is Clear and not destruction that lets the structs go.
TEST_F(GCTest, ContainersKeepWhatTheyHoldUntilCleared) {
    CDS_List list;
    CDS_Map map;
    ZZObjectBase* inList = NewStruct();
    ZZObjectBase* asKey = NewStruct();
    CWeakRef* listed = Watch(inList);
    CWeakRef* keyed = Watch(asKey);
    const RValue listValue = Object(inList), keyValue = Object(asKey), one = [] {
        RValue v;
        RValue_InitReal(&v, 1);
        return v;
    }();
    list.Add(&listValue);
    map.Add(&keyValue, &one);

    CollectFully(4);
    EXPECT_TRUE(Alive(listed));
    EXPECT_TRUE(Alive(keyed));

    list.Clear();
    map.Clear();
    CollectFully(4);
    EXPECT_FALSE(Alive(listed));
    EXPECT_FALSE(Alive(keyed));
}
