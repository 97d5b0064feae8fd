// Members by slot id, the prototype chain, "Property" members, pools, weak
// references, the deferred release of the collector's thread and the write
// barrier.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/DeferredFreeList.h"
#include "Platform/MemoryManager.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/PropertyObject.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Instance/CWeakRef.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ObjectPools.h"
#include "Files/Instance/RValueCell.h"
#include "ValuesTestSupport.h"
#include "tests/support/CaptureConsole.h"

namespace {
// Drives the object base through its own calls and judges the outcome by what is left behind:
// cells, reference counts, pool heads and remembered sets. Many tests share one string among
// several holders, so its count tells who still has it. The release tests hand objects to a
// DeferredFreeList, flush it, and splice the thread chains before they look at a pool head. Pools,
// generations and slot ids are shared by the whole process, so tests release what they allocate,
// and those that work with pools or remembered sets clean these up before they end.
ZZObjectBase* NewStruct() { return ZZObjectBase::Alloc(4, KIND_UNSET, OBJKIND_STRUCT, false); }

// The native callbacks have no parameter for a test's own data, so what they were given is left in
// globals.
int g_getterCalls = 0;
int64_t g_getterIndex = 0;
// The index arrives as an integer in args[0]. The fixed result 40 lets a test tell the getter's
// value from the "Property" object held in the cell.
void CountingGetter(CInstance*, CInstance*, RValue* result, int, RValue** args) {
    ++g_getterCalls;
    g_getterIndex = args[0]->v64;
    RValue_InitReal(result, 40);
}
RValue g_lastSet;
int64_t g_lastSetIndex = 0;
// Takes the value in args[0] and the index in args[1], one place later than the getter has it. The
// value is kept by plain assignment with no call that counts a reference, which is enough for the
// number the test passes.
void RecordingSetter(CInstance*, CInstance*, RValue*, int, RValue** args) {
    g_lastSet = *args[0];
    g_lastSetIndex = args[1]->v64;
}
}  // namespace

TEST(MemberMap, FindsEveryKeyThroughGrowthAndRemoval) {
    ObjectMemberMap map(8);
    // The map stores only the addresses of these cells; their contents play no part in the test.
    RValue cells[200];
    for (int32_t id = 0; id < 200; ++id) map.Insert(100000 + id * 7, &cells[id]);
    EXPECT_EQ(map.Count(), 200u);
    EXPECT_GE(map.Capacity(), 256u);
    // Removes the 100 keys with an even id. The lookups that follow must still reach the odd ones,
    // so a removal may not cut off entries that were placed after the removed one.
    for (int32_t id = 0; id < 200; id += 2) EXPECT_EQ(map.Remove(100000 + id * 7), &cells[id]);
    for (int32_t id = 0; id < 200; ++id)
        EXPECT_EQ(map.Find(100000 + id * 7), id % 2 ? &cells[id] : nullptr) << id;
    // Removing a key that was never inserted gives null and leaves the count alone.
    EXPECT_EQ(map.Remove(5), nullptr);
    // Key 100007 is id 1, which is odd and therefore still present. Its cell changes from cells[1]
    // to cells[0] and the count stays at 100, where a second entry would make it 101.
    map.Insert(100007, &cells[0]);  // replacing keeps the count
    EXPECT_EQ(map.Find(100007), &cells[0]);
    EXPECT_EQ(map.Count(), 100u);
}

TEST(MemberMap, EightEntriesHoldFiveBeforeGrowing) {
    ObjectMemberMap map(8);
    RValue cell;
    for (int32_t id = 0; id < 5; ++id) map.Insert(id, &cell);
    EXPECT_EQ(map.Capacity(), 8u);
    // The sixth distinct key is the one that doubles the capacity from 8 to 16; the fifth still
    // fitted.
    map.Insert(5, &cell);
    EXPECT_EQ(map.Capacity(), 16u);
}

