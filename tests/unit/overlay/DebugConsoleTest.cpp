// The console's words become the arguments a user means (quoted texts,
// booleans, numbers only in the script's own syntax), completion orders its
// names by prefix then length, and the history wraps both ways.
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Debug/DebugConsole.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DebugConsole, ParseArgumentTellsTextsBooleansAndNumbersApart) {
    struct Case {
        const char* word;
        RValueKind kind;
        double number;     // for numbers and booleans
        const char* text;  // for strings
    };
    const Case cases[] = {
        {"\"a b\"", KIND_STRING, 0, "a b"},     // the quotes go
        {"\"\"", KIND_STRING, 0, ""},
        {"\"", KIND_STRING, 0, ""},              // a lone quote: nothing between
        {"\"abc", KIND_STRING, 0, "ab"},         // unbalanced: the last character goes
        {"true", KIND_BOOL, 1, nullptr},
        {"false", KIND_BOOL, 0, nullptr},
        {"3", KIND_NUMBER, 3, nullptr},
        {"-2.5", KIND_NUMBER, -2.5, nullptr},
        {".5", KIND_NUMBER, 0.5, nullptr},
        {"1e3", KIND_NUMBER, 1000, nullptr},
        {"0x1F", KIND_NUMBER, 31, nullptr},
        {"0xff_ff", KIND_NUMBER, 65535, nullptr},
        {"0b101", KIND_NUMBER, 5, nullptr},
        {"1_000_000", KIND_NUMBER, 1000000, nullptr},
        // Not numbers in the script's syntax, though a C reader takes a prefix.
        {"3x", KIND_STRING, 0, "3x"},
        {"inf", KIND_STRING, 0, "inf"},
        {"nan", KIND_STRING, 0, "nan"},
        {"1e", KIND_STRING, 0, "1e"},
        {"0x", KIND_STRING, 0, "0x"},
        {"0b2", KIND_STRING, 0, "0b2"},
        {"_1", KIND_STRING, 0, "_1"},
        {"1_", KIND_STRING, 0, "1_"},
        {"-", KIND_STRING, 0, "-"},
        {".", KIND_STRING, 0, "."},
        {"TRUE", KIND_STRING, 0, "TRUE"},
        {"room_goto", KIND_STRING, 0, "room_goto"},
    };
    for (const Case& c : cases) {
        RValue value;
        DebugConsole_ParseArgument(&value, c.word);
        EXPECT_EQ(value.kind, c.kind) << c.word;
        if (c.text != nullptr && value.kind == KIND_STRING) {
            EXPECT_STREQ(SharedString_Text(value.str), c.text) << c.word;
        }
        if (c.text == nullptr && value.kind == c.kind) {
            EXPECT_DOUBLE_EQ(value.real, c.number) << c.word;
        }
        RValue_Free(&value);
    }
}

TEST(DebugConsole, CompletionOrderPutsPrefixesFirstThenShorterThenBytes) {
    struct Case {
        const char* a;
        const char* b;
        bool aFirst;
    };
    const char* word = "instance_cr";
    const Case cases[] = {
        {"instance_create_depth", "my_instance_cr", true},      // prefix before substring
        {"my_instance_cr", "instance_create_depth", false},
        {"instance_create_layer", "instance_create_depth", false},  // same length: bytes
        {"instance_create_depth", "instance_create_layer", true},
        {"instance_cr_x", "instance_create_depth", true},       // shorter first
        {"a_instance_cr", "instance_cr_long_long", false},      // a prefix wins over length
        {"instance_cr", "instance_cr", false},                  // not before itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompletionList_Compare(word, 11, c.a, c.b), c.aFirst) << c.a << " / " << c.b;
}

TEST(DebugConsole, CompletionNeedsTwoCharactersAndANewLength) {
    CompletionList list;
    EXPECT_FALSE(list.Build("i", 1));
    // A length already built for is not built again, whatever the word.
    list.Build("zz_no_such_name", 15);
    EXPECT_FALSE(list.Build("zz_no_such_name", 15));
    EXPECT_TRUE(list.Names().empty());
}

TEST(DebugConsole, HistoryWrapsBothWays) {
    ConsoleHistory history;
    EXPECT_EQ(history.Move(true), nullptr);  // empty: nothing happens
    history.Add("one");
    history.Add("two");
    history.Add("three");
    struct Step {
        bool up;
        const char* entry;
    };
    // From a fresh cursor Up gives the newest; Up at the oldest wraps to the
    // newest, Down at the newest wraps to the oldest.
    const Step steps[] = {{true, "three"}, {true, "two"}, {true, "one"}, {true, "three"},
                          {false, "one"},  {false, "two"}, {false, "three"}, {false, "one"}};
    for (const Step& step : steps) EXPECT_STREQ(history.Move(step.up), step.entry);
    history.ResetCursor();
    EXPECT_STREQ(history.Move(false), "three");  // no cursor: either key goes to the newest
}

}  // namespace
