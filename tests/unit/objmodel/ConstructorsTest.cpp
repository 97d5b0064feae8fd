// Constructors: method values of script functions, and `new` binding the
// constructor to the new object only while it runs.
#include <gtest/gtest.h>

#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Script/Script_Class.h"
#include "tests/support/ValueMakers.h"
#include "ObjModelTestSupport.h"

using namespace objmodel_test;

namespace {
// The self that the last native constructor ran on. Tests compare it by address to learn which
// object was being built.
ZZObjectBase* g_constructedSelf = nullptr;

void RecordSelf(RValue&, CInstance* self, CInstance*, int, RValue*) { g_constructedSelf = ObjectOf(self); }

// Recording comes before the throw, so the test can tell a constructor that ran and failed from
// one that was never entered.
void ThrowAfterRecordingSelf(RValue&, CInstance* self, CInstance*, int, RValue*) {
    g_constructedSelf = ObjectOf(self);
    RValue thrown;
    RValue_InitReal(&thrown, 13);
    throw ZZQXNException(&thrown);
}

// A constructible native method whose objects get `prototype`.
RValue NativeConstructor(BuiltinRoutine routine, ZZObjectBase* prototype) {
    RValue value;
    RValue_NewMethodObject(&value);
    value.flags = 0;
    CScriptRef* method = AsMethod(value.obj);
    method->routine = routine;
    method->constructPrototype = prototype;
    // The flag is added with |= so that whatever RValue_NewMethodObject has set stays.
    // constructPrototype is what a new object gets as its prototype, which is separate from the
    // prototype of the method object itself.
    method->flags |= OBJFLAG_CONSTRUCTIBLE;
    return value;
}

}  // namespace

// Binding a script to a method decides whether `new` may use it. The top bit of codeIndex marks a
// constructor: 0x80000005 is code 5 with the mark and gives OBJFLAG_CONSTRUCTIBLE, while the plain
// 6 of the helper does not.
TEST(Constructors, ScriptMethodsShareTheStaticsObjectAsThePrototypeOfWhatTheyMake) {
    CScript constructor("qxn_Script_Shape");
    constructor.codeIndex = static_cast<int32_t>(0x80000000u | 5u);
    CScript plain("qxn_Script_helper");
    plain.codeIndex = 6;

    Value first, second, helper;
    RValue_NewMethodObject(&first.v);
    RValue_NewMethodObject(&second.v);
    RValue_NewMethodObject(&helper.v);
    Method_BindScript(AsMethod(first.v.obj), &constructor);
    Method_BindScript(AsMethod(second.v.obj), &constructor);
    Method_BindScript(AsMethod(helper.v.obj), &plain);

    CScriptRef* method = AsMethod(first.v.obj);
    // Both methods were bound to the same script, so they must share one statics object. A
    // separate one per method would give objects made through `first` and `second` different
    // prototypes.
    ASSERT_NE(constructor.statics, nullptr);
    EXPECT_EQ(method->constructPrototype, constructor.statics);
    EXPECT_EQ(AsMethod(second.v.obj)->constructPrototype, constructor.statics);
    EXPECT_STREQ(constructor.statics->className, "qxn_Script_Shape");
    EXPECT_STREQ(method->className, "method");
    EXPECT_EQ(method->prototype, Method_GetPrototype());
    EXPECT_NE(method->flags & OBJFLAG_CONSTRUCTIBLE, 0u);
    EXPECT_EQ(AsMethod(helper.v.obj)->flags & OBJFLAG_CONSTRUCTIBLE, 0u);
    EXPECT_NE(plain.statics, constructor.statics);
}

// While the constructor runs, the method is bound to the new object, which is how RecordSelf sees
// it as self. The binding made beforehand to another object must be back afterwards.
TEST(Constructors, NewRunsTheConstructorOnTheNewObjectAndRestoresTheBinding) {
    ResetErrors();
    Value prototype;
    JS_NewObject(&prototype);
    Value bound;
    JS_NewObject(&bound);
    RValue constructor = NativeConstructor(RecordSelf, prototype.v.obj);
    CScriptRef* method = AsMethod(constructor.obj);
    method->boundSelf = Object(bound.v.obj);
    // Taken before the call so that temporary GC roots pushed during construction can be shown to
    // be popped again.
    int32_t depth = GCTempRoots_Depth();

    Value made;
    Call("@@NewQXNObject@@", &made.v, 1, &constructor);
    ASSERT_EQ(made.Kind(), KIND_OBJECT);
    EXPECT_EQ(g_constructedSelf, made.v.obj);
    EXPECT_EQ(made.v.obj->prototype, prototype.v.obj);
    EXPECT_EQ(method->boundSelf.obj, bound.v.obj) << "the method keeps its own binding";
    EXPECT_EQ(GCTempRoots_Depth(), depth);
    EXPECT_EQ(LastError(), "");
}

TEST(Constructors, ConstructorThatThrowsLeavesNothingBehind) {
    Value prototype;
    JS_NewObject(&prototype);
    RValue constructor = NativeConstructor(ThrowAfterRecordingSelf, prototype.v.obj);
    CScriptRef* method = AsMethod(constructor.obj);
    int32_t depth = GCTempRoots_Depth();
    // Cleared because an earlier test may have left an object here, which would satisfy the null
    // check below even if this constructor never ran.
    g_constructedSelf = nullptr;

    Value made;
    try {
        Call("@@NewQXNObject@@", &made.v, 1, &constructor);
        ADD_FAILURE() << "the constructor's exception must reach the caller";
    } catch (const ZZQXNException& e) {
        EXPECT_EQ(e.value.real, 13);
    }
    ASSERT_NE(g_constructedSelf, nullptr);
    // Nothing of the runtime refers to the half-built object any more: the
    // method is unbound again and the temporary roots are back where they were.
    EXPECT_EQ(method->boundSelf.kind & KIND_MASK, KIND_UNSET);
    // An exception skips the ordinary return path, so the roots have to be released during
    // unwinding too. A leftover root would keep the half-built object alive.
    EXPECT_EQ(GCTempRoots_Depth(), depth);

    // The method can be called plainly afterwards with the caller's self.
    Value self;
    JS_NewObject(&self);
    // The same method object is reused with a routine that does not throw. As it is unbound,
    // Method_Invoke has to hand over the caller's self; a stale binding would show the failed
    // object instead.
    method->routine = RecordSelf;
    Value result;
    Method_Invoke(AsInstance(self.v.obj), nullptr, &result.v, method, 0, nullptr);
    EXPECT_EQ(g_constructedSelf, self.v.obj);
}