TEST(ObjectMembers, LookupBySlotIdAndThePrototypeChain) {
    ZZObjectBase* proto = NewStruct();
    ZZObjectBase* object = NewStruct();
    object->prototype = proto;
    int32_t id = Variable_FindOrAddSlotId("inheritedMember");
    proto->AddRealAt(id, 3.0);

    // The object has no such member, so the lookup goes on to the prototype and returns that cell
    // itself, not a copy. Writing 9 through it therefore changes the prototype, and the object
    // still has no slot of its own.
    RValue* cell = object->GetVarRef(id);
    EXPECT_EQ(cell, ZZObjectBase::FindOwnSlot(proto, id));  // the prototype's own cell
    RValue_InitReal(cell, 9.0);
    EXPECT_EQ(ZZObjectBase::FindOwnSlot(proto, id)->real, 9.0);
    EXPECT_EQ(ZZObjectBase::FindOwnSlot(object, id), nullptr);

    // With no own member under this id, a new unset cell is made on the object, which from then on
    // has its own cell beside the prototype's.
    RValue* own = object->GetOwnVarRef(id);  // never looks at the chain
    EXPECT_NE(own, cell);
    EXPECT_EQ(own->kind, static_cast<uint32_t>(KIND_UNSET));
    // An id found neither on the object nor on its prototype gets a new cell on the object, so the
    // returned reference can be written to at once.
    RValue* fresh = object->GetVarRef(id + 500);
    EXPECT_EQ(fresh, ZZObjectBase::FindOwnSlot(object, id + 500));
    ZZObjectBase::Release(object);
    ZZObjectBase::Release(proto);
}

TEST(ObjectMembers, HasMemberIgnoresSlotsAndUnsetCells) {
    // The last argument asks for a slot array. This object has one but no named member, and
    // HasMember must answer false for it as well.
    ZZObjectBase* withSlots = ZZObjectBase::Alloc(4, KIND_UNDEFINED, OBJKIND_STRUCT, true);
    int32_t id = Variable_FindOrAddSlotId("slotOnly");
    ZZObjectBase* plain = NewStruct();
    EXPECT_FALSE(plain->HasMember("slotOnly"));  // no map yet
    // Asking for the reference creates the cell, so a cell being present is not enough for
    // HasMember: its kind must be something other than unset.
    plain->GetOwnVarRef(id);                       // an unset cell
    EXPECT_FALSE(plain->HasMember("slotOnly"));
    plain->AddInt("slotOnly", 1);
    EXPECT_TRUE(plain->HasMember("slotOnly"));
    EXPECT_FALSE(plain->HasMember("neverNamedAnywhere"));
    ZZObjectBase::Release(plain);
    EXPECT_FALSE(withSlots->HasMember("slotOnly"));
    ZZObjectBase::Release(withSlots);
}

TEST(ObjectMembers, DefinitionsSetAttributesAndRespectExtensibility) {
    ZZObjectBase* object = NewStruct();
    // The third argument is stored unchanged as the flags of the member's cell, here 5.
    object->AddString("name", "first", 5);
    RValue* cell = object->FindMember("name");
    ASSERT_NE(cell, nullptr);
    EXPECT_STREQ(SharedString_Text(cell->str), "first");
    EXPECT_EQ(cell->flags, 5u);
    // Without this flag the next AddString has no effect, even though "name" already exists: the
    // old text stays. The flag is put back because the members added below need it.
    object->flags &= ~OBJFLAG_EXTENSIBLE;
    object->AddString("name", "second");
    EXPECT_STREQ(SharedString_Text(object->FindMember("name")->str), "first");
    object->flags |= OBJFLAG_EXTENSIBLE;

    RValue s = Str("shared");
    // The member shares the string record instead of copying its text: one reference for s and one
    // for the member make 2.
    object->AddValue("copy", &s, 6);
    EXPECT_EQ(SharedString_RefCount(s.str), 2);
    EXPECT_EQ(object->FindMember("copy")->flags, 6u);
    // Adding under an existing name overwrites the cell, and its old value has to be released
    // first. The count drops from 2 to 1.
    object->AddNull("copy");  // releases the string it held
    EXPECT_EQ(SharedString_RefCount(s.str), 1);
    object->AddBool("b", true);
    object->AddInt64("i", -3);
    object->AddPointer("p", object);
    EXPECT_EQ(object->FindMember("b")->kind, static_cast<uint32_t>(KIND_BOOL));
    EXPECT_EQ(object->FindMember("i")->v64, -3);
    EXPECT_EQ(object->FindMember("p")->ptr, object);
    ZZObjectBase::Release(object);
    RValue_Free(&s);
}

