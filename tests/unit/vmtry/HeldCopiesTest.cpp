/*
 * Built-ins hand running scripts copies of one string and one array kept at file level, and the
 * fixture reads both reference counts to show how many copies are still held. SetUp makes the two
 * values before the test body runs, and TearDown gives up the test's own hold.
 */
#include "tests/unit/vmtry/HeldCopiesTest.h"

#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"

namespace {

RValue s_heldString;
RValue s_heldArray;

void HeldStringBuiltin(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_CopyInto(&result, &s_heldString); }
void HeldArrayBuiltin(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_CopyInto(&result, &s_heldArray); }
void HeldFailBuiltin(RValue&, CInstance*, CInstance*, int, RValue*) { RuntimeError_Report("test_fail :: it fails"); }
void HeldRunNestedBuiltin(RValue&, CInstance* self, CInstance* other, int, RValue*) {
    CScript* script = Script_Get(Script_FindIndex("nested"));
    if (script != nullptr) VM_ExecuteCode(script->GetCode(), self, other, nullptr, nullptr, 0, nullptr);
}

} // namespace

void HeldCopiesTest::SetUp() {
    // Assignment replaces the whole list, so a derived fixture must append its own built-ins after
    // calling this SetUp.
    builtins = {{"held_string", HeldStringBuiltin},
                {"held_array", HeldArrayBuiltin},
                {"test_fail", HeldFailBuiltin},
                {"run_nested", HeldRunNestedBuiltin}};
    RValue_InitString(&s_heldString, "held text");
    RValue_InitArray(&s_heldArray, Array_Create());
    m_arrayBase = s_heldArray.arr->refCount;
}

void HeldCopiesTest::TearDown() {
    RValue_Free(&s_heldString);
    RValue_Free(&s_heldArray);
    VMTest::TearDown();
}

int32_t HeldCopiesTest::StringRefs() const { return SharedString_RefCount(s_heldString.str); }

// From a base of b, one unreleased copy gives (b + 1) - b + 1 = 2, and none gives 1.
int32_t HeldCopiesTest::ArrayRefs() const { return s_heldArray.arr->refCount - m_arrayBase + 1; }
