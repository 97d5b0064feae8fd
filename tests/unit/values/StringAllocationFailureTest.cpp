// A join or repetition whose text cannot be made answers false and leaves
// its value as it was, with the memory manager's message (or the length's)
// reported, instead of making an empty or a cut string. The largest block
// and the longest string are lowered so that the failures come in bytes.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/SharedString.h"
#include "Platform/MainThread.h"
#include "ValuesTestSupport.h"
#include "tests/support/LoweredBlockLimit.h"
#include "tests/support/LoweredStringLimit.h"

namespace {

TEST(StringAllocationFailure, AJoinOrRepetitionThatCannotBeMadeKeepsItsValue) {
    MarkMainThread();
    const std::string big(600000, 'a');
    struct Case {
        const char* what;
        bool repeat;           // String_RepeatInto of the count, else a join of left and right
        double count;
        uint64_t blockLimit;
        uint32_t stringLimit;
        const char* message;   // "" when the result is made
    };
    const Case cases[] = {
        {"a join that fits", false, 0, 2000000, STRING_MAX_LENGTH, ""},
        {"a join past the largest block", false, 0, 1000000, STRING_MAX_LENGTH,
         "Memory allocation failed: Attempting to allocate 1200001 bytes"},
        {"a join past the longest string", false, 0, 2000000, 1199999,
         "RValue_ConcatString :: the result would be 1200000 bytes long, more than a string can hold"},
        {"a repetition that fits", true, 3, 4000000, STRING_MAX_LENGTH, ""},
        // The text grows by half again: 1.5 x 900001 bytes for the second copy.
        {"a repetition past the largest block", true, 3, 1000000, STRING_MAX_LENGTH,
         "Memory allocation failed: Attempting to allocate 1350001 bytes"},
        {"a repetition past the longest string", true, 3, 4000000, 1799999,
         "String_RepeatInto :: the result would be 1800000 bytes long, more than a string can hold"},
    };
    ErrorCapture errors;
    for (const Case& c : cases) {
        ScopedValue text(Str(big.c_str()));
        ScopedValue target(c.repeat ? Real(c.count) : Str(big.c_str()));
        bool made;
        {
            LoweredBlockLimit blocks(c.blockLimit);
            LoweredStringLimit strings(c.stringLimit);
            made = c.repeat ? String_RepeatInto(&target.v, &text.v) : RValue_ConcatString(&target.v, &text.v);
        }
        const std::string message = errors.Take();
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(made, message.empty()) << c.what;
        if (made) {
            ASSERT_EQ(RValue_Kind(&target.v), KIND_STRING) << c.what;
            EXPECT_EQ(SharedString_Length(target.v.str), big.size() * (c.repeat ? 3 : 2)) << c.what;
        } else if (c.repeat) {
            EXPECT_EQ(RValue_Kind(&target.v), KIND_NUMBER) << c.what;
            EXPECT_EQ(target.v.real, c.count) << c.what;
        } else {
            EXPECT_EQ(SharedString_Text(target.v.str), big) << c.what;
        }
    }
}

}  // namespace