TEST(ObjectMembers, CopyMembersSharesReferences) {
    ZZObjectBase* source = NewStruct();
    ZZObjectBase* destination = NewStruct();
    RValue s = Str("text");
    source->AddValue("s", &s);
    source->AddReal("n", 2);
    destination->AddValue("old", &s);
    ZZObjectBase::CopyMembers(destination, source);
    // The count was 3 before the copy as well: the copied "s" adds one and the released "old"
    // takes one away. Were "old" kept, it would be 4.
    EXPECT_EQ(SharedString_RefCount(s.str), 3);  // s, source, destination (the old member was released)
    EXPECT_EQ(destination->FindMember("old"), nullptr);
    EXPECT_EQ(destination->FindMember("n")->real, 2.0);
    ZZObjectBase::Release(source);
    ZZObjectBase::Release(destination);
    EXPECT_EQ(SharedString_RefCount(s.str), 1);
    RValue_Free(&s);
}

TEST(PropertyMembers, ReadsAndWritesGoThroughGetterAndSetter) {
    ErrorCapture errors;
    ZZObjectBase* object = NewStruct();
    ZZObjectBase::AddNativeProperty(object, "prop", false, CountingGetter, RecordingSetter, 0);
    // Only looks the id up, as adding the property has already given the name one.
    int32_t id = Variable_FindSlotId("prop");
    g_getterCalls = 0;
    // GetVarRef runs the getter when the cell holds a "Property" and returns a reference to the
    // result. No array index is involved, so the getter is passed NO_INDEX.
    RValue* read = object->GetVarRef(id);
    EXPECT_EQ(g_getterCalls, 1);
    EXPECT_EQ(g_getterIndex, NO_INDEX);
    EXPECT_EQ(read->real, 40.0);  // the getter's result, not the "Property"

    // FindOwnSlot returns the raw cell without running the getter, which is how the "Property"
    // itself can be reached.
    RValue* cell = ZZObjectBase::FindOwnSlot(object, id);
    ASSERT_TRUE(RValue_HoldsProperty(cell));
    RValue v = Real(12);
    // The cell holds a property, so the assignment becomes a call of the setter with the value 12
    // and index 3. Overwriting the cell instead would lose the property.
    RValue_AssignOrSetProperty(cell, &v, nullptr, 3);
    EXPECT_EQ(g_lastSet.real, 12.0);
    EXPECT_EQ(g_lastSetIndex, 3);
    EXPECT_TRUE(RValue_HoldsProperty(cell));  // the setter ran, the cell kept its property

    RValue unbound;  // shared properties take the running self
    // Created with no object and no getter. The read below fails for lack of a getter although it
    // is given a self; the write has a setter but neither a bound object nor a self to run it on.
    Property_CreateValue(&unbound, nullptr, nullptr, RecordingSetter);
    RValue out = Undefined();
    RValue_ReadOrGetProperty(&out, &unbound, AsInstance(object), NO_INDEX);
    EXPECT_EQ(errors.Take(), "Unable to get property");
    RValue_AssignOrSetProperty(&unbound, &v, nullptr, NO_INDEX);
    EXPECT_EQ(errors.Take(), "Dynamically bound property called with NULL self");
    RValue noSetter;
    // Bound to an object, so the missing self does no harm here; it is the absent setter that is
    // reported.
    Property_CreateValue(&noSetter, object, CountingGetter, nullptr);
    RValue_AssignOrSetProperty(&noSetter, &v, nullptr, NO_INDEX);
    EXPECT_EQ(errors.Take(), "Unable to set property");
    // These two properties were never stored in a member, so the test releases them itself.
    ZZObjectBase::Release(unbound.obj);
    ZZObjectBase::Release(noSetter.obj);
    ZZObjectBase::Release(object);
}

