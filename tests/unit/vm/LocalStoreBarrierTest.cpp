// A struct stored into a local or a member passes the write barrier without
// calling it when the barrier has nothing to record. Where it has
// something, the struct must still reach the collector: a container older
// than the struct remembers it (a code unit's shared locals object
// excepted, which is a root of every collection), and a collection that is
// marking when the store happens queues it. In every case the struct must
// outlive a collection during which that container holds its only
// reference.
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_LocalsHome.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/GCRememberedSet.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/VM.h"
#include "Files/Instance/CWeakRef.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Option/Options.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"
#include "CollectingVMTest.h"

// Named: the area's tests are compiled together, some with helpers of the same names.
namespace local_store_barrier {

// The struct `take` hands out, and the struct holding it until then (null:
// nothing holds it).
ZZObjectBase* s_handed = nullptr;
ZZObjectBase* s_holder = nullptr;
// What `collect` does: nothing, an unbudgeted collection of the young
// generation, or steps until the collection in progress completes.
enum class Collect { Nothing, Young, FinishMarking };
Collect s_collect = Collect::Nothing;
// The last completed collection's statistics, as `collect` left them.
GCStats s_stats;
// Locals objects their callers keep (as a method's captured locals are
// kept): old objects that are no roots, held by the global object; one
// for `keep`, one for `keep_read`.
ZZObjectBase* s_kept = nullptr;
ZZObjectBase* s_keptRead = nullptr;

// From here on only the VM stack refers to the handed struct.
void Take(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitUndefined(&result);
    result.kind = KIND_OBJECT;
    result.obj = s_handed;
    if (s_holder != nullptr) {
        RValue* hidden = ZZObjectBase::FindOwnSlot(s_holder, Variable_FindSlotId("hidden"));
        ASSERT_NE(hidden, nullptr);
        RValue_InitUndefined(hidden);
    }
}

// As `take`, the struct handed inside a new struct, as its member "inner".
void TakeWrapped(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    RValue handed;
    Take(handed, self, other, argc, args);
    ZZObjectBase* wrapper = CollectingVMTest::NewStruct();
    wrapper->AddObject("inner", s_handed);
    RValue_InitUndefined(&result);
    result.kind = KIND_OBJECT;
    result.obj = wrapper;
}

void CollectNow(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitUndefined(&result);
    switch (s_collect) {
    case Collect::Nothing: return;
    case Collect::Young:
        for (int i = 0; i < 8; ++i) {
            GC_Step(0);
            if (GC_CollectedThisStep()) break;
        }
        break;
    case Collect::FinishMarking:
        ASSERT_TRUE(CollectingVMTest::FinishByStepping());
        break;
    }
    GCThread_WaitAndFlush();
    GC_GetStats(&s_stats);
}

class LocalStoreBarrier : public CollectingVMTest {
protected:
    void TearDown() override {
        GC_FinishCollection();
        s_handed = s_holder = nullptr;
        const struct {
            const char* name;
            ZZObjectBase** kept;
        } keptLocals[] = {{"keptLocals", &s_kept}, {"keptReadLocals", &s_keptRead}};
        for (const auto& k : keptLocals) {
            if (*k.kept == nullptr) continue;
            GlobalObject->AddObject(k.name, nullptr);
            Locals_Free(*k.kept);
            *k.kept = nullptr;
        }
        s_collect = Collect::Nothing;
        CollectingVMTest::TearDown();
    }
};

// Each script stores the handed struct into its container, has it
// collected, and returns what the container holds: a local (stored from
// the stack, or read into it from a member of a new struct that then lets
// go of it), a member of the old struct global.holder (on the stack, and
// as self in a with), an item of the old array global.items written in
// place through a local, a global variable.
const char* const kKeepSource = R"(
[script keep locals=1]
    call.i take 0
    pop.v.v local.t
    call.i collect 0
    popz.v
    push.l.v local.t
    ret.v

[script keep_read locals=2]
    call.i take_wrapped 0
    pop.v.v local.w
    push.l.v local.w
    push.v stacktop.inner
    pop.v.v local.t
    push.i.e 0
    conv.i.v
    push.l.v local.w
    pop.v.v stacktop.inner
    call.i collect 0
    popz.v
    push.l.v local.t
    ret.v

[script keep_member]
    call.i take 0
    push.v global.holder
    pop.v.v stacktop.t
    call.i collect 0
    popz.v
    push.v global.holder
    push.v stacktop.t
    ret.v

[script keep_self]
    push.v global.holder
    pushenv done direct
    call.i take 0
    pop.v.v self.t
    call.i collect 0
    popz.v
done:
    popenv exit
    push.v global.holder
    push.v stacktop.t
    ret.v

[script keep_item locals=1]
    push.v global.items
    pop.v.v local.a
    call.i take 0
    push.i 0
    pop.v.v local.a[]
    call.i collect 0
    popz.v
    push.i 0
    push.v local.a[]
    ret.v

[script keep_global]
    call.i take 0
    pop.v.v global.t
    call.i collect 0
    popz.v
    push.v global.t
    ret.v
)";

