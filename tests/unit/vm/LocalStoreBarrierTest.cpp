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
// A locals object its caller keeps (as a method's captured locals are
// kept): an old object that is no root, held by the global object.
ZZObjectBase* s_kept = nullptr;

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
        if (s_kept != nullptr) {
            GlobalObject->AddObject("keptLocals", nullptr);
            Locals_Free(s_kept);
        }
        s_kept = nullptr;
        s_collect = Collect::Nothing;
        CollectingVMTest::TearDown();
    }
};

// Each script stores the handed struct into its container, has it
// collected, and returns what the container holds: a local, a member of
// the old struct global.holder (on the stack, and as self in a with), an
// item of the old array global.items written in place through a local, a
// global variable.
const char* const kKeepSource = R"(
[script keep locals=1]
    call.i take 0
    pop.v.v local.t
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
    builtins = {{"take", Take}, {"collect", CollectNow}};
    ASSERT_TRUE(Load(kKeepSource)) << output;
    CCode* code = Script_Get(Script_FindIdByName("keep") - FUNCTION_ID_SCRIPT_BASE)->GetCode();
    ASSERT_NE(code, nullptr);
    StartCollector();

    // Every container is older than every struct the cases make: the
    // unit's shared locals object, made by a first run while the game's
    // permanent generation is current, one that a caller keeps and hands
    // in, the holder struct and the global object.
    s_handed = NewStruct();
    GC_SetCurrentGeneration(GC_LOAD_GENERATION);
    RValue first = Run("keep");
    RValue_Free(&first);
    s_kept = Locals_Create(1);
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
    GlobalObject->AddObject("holder", holder);
    ASSERT_NE(code->localsHome, nullptr);
    ZZObjectBase* shared = code->localsHome->object;
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(shared->generation, GC_LOAD_GENERATION);
    ASSERT_NE(s_kept, nullptr);
    ASSERT_EQ(s_kept->generation, GC_LOAD_GENERATION);

    enum Store { SharedLocal, KeptLocal, Member, SelfMember, ArrayItem, Global };
    const struct {
        const char* what;
        Store store;
        const char* script;
        ZZObjectBase* container;  // that marking must have passed, or null
    } stores[] = {
        {"local of the shared locals object", SharedLocal, "keep", shared},
        {"local of a kept locals object", KeptLocal, "keep", nullptr},
        {"member of a struct on the stack", Member, "keep_member", nullptr},
        {"member of self in a with", SelfMember, "keep_self", nullptr},
        {"item of an array in a local", ArrayItem, "keep_item", nullptr},
        {"global variable", Global, "keep_global", GlobalObject},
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
        if (store.store == KeptLocal) {
            VM_ExecuteCode(code, global, global, &result, s_kept, 0, nullptr);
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
            EXPECT_EQ(GC_Generation(0)->remembered->Contains(s_handed), store.store != SharedLocal);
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