TEST(ObjectPools, ReleasedStructsAreReusedClean) {
    ZZObjectBase* proto = NewStruct();
    ZZObjectBase* object = NewStruct();
    object->AddString("m", "x");
    object->className = "Thing";
    object->prototype = proto;
    // Grey is a mark left by the collector; the reused object must start with the extensible flag
    // alone.
    object->flags = OBJFLAG_EXTENSIBLE | OBJFLAG_GREY;
    // Hooks of a special object (an arguments object, an error) must not
    // follow the cell into its next life as a plain struct.
    object->getOwnProperty = JS_Object_GetOwnProperty;
    object->deleteProperty = JS_Object_Delete;
    object->defineOwnProperty = JS_Object_DefineOwnProperty;
    // Read before the release, which sets gcSlot to -1; the old number is needed to check that the
    // collector's table no longer lists the object.
    int32_t oldSlot = object->gcSlot;
    ZZObjectBase::Release(object);
    // A released struct goes to the head of its kind's pool. Its memory is kept, so its fields can
    // still be read here.
    EXPECT_EQ(ObjectPools_Head(OBJKIND_STRUCT), object);
    EXPECT_EQ(object->gcSlot, -1);
    EXPECT_EQ(GC_ObjectAt(oldSlot), nullptr);

    ZZObjectBase* reused = NewStruct();
    // Allocation takes the pool's head, so the same address comes back, now with a new collector
    // slot and with every field set above cleared.
    EXPECT_EQ(reused, object);
    EXPECT_EQ(reused->flags, OBJFLAG_EXTENSIBLE);
    EXPECT_EQ(reused->prototype, nullptr);
    EXPECT_EQ(reused->className, nullptr);
    EXPECT_EQ(reused->members, nullptr);
    EXPECT_EQ(reused->getOwnProperty, nullptr);
    EXPECT_EQ(reused->deleteProperty, nullptr);
    EXPECT_EQ(reused->defineOwnProperty, nullptr);
    EXPECT_GE(reused->gcSlot, 0);
    EXPECT_EQ(GC_ObjectAt(reused->gcSlot), reused);
    ZZObjectBase::Release(reused);
    ZZObjectBase::Release(proto);
    // Empties the pools; pointers to pooled objects must not be used after this.
    ZZObjectBase::PurgeFreeLists();
    EXPECT_EQ(ObjectPools_Head(OBJKIND_STRUCT), nullptr);
}

TEST(ObjectPools, PooledSlotArraysAreResizedAndRetyped) {
    ZZObjectBase* small = ZZObjectBase::Alloc(2, KIND_UNDEFINED, OBJKIND_ACCESSOR, true);
    ZZObjectBase::Release(small);
    // The pool is chosen by object kind, not by slot count, so the object with 2 slots is handed
    // out for a request of 6 and its array has to grow.
    ZZObjectBase* bigger = ZZObjectBase::Alloc(6, KIND_UNSET, OBJKIND_ACCESSOR, true);
    EXPECT_EQ(bigger, small);
    ASSERT_NE(bigger->slots, nullptr);
    EXPECT_EQ(bigger->slotCount, 6u);
    // All six slots must have the kind asked for now, including the first two, which were
    // undefined in the object's earlier life.
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(bigger->slots[i].kind, static_cast<uint32_t>(KIND_UNSET));
    ZZObjectBase::Release(bigger);
    ZZObjectBase::PurgeFreeLists();
}

TEST(WeakRefs, RegisteredTwiceClearedBoth) {
    ZZObjectBase* target = NewStruct();
    auto* weak = new CWeakRef();
    weak->SetTarget(target);
    ZZObjectBase::AddWeakRef(target, weak);
    // Registrations are not merged: the same weak reference is listed twice and counts as 2.
    ZZObjectBase::AddWeakRef(target, weak);
    EXPECT_EQ(target->weakRefCount, 2u);
    // The target's own address serves as a reference that is not in the list, so the count must
    // stay at 2.
    ZZObjectBase::RemoveWeakRef(target, reinterpret_cast<CWeakRef*>(target));  // absent: nothing
    EXPECT_EQ(target->weakRefCount, 2u);
    // Clearing goes through both entries, sets the weak reference's target to null and empties the
    // list.
    target->ClearWeakRefs();
    EXPECT_EQ(weak->target, nullptr);
    EXPECT_EQ(target->weakRefCount, 0u);
    ZZObjectBase::Release(target);
    ZZObjectBase::Release(weak);
    ZZObjectBase::PurgeFreeLists();
}

