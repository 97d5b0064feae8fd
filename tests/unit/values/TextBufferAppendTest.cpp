// Appending the text form of values to a growable text: the text, chained
// appends, and the growth of the block by half again.
#include <gtest/gtest.h>

#include <cstring>

#include "Files/Code/TextBuffer.h"
#include "ValuesTestSupport.h"

namespace {
TEST(TextBufferAppendTest, AppendsTextFormsAndGrowsByHalfAgain) {
    TextBuffer buffer;
    RValue twelve = Real(12), fraction = Real(1.5), undefinedValue = Undefined();
    ScopedValue text(Str("ab"));
    struct {
        const RValue* value;
        const char* text;
        int32_t capacity;
    } const steps[] = {
        {&twelve, "12", 4},                  // (2 + 1) * 3 / 2
        {&fraction, "121.50", 10},           // 4 * 3 / 2 is short of 7: 7 * 3 / 2
        {text.p(), "121.50ab", 10},          // 3 bytes fit in what is left
        {&undefinedValue, "121.50abundefined", 27},
    };
    for (const auto& step : steps) {
        buffer.AppendValue(step.value);
        EXPECT_STREQ(buffer.Text(), step.text);
        EXPECT_EQ(buffer.length, static_cast<int32_t>(std::strlen(step.text)));
        EXPECT_EQ(buffer.capacity, step.capacity) << step.text;
    }
    TextBuffer chained;
    RValue one = Real(1), two = Int32(2);
    EXPECT_STREQ(chained.AppendValue(&one).AppendValue(&two).Text(), "12");
}
}  // namespace