TEST_F(LocalStoreBarrier, StructWhoseOnlyReferenceIsTheStoreOutlivesACollection) {
    builtins = {{"take", Take}, {"take_wrapped", TakeWrapped}, {"collect", CollectNow}};
    ASSERT_TRUE(Load(kKeepSource)) << output;
    CCode* code = Script_Get(Script_FindIdByName("keep") - FUNCTION_ID_SCRIPT_BASE)->GetCode();
    CCode* readCode = Script_Get(Script_FindIdByName("keep_read") - FUNCTION_ID_SCRIPT_BASE)->GetCode();
    ASSERT_NE(code, nullptr);
    ASSERT_NE(readCode, nullptr);
    StartCollector();

    // Every container is older than every struct the cases make: the
    // unit's shared locals object, made by a first run while the game's
    // permanent generation is current, one that a caller keeps and hands
    // in, the holder struct and the global object.
    s_handed = NewStruct();
    GC_SetCurrentGeneration(GC_LOAD_GENERATION);
    for (const char* script : {"keep", "keep_read"}) {
        RValue first = Run(script);
        RValue_Free(&first);
    }
    s_kept = Locals_Create(1);
    s_keptRead = Locals_Create(2);
    ZZObjectBase* holder = NewStruct();
    // The running code owns the array, so the store writes it in place.
    RValue* itemsCell = GlobalObject->FindOrAddOwnSlot(Variable_FindSlotId("items"));
    ASSERT_NE(itemsCell, nullptr);
    RValue_NewArrayToFill(itemsCell, 1);
    ASSERT_TRUE(RValue_IsArray(itemsCell) && itemsCell->arr != nullptr);
    RValueArray* items = itemsCell->arr;
    items->owner = reinterpret_cast<int64_t>(GlobalObject);
    GC_SetCurrentGeneration(0);
    GlobalObject->AddObject("keptLocals", s_kept);
    GlobalObject->AddObject("keptReadLocals", s_keptRead);
    GlobalObject->AddObject("holder", holder);
    ASSERT_NE(code->localsHome, nullptr);
    ASSERT_NE(readCode->localsHome, nullptr);
    ZZObjectBase* shared = code->localsHome->object;
    ZZObjectBase* sharedRead = readCode->localsHome->object;
    for (ZZObjectBase* old : {shared, sharedRead, s_kept, s_keptRead}) {
        ASSERT_NE(old, nullptr);
        ASSERT_EQ(old->generation, GC_LOAD_GENERATION);
    }

    const struct {
        const char* what;
        const char* script;
        ZZObjectBase* kept;       // the locals object the script is handed, or null
        ZZObjectBase* container;  // that marking must have passed, or null
        bool remembered;          // by the young generation after the store
    } stores[] = {
        {"local of the shared locals object", "keep", nullptr, shared, false},
        {"local of a kept locals object", "keep", s_kept, nullptr, true},
        {"member read into a local of the shared locals object", "keep_read", nullptr, sharedRead, false},
        {"member read into a local of a kept locals object", "keep_read", s_keptRead, nullptr, true},
        {"member of a struct on the stack", "keep_member", nullptr, nullptr, true},
        {"member of self in a with", "keep_self", nullptr, nullptr, true},
        {"item of an array in a local", "keep_item", nullptr, nullptr, true},
        {"global variable", "keep_global", nullptr, GlobalObject, true},
    };
    for (const auto& store : stores)
    for (bool marking : {false, true}) {
        SCOPED_TRACE(store.what);
        SCOPED_TRACE(marking ? "stored while a collection marks" : "stored before a young collection");
        // Nothing young is left over from earlier cases: the collection
        // during the run has only the handed struct to keep or free.
        for (int i = 0; i < 8; ++i) {
            GC_Step(GC_LOAD_GENERATION - 1);
            if (GC_CollectedThisStep()) break;
        }
        GCThread_WaitAndFlush();
        s_handed = NewStruct();
        CWeakRef* seen = CWeakRef_Create(s_handed);
        ASSERT_NE(seen, nullptr);
        GlobalObject->AddObject("seen", seen);
        s_holder = nullptr;
        if (marking) {
            // The struct hangs at the end of a chain long enough that the
            // marking has reached the container (when it is a root) and
            // not the struct when the script takes it off the chain.
            ZZObjectBase* link = MakeChain(5000);
            link->AddObject("hidden", s_handed);
            s_holder = link;
            ZZObjectBase* container = store.container;
            ASSERT_TRUE(MarkUntil(
                [container] { return container == nullptr || container->markEpoch == GC_CurrentEpoch(); }));
            ASSERT_NE(s_handed->markEpoch, GC_CurrentEpoch()) << "marking should not have reached the struct yet";
        }
        s_collect = marking ? Collect::FinishMarking : Collect::Young;

        RValue result;
        RValue_InitUndefined(&result);
        auto* global = reinterpret_cast<CInstance*>(GlobalObject);
        if (store.kept != nullptr) {
            CCode* unit = Script_Get(Script_FindIdByName(store.script) - FUNCTION_ID_SCRIPT_BASE)->GetCode();
            VM_ExecuteCode(unit, global, global, &result, store.kept, 0, nullptr);
        } else {
            result = Run(store.script);
        }
        s_collect = Collect::Nothing;

        // The collection freed nothing: the struct lives, in its slot, and
        // the container handed it back.
        EXPECT_EQ(s_stats.objectsCollected, 0);
        EXPECT_EQ(seen->target, s_handed);
        EXPECT_EQ(GC_ObjectAt(s_handed->gcSlot), s_handed);
        EXPECT_TRUE(RValue_IsObject(&result) && result.obj == s_handed) << output;
        if (!marking) {
            // A young collection promotes nothing: an old container's
            // reference is in the young generation's remembered set, the
            // shared locals object's never is.
            EXPECT_EQ(GC_Generation(0)->remembered->Contains(s_handed), store.remembered);
        }
        RValue_Free(&result);
        GlobalObject->AddObject("chain", nullptr);
        GlobalObject->AddObject("t", nullptr);
        holder->AddObject("t", nullptr);
        RValue_Free(&items->items[0]);
        RValue_InitReal(&items->items[0], 0);
    }
}

}  // namespace local_store_barrier
