#pragma once
// The fixture of the tests that check what interrupted code lets go of on
// the VM stack. The test keeps a string and an array of its own, and the
// built-ins "held_string" and "held_array" hand the code a copy of one at
// each call: the two reference counts tell whether every copy the code made
// was released exactly once. "test_fail" reports a runtime error, and
// "run_nested" runs the script "nested" as a nested VM entry (as a built-in
// that calls back into scripts does).
#include <cstdint>

#include "tests/unit/vm/VMTestEnv.h"

class HeldCopiesTest : public VMTest {
protected:
    void SetUp() override;
    void TearDown() override;
    int32_t StringRefs() const;
    // Counted as the string's are: 1 while only the test holds it.
    int32_t ArrayRefs() const;

private:
    int32_t m_arrayBase = 0;
};

// The code of a script body that hands a method of the script "each" and
// the array [1, 2] to array_foreach, a held string beneath the call, and
// drops what it returns and the string.
inline constexpr char kEachOverTwoItems[] = R"(
    call.i held_string 0
    push.i fn:each
    conv.i.v
    push.v builtin.undefined
    call.i method 2
    push.i.e 1
    conv.i.v
    push.i.e 2
    conv.i.v
    call.i @@NewQXNArray@@ 2
    call.i array_foreach 2
    popz.v
    popz.v)";

// A script "middle" of one argument that calls the script "inner" with it,
// a held string waiting beneath the call.
inline constexpr char kMiddleCallingInner[] = R"(
[script middle args=1]
    call.i held_string 0
    push.v arg.argument0
    call.i inner 1
    popz.v
    popz.v
    exit.i
)";
