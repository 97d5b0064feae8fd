// Values on the VM stack are outside every object: copying one there tells
// the write barrier nothing. A struct whose only reference is on the stack
// while a collection marks must still survive once the script stores it into
// an object the collection has already marked.
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValue.h"
#include "Files/Instance/CWeakRef.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_Global.h"
#include "CollectingVMTest.h"

namespace {

ZZObjectBase* s_lastLink = nullptr;

// The struct under the chain's last link, which no object holds afterwards:
// from here on only the VM stack refers to it.
void Take(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue* hidden = ZZObjectBase::FindOwnSlot(s_lastLink, Variable_FindSlotId("hidden"));
    ASSERT_NE(hidden, nullptr);
    result = *hidden;
    RValue_InitUndefined(hidden);
}

class StackCollection : public CollectingVMTest {};

TEST_F(StackCollection, StructKeptOnlyOnTheStackWhileMarkingSurvivesBeingStoredBack) {
    builtins = {{"take", Take}};
    // The struct is copied on the stack by each path that copies values
    // there (a dup, a local's push, a global's push, an argument's push),
    // the copies dropped, and one stored into the marked struct.
    const struct {
        const char* name;
        const char* code;
    } cases[] = {
        {"dup", "    call.i take 0\n    dup.v 0\n    popz.v\n"},
        {"local", "    call.i take 0\n    pop.v.v local.t\n    push.l.v local.t\n    push.v local.t\n    popz.v\n"},
        {"global",
         "    call.i take 0\n    pop.v.v global.passing\n    push.v global.passing\n    push.i.e 0\n    conv.i.v\n"
         "    pop.v.v global.passing\n"},
        {"argument", "    call.i take 0\n    call.i keep 1\n"},
        // Stored over a string a local held, moved to another local, the
        // first one then given another struct.
        {"localover",
         "    push.s \"s\"\n    conv.s.v\n    pop.v.v local.t\n    call.i take 0\n    pop.v.v local.t\n"
         "    push.l.v local.t\n    pop.v.v local.u\n    push.v global.early\n    pop.v.v local.t\n"
         "    push.l.v local.u\n"},
    };
    std::string source = "[script keep]\n    push.v arg.argument0\n    dup.v 0\n    popz.v\n    ret.v\n";
    for (const auto& c : cases) {
        source += std::string("\n[script ") + c.name + " locals=1]\n" + c.code +
                  "    push.v global.early\n    pop.v.v stacktop.moved\n    push.i.e 1\n    conv.i.v\n    ret.v\n";
    }
    ASSERT_TRUE(Load(source)) << output;
    StartCollector();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZZObjectBase* early = NewStruct();
        GlobalObject->AddObject("early", early);
        ZZObjectBase* link = MakeChain(5000);
        s_lastLink = link;
        ZZObjectBase* moved = NewStruct();
        link->AddObject("hidden", moved);
        CWeakRef* seen = CWeakRef_Create(moved);
        ASSERT_NE(seen, nullptr);
        GlobalObject->AddObject("seen", seen);
        ASSERT_TRUE(MarkUntil([early] { return early->markEpoch == GC_CurrentEpoch(); }));
        ASSERT_NE(moved->markEpoch, GC_CurrentEpoch()) << "marking should not have reached the end of the chain yet";

        RValue result = Run(c.name);
        EXPECT_EQ(RValue_Kind(&result), static_cast<uint32_t>(KIND_NUMBER)) << output;
        RValue_Free(&result);
        ASSERT_TRUE(FinishByStepping());
        GCThread_WaitAndFlush();
        EXPECT_EQ(seen->target, moved);
        RValue* held = ZZObjectBase::FindOwnSlot(early, Variable_FindSlotId("moved"));
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(RValue_IsObject(held) && held->obj == moved);
        EXPECT_EQ(GC_ObjectAt(moved->gcSlot), moved);
    }
}

}  // namespace