TEST(DeferredRelease, TheCollectorThreadLeavesStringsAndArraysToTheMainThread) {
    RValue s = Str("kept alive elsewhere");
    ZZObjectBase* withMembers = NewStruct();
    withMembers->AddValue("member", &s);  // queued for the main thread
    withMembers->AddReal("number", 1);    // released at once, its cell chained on the list
    ZZObjectBase* withSlots = ZZObjectBase::Alloc(2, KIND_UNDEFINED, OBJKIND_STRUCT, true);
    withSlots->AddValueAt(0, &s);  // the whole slot array is queued
    EXPECT_EQ(SharedString_RefCount(s.str), 3);

    DeferredFreeList list;
    // Called on the test's own thread, but along the path the collector's thread takes: references
    // are only queued, so the string's count stays at 3 until the flush.
    ZZObjectBase::ReleaseDeferred(withMembers, &list);
    ZZObjectBase::ReleaseDeferred(withSlots, &list);
    EXPECT_EQ(SharedString_RefCount(s.str), 3);  // no count changed on the collector's side
    EXPECT_EQ(list.valueCount, 1);
    EXPECT_EQ(list.slotArrayCount, 1);
    // Only the number's cell is on the chain so far. The string member's cell is still tied to its
    // queued value.
    EXPECT_EQ(list.cellCount, 1u);

    uint32_t freeBefore = RValueCell_FreeCount();
    list.Flush();
    // Objects released through the list reach the shared pools only with this call, so the pool
    // head is checked after it.
    ObjectPools_SpliceThreadChains();
    EXPECT_EQ(SharedString_RefCount(s.str), 1);
    // Two cells come back, one from "member" and one from "number"; the slot array has none.
    EXPECT_EQ(RValueCell_FreeCount(), freeBefore + 2);
    EXPECT_EQ(ObjectPools_Head(OBJKIND_STRUCT), withSlots);
    list.Destroy();
    ZZObjectBase::PurgeFreeLists();
    RValue_Free(&s);
}

// Taken back in parts: values first (last queued first), then whole slot
// arrays, the cells given back only with the last part.
TEST(DeferredRelease, ThePartsOfAFlushReleaseAtMostTheirLimit) {
    RValue s = Str("counted");
    DeferredFreeList list;
    for (int i = 0; i < 3; ++i) {
        ZZObjectBase* withMember = NewStruct();
        withMember->AddValue("member", &s);
        ZZObjectBase::ReleaseDeferred(withMember, &list);
    }
    ZZObjectBase* withSlots = ZZObjectBase::Alloc(4, KIND_UNDEFINED, OBJKIND_STRUCT, true);
    for (int32_t slot = 0; slot < 4; ++slot) withSlots->AddValueAt(slot, &s);
    ZZObjectBase::ReleaseDeferred(withSlots, &list);
    // One reference for s, three for the members and four for the slots.
    ASSERT_EQ(SharedString_RefCount(s.str), 8);
    const uint32_t freeBefore = RValueCell_FreeCount();

    // Releases two of the three queued values, 8 to 6, and returns false because work remains.
    EXPECT_FALSE(list.FlushPart(2));
    EXPECT_EQ(SharedString_RefCount(s.str), 6);
    EXPECT_EQ(RValueCell_FreeCount(), freeBefore) << "cells go back with the last part";
    // The last queued value goes, 6 to 5. The slot array is still waiting, so the flush is not
    // finished.
    EXPECT_FALSE(list.FlushPart(1));
    EXPECT_EQ(SharedString_RefCount(s.str), 5);
    // The limit of 1 does not split an array: its four strings go together, 5 to 1. Nothing is
    // left after that, so the three member cells are given back and the result is true.
    EXPECT_TRUE(list.FlushPart(1)) << "a slot array is released whole";
    EXPECT_EQ(SharedString_RefCount(s.str), 1);
    EXPECT_EQ(RValueCell_FreeCount(), freeBefore + 3);
    // A list with nothing left reports that it is finished.
    EXPECT_TRUE(list.FlushPart(1));
    ObjectPools_SpliceThreadChains();
    list.Destroy();
    ZZObjectBase::PurgeFreeLists();
    RValue_Free(&s);
}

// A list whose record array cannot grow (here: its next size is past what
// it can count) keeps each value it cannot queue, a member's or an array
// element's, and the main thread releases it with the others and says so:
// dropped, the string would stay allocated for good.
TEST(DeferredRelease, AValueThatFindsNoRoomInTheListIsReleasedAndReported) {
    RValue s = Str("kept alive elsewhere");
    RValue a = Undefined();
    Array_SetElement(&a, &s, nullptr, 0);
    ZZObjectBase* withMember = NewStruct();
    withMember->AddValue("member", &s);
    ASSERT_EQ(SharedString_RefCount(s.str), 3);

    DeferredFreeList list;
    constexpr int32_t kFull = 1 << 30;
    // Count equal to capacity makes the next entry ask for a larger array, and doubling 1 << 30
    // does not fit in an int32_t. No records are really allocated behind these numbers.
    list.valueCount = list.valueCapacity = kFull;
    ZZObjectBase::ReleaseDeferred(withMember, &list);
    a.arr->thing->FreeDeferred(&list);
    EXPECT_EQ(list.valueCount, kFull);
    EXPECT_EQ(SharedString_RefCount(s.str), 3) << "no count changed on the collector's side";
    // Has to happen before the flush, which would otherwise go through records that do not exist.
    list.valueCount = list.valueCapacity = 0;

    std::string printed;
    RunnerConsoleCapture console(&printed);
    const uint32_t freeBefore = RValueCell_FreeCount();
    list.Flush();
    console.Restore();
    ObjectPools_SpliceThreadChains();
    EXPECT_EQ(SharedString_RefCount(s.str), 1);
    // Only the member has a cell to give back; the array's element lies in the array's own
    // storage.
    EXPECT_EQ(RValueCell_FreeCount(), freeBefore + 1) << "the member's cell is given back";
    const std::string report = "Out of memory queueing the release of 2 strings and arrays: released apart\n";
    EXPECT_EQ(printed, report);
    list.Flush();
    EXPECT_EQ(printed, report) << "reported once";
    // The flush releases the elements but leaves the queued holder object, so the test deletes it
    // while the list still has its address.
    delete list.holders[0];
    list.Destroy();
    ZZObjectBase::PurgeFreeLists();
    RValue_Free(&s);
}

// A slot array that finds no room in the list has its strings queued one
// by one and is freed; once those cannot be queued either, they are kept in
// it, released by the main thread, and the array's storage is reported as
// kept. Dropped, the string would stay allocated for good, unreported.
TEST(DeferredRelease, ASlotArrayThatFindsNoRoomIsReleasedValueByValue) {
    RValue s = Str("kept alive elsewhere");
    for (const bool valuesFit : {true, false}) {
        SCOPED_TRACE(valuesFit ? "its values queued" : "its values kept in it");
        ZZObjectBase* object = ZZObjectBase::Alloc(3, KIND_UNDEFINED, OBJKIND_ACCESSOR, true);
        ASSERT_NE(object->slots, nullptr);
        // Slot 1 alone holds a string. The other two are undefined and need no release, so one
        // value is queued when the array is taken apart.
        RValue_CopyInto(&object->slots[1], &s);
        ASSERT_EQ(SharedString_RefCount(s.str), 2);
        // Kept aside because the object gives up its slot array on release, and the second pass
        // still has to free that storage.
        RValue* const slots = object->slots;

        DeferredFreeList list;
        constexpr int32_t kFull = 1 << 30;
        list.slotArrayCount = list.slotArrayCapacity = kFull;
        if (!valuesFit) list.valueCount = list.valueCapacity = kFull;
        ZZObjectBase::ReleaseDeferred(object, &list);
        EXPECT_EQ(list.slotArrayCount, kFull);
        // With room for values the string moves into the value queue. Without it the count stays
        // at its full mark and the string remains in the slot array.
        EXPECT_EQ(list.valueCount, valuesFit ? 1 : kFull);
        EXPECT_EQ(SharedString_RefCount(s.str), 2) << "no count changed on the collector's side";
        list.slotArrayCount = list.slotArrayCapacity = 0;
        if (!valuesFit) list.valueCount = list.valueCapacity = 0;

        std::string printed;
        RunnerConsoleCapture console(&printed);
        list.Flush();
        console.Restore();
        EXPECT_EQ(SharedString_RefCount(s.str), 1);
        EXPECT_EQ(printed, valuesFit ? ""
                                     : "Out of memory queueing 1 slot arrays or array holders: their storage is kept\n"
                                       "Out of memory queueing the release of 1 strings and arrays: released apart\n");
        // Only in the second pass: in the first one the storage was already freed when its values
        // had been queued, and a second free would corrupt the heap.
        if (!valuesFit) MemoryManager::Free(slots);  // the storage the list kept for good
        list.Destroy();
        ZZObjectBase::PurgeFreeLists();
    }
    RValue_Free(&s);
}

TEST(DeferredRelease, ArrayHoldersQueueTheirStringElements) {
    RValue a = Undefined();
    RValue s = Str("element");
    Array_SetElement(&a, &s, nullptr, 0);
    Array_SetElement(&a, &s, nullptr, 1);
    DeferredFreeList list;
    a.arr->thing->FreeDeferred(&list);
    // Both elements share one string record, yet each is a reference of its own and is queued
    // separately. The flush thus takes the count from 3 to 1.
    EXPECT_EQ(list.valueCount, 2);
    EXPECT_EQ(list.holderCount, 1);
    EXPECT_EQ(SharedString_RefCount(s.str), 3);
    list.Flush();
    EXPECT_EQ(SharedString_RefCount(s.str), 1);
    delete list.holders[0];
    list.Destroy();
    RValue_Free(&s);
}

TEST(WriteBarrier, OlderContainerRemembersTheYoungerValue) {
    // The current generation is given to objects as they are allocated, so it is set before each
    // NewStruct: the container gets 4 and the value 0.
    GC_SetCurrentGeneration(GC_LOAD_GENERATION);
    ZZObjectBase* old = NewStruct();
    GC_SetCurrentGeneration(0);
    ZZObjectBase* young = NewStruct();
    EXPECT_EQ(old->generation, 4);
    GCGeneration* g0 = GC_Generation(0);
    EXPECT_FALSE(g0->remembered->Contains(young));

    old->AddObject("child", young);
    EXPECT_TRUE(g0->remembered->Contains(young));
    EXPECT_TRUE(young->flags & OBJFLAG_REMEMBERED);
    // The young value is in the set of generation 0, and the old container in the sets of
    // generations 1 to 3.
    for (int g = 1; g < 4; ++g) EXPECT_TRUE(GC_Generation(g)->remembered->Contains(old)) << g;

    ZZObjectBase* other = NewStruct();
    young->AddObject("sibling", other);  // same generation: nothing remembered
    EXPECT_FALSE(g0->remembered->Contains(other));
    GC_WriteBarrier(nullptr, young);  // no container: nothing
    // The sets outlast this test, so both entries are taken out before the objects are released;
    // otherwise the sets would keep pointers to pooled objects.
    for (int g = 0; g < 4; ++g) {
        GC_Generation(g)->remembered->Remove(young);
        GC_Generation(g)->remembered->Remove(old);
    }
    ZZObjectBase::Release(old);
    ZZObjectBase::Release(young);
    ZZObjectBase::Release(other);
    ZZObjectBase::PurgeFreeLists();
}

// A code unit's shared locals object is a root of every collection and
// empty whenever one runs: what code stores into it is remembered nowhere.
TEST(WriteBarrier, SharedLocalsObjectRemembersNothing) {
    GC_SetCurrentGeneration(GC_LOAD_GENERATION);
    ZZObjectBase* locals = NewStruct();
    // The generations are the same as for an ordinary old container, so this flag alone must keep
    // the barrier from recording anything.
    locals->flags |= OBJFLAG_LOCALS_HOME;
    GC_SetCurrentGeneration(0);
    ZZObjectBase* young = NewStruct();

    locals->AddObject("p", young);
    for (int g = 0; g < 4; ++g) {
        EXPECT_FALSE(GC_Generation(g)->remembered->Contains(young)) << g;
        EXPECT_FALSE(GC_Generation(g)->remembered->Contains(locals)) << g;
    }
    EXPECT_FALSE(young->flags & OBJFLAG_REMEMBERED);
    ZZObjectBase::Release(locals);
    ZZObjectBase::Release(young);
    ZZObjectBase::PurgeFreeLists();
}

TEST(WriteBarrier, ValueCopiesUseTheTopTemporaryRootAsContainer) {
    GC_SetCurrentGeneration(GC_LOAD_GENERATION);
    ZZObjectBase* old = NewStruct();
    GC_SetCurrentGeneration(0);
    RValue a = Undefined();
    RValue one = Real(1);
    Array_SetElement(&a, &one, nullptr, 0);
    // The collector tracks an array through this holder object, so it is the holder and not the
    // array's record that is remembered.
    GCArrayThing* holder = a.arr->thing;
    old->AddValue("list", &a);  // pushes old as the container of the copy
    EXPECT_TRUE(GC_Generation(0)->remembered->Contains(holder));
    // The container pushed for the copy must be popped again, or later copies would be credited to
    // it.
    EXPECT_EQ(GCTempRoots_Top(), nullptr);
    for (int g = 0; g < 4; ++g) {
        GC_Generation(g)->remembered->Remove(holder);
        GC_Generation(g)->remembered->Remove(old);
    }
    ZZObjectBase::Release(old);
    // Releasing the object that listed the array does not release the holder, so it is released
    // separately.
    ZZObjectBase::Release(holder);
    ZZObjectBase::PurgeFreeLists();
}
