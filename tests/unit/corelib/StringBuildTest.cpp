// Text of values, placeholder substitution, number formatting, splitting,
// joining and reading handles back from their text.
#include <string>

#include "CoreLibCalls.h"
#include "Files/Function/CoreLibrary.h"
#include "tests/support/LoweredArrayLimit.h"

namespace {
using StringBuildTest = CoreLibTest;

// One table row: the built-in to call by name, the arguments it gets, and the text its result must
// turn into. Numbers and strings are both compared as text, so a row can't tell a number 2 from
// the string "2".
struct BuildCase {
    const char* name;
    std::vector<Val> args;
    const char* expected;  // the result's text form
};

// Builds an array value holding the texts in the order given, text i in slot i. An empty list
// gives an empty array, which the split tests use to ask for a split with no delimiter at all.
Val Strings(std::initializer_list<const char*> texts) {
    std::vector<Val> values;
    for (const char* t : texts) values.push_back(S(t));
    Val list;
    RValue_NewArray(&list.v);
    for (size_t i = 0; i < values.size(); ++i) Array_SetElement(&list.v, &values[i].v, nullptr, int32_t(i));
    return list;
}

TEST_F(StringBuildTest, ResultsAsText) {
    // Val::Array takes pointers to its items, so these need names and must outlive the table that
    // refers to them.
    Val one = R(1), z = S("z"), half = R(1.5), yes = B(true);
    // Placeholders without a matching argument, such as "{2}" with one argument, stay as they are.
    // string_format(3.14159, 5, 2) pads the whole part to 5 characters, giving four spaces, "3"
    // and ".14", and a minus sign counts towards that width. In the _ext rows the two numbers are
    // an offset and a count: over 1, z, 1.5 the pair 2, -2 starts at index 2 and walks back two
    // items, giving "1.50+z", while offset -1 alone starts at the last item.
    const BuildCase cases[] = {
        {"string", {S("{1} and {0}"), S("a"), S("b")}, "b and a"},
        {"string", {S("{0}{0}"), R(5)}, "55"},
        {"string", {S("{2}"), S("x")}, "{2}"},
        {"string", {S("{0}")}, "{0}"},
        {"string", {S("{0"), R(1)}, "{0"},
        {"string", {S("é{0}}"), R(1)}, "é1}"},
        {"string", {R(1.5)}, "1.50"},
        {"string", {R(2)}, "2"},
        {"string", {R(2), S("x")}, "2"},
        {"string", {}, ""},
        {"string_ext", {S("{0}-{1}"), Val::Array({&one, &z})}, "1-z"},
        {"string_ext", {S("{0}-{1}"), Val::Array({})}, "{0}-{1}"},
        {"string_format", {R(3.14159), R(5), R(2)}, "    3.14"},
        {"string_format", {R(7), R(0), R(0)}, "7"},
        {"string_format", {S("abc"), R(5), R(2)}, "abc"},
        {"string_format", {R(-2.5), R(3), R(1)}, " -2.5"},
        {"string_format", {R(1e20), R(0), R(0)}, "100000000000000000000"},
        {"string_join", {S(", "), R(1), R(2), R(3)}, "1, 2, 3"},
        {"string_join", {S(", ")}, ""},
        {"string_join", {S("-"), S("a")}, "a"},
        {"string_join_ext", {S("+"), Val::Array({&one, &z, &half})}, "1+z+1.50"},
        {"string_join_ext", {S("+"), Val::Array({&one, &z, &half}), R(2), R(-2)}, "1.50+z"},
        {"string_join_ext", {S("+"), Val::Array({&one}), R(1)}, ""},
        {"string_concat", {S("a"), R(1), B(true)}, "a11"},
        {"string_concat_ext", {Val::Array({&one, &z, &yes})}, "1z1"},
        {"string_concat_ext", {Val::Array({&one, &z, &yes}), R(-1)}, "1"},
    };
    // The failure text shows the first argument only when there is one, because the row calling
    // "string" with no arguments has no args[0] to read.
    for (const BuildCase& c : cases) {
        Val result = CallBuiltin(c.name, c.args);
        EXPECT_EQ(result.StringText(), c.expected) << c.name << " " << (c.args.empty() ? "" : c.args[0].Text());
    }
    EXPECT_FALSE(reports.Reported());
}

TEST_F(StringBuildTest, SplitPieces) {
    // The optional third argument drops empty pieces and the fourth limits the number of cuts.
    // With a limit of 1, "a,b,c" is cut once and the rest stays whole as "b,c"; a limit of 0
    // leaves the text uncut.
    struct {
        std::vector<Val> args;
        const char* expected;
    } const cases[] = {
        {{S("a,,b"), S(",")}, R"([ "a","","b" ])"},
        {{S("a,,b"), S(","), B(true)}, R"([ "a","b" ])"},
        {{S("a,b,c"), S(","), B(false), R(1)}, R"([ "a","b,c" ])"},
        {{S(""), S(",")}, R"([ "" ])"},
        {{S(""), S(","), B(true)}, "[  ]"},
        {{S("abc"), S("")}, R"([ "abc" ])"},
        {{R(12), S(""), B(false)}, "[ 12 ]"},
        {{S("a,b"), S(","), B(false), R(0)}, R"([ "a,b" ])"},
        {{S(",a,"), S(",")}, R"([ "","a","" ])"},
        {{S("aXXbXX"), S("XX"), B(true)}, R"([ "a","b" ])"},
        {{S("éxéxé"), S("x")}, R"([ "é","é","é" ])"},
    };
    // Text() gives the array's written form, where strings are quoted. That tells one empty piece,
    // [ "" ], from no pieces, [  ], and shows that the number 12 comes back as a number when the
    // delimiter is empty.
    for (const auto& c : cases) EXPECT_EQ(CallBuiltin("string_split", c.args).Text(), c.expected) << c.args[0].Text();

    // Here the delimiters come as an array. In "a--b" the empty delimiter has no effect and "--"
    // is taken as one delimiter; cutting at each "-" would leave an empty piece between a and b. A
    // negative limit makes no cut.
    struct {
        std::vector<Val> args;
        const char* expected;
    } const extCases[] = {
        {{S("a-b_c"), Strings({"-", "_"})}, R"([ "a","b","c" ])"},
        {{S("a-b_c"), Strings({})}, R"([ "a-b_c" ])"},
        {{S(""), Strings({}), B(true)}, "[  ]"},
        {{S("a--b"), Strings({"", "--", "-"})}, R"([ "a","b" ])"},
        {{S("a-b-c"), Strings({"-"}), B(false), R(1)}, R"([ "a","b-c" ])"},
        {{S("a-b"), Strings({"-"}), B(false), R(-1)}, R"([ "a-b" ])"},
    };
    for (const auto& c : extCases)
        EXPECT_EQ(CallBuiltin("string_split_ext", c.args).Text(), c.expected) << c.args[0].Text();
    EXPECT_FALSE(reports.Reported());
}

// A split into more pieces than an array holds is reported with the array
// limit's message and stores nothing; one that fits, also after empty
// pieces are left out, is made whole.
TEST_F(StringBuildTest, SplitsPastTheArrayLimitAreReported) {
    // With room for 3 items, "a,b,c,d" needs 4 and the five commas of ",,,,," make 6 pieces. The
    // limit counts what is stored: "a,,b,,c" has five pieces but only three once the empty ones
    // are dropped, and a limit of 2 cuts also ends at three.
    LoweredArrayLimit limit(3);
    struct {
        const char* name;
        std::vector<Val> args;
        const char* expected;
        const char* message;  // null: none
    } const cases[] = {
        {"string_split", {S("a,b,c,d"), S(",")}, "[  ]", "string_split :: cannot make an array of 4 items"},
        {"string_split", {S(",,,,,"), S(",")}, "[  ]", "string_split :: cannot make an array of 6 items"},
        {"string_split_ext", {S("a-b_c-d"), Strings({"-", "_"})}, "[  ]",
         "string_split_ext :: cannot make an array of 4 items"},
        {"string_split", {S("a,b,c"), S(",")}, R"([ "a","b","c" ])", nullptr},
        {"string_split", {S("a,,b,,c"), S(","), B(true)}, R"([ "a","b","c" ])", nullptr},
        {"string_split", {S("a,b,c,d"), S(","), B(false), R(2)}, R"([ "a","b","c,d" ])", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CallBuiltin(c.name, c.args).Text(), c.expected) << c.args[0].Text();
        // Taking the message in the refused rows also clears it, which the later rows rely on when
        // they expect that nothing was reported.
        if (c.message)
            EXPECT_EQ(reports.Take(), c.message) << c.args[0].Text();
        else
            EXPECT_FALSE(reports.Reported()) << c.args[0].Text();
    }
}

TEST_F(StringBuildTest, RefusedCallsReportTheirMessages) {
    // The messages name the position of the faulty argument, so the array is argument 1 for
    // string_join_ext and argument 0 for string_concat_ext; both report under the shared name
    // string_build_ext. A missing array gives the same message as one of the wrong kind. The
    // 1000000001 characters are the 1000000000 decimals asked for and one more.
    struct {
        const char* name;
        std::vector<Val> args;
        const char* message;
        // Refused calls mostly leave undefined, but string_split_ext still leaves an array, so the
        // kind is stated for each row.
        uint32_t resultKind;
    } const cases[] = {
        {"string_ext", {R(1), Val::Array({})}, "string_ext :: argument 0 is not a string", KIND_UNDEFINED},
        {"string_ext", {S("{0}"), R(1)}, "string_ext :: argument 1 is not an array", KIND_UNDEFINED},
        {"string_ext", {S("{0}")}, "string_ext :: argument 1 is not an array", KIND_UNDEFINED},
        {"string_split_ext", {S("a"), S("-")}, "string_split_ext :: argument 1 is not an array", KIND_ARRAY},
        {"string_join_ext", {S(","), S("x")}, "string_build_ext :: argument 1 is not an array", KIND_UNDEFINED},
        {"string_concat_ext", {S("x")}, "string_build_ext :: argument 0 is not an array", KIND_UNDEFINED},
        {"string_concat", {}, "string_concat :: needs at least 1 argument to operate on", KIND_UNDEFINED},
        {"string_format", {R(1), R(0), R(1e9)},
         "string_format :: a width of 1000000001 characters is more than a string can hold", KIND_UNDEFINED},
    };
    for (const auto& c : cases) {
        Val result = CallBuiltin(c.name, c.args);
        EXPECT_EQ(reports.Take(), c.message) << c.name;
        EXPECT_EQ(result.Kind(), c.resultKind) << c.name;
    }
}

// Calls the substitution function directly, with C strings and a count. In "{1}{0}{2}{" the first
// two become B and A, "{2}" lies past the count of 2 and is copied, and so is the brace that is
// never closed. With a count of 0 nothing is replaced, and a null format gives an empty text.
TEST_F(StringBuildTest, SubstitutionServiceCopiesWhatItCannotReplace) {
    const char* texts[] = {"A", "B"};
    EXPECT_EQ(String_SubstitutePlaceholders("{1}{0}{2}{", texts, 2), "BA{2}{");
    EXPECT_EQ(String_SubstitutePlaceholders("{0}", texts, 0), "{0}");
    EXPECT_EQ(String_SubstitutePlaceholders(nullptr, texts, 2), "");
    // Twelve entries make two-digit placeholders reachable: "{10}" must be read as index 10 and
    // not as index 1 followed by a stray 0.
    const char* many[12] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten", "eleven"};
    EXPECT_EQ(String_SubstitutePlaceholders("{10}{1}{11}", many, 12), "ten1eleven");
}

// Text that is not a handle's text, or names no handle, gives undefined
// without a report.
TEST_F(StringBuildTest, HandleParseRefusesQuietly) {
    const char* texts[] = {"sprite 3", "ref sprite", "ref nosuchkind 3", "ref buffer -1", "ref layer", ""};
    for (const char* text : texts) {
        EXPECT_EQ(CallBuiltin("handle_parse", {S(text)}).Kind(), KIND_UNDEFINED) << text;
    }
    // A well-formed text gives a reference. The kind is asserted first because the two reads below
    // take the value apart as a reference.
    Val layer = CallBuiltin("handle_parse", {S("ref layer 12")});
    ASSERT_EQ(layer.Kind(), KIND_REF);
    EXPECT_EQ(RValue_RefKindOf(&layer.v), REFKIND_LAYER);
    EXPECT_EQ(RValue_RefIndexOf(&layer.v), 12);
    // Only the low 32 bits, which hold the index, are compared: "x" is not a number and the index
    // comes out as 0.
    EXPECT_EQ(CallBuiltin("handle_parse", {S("ref particle_emitter x")}).v.v64 & 0xFFFFFFFF, 0);
    EXPECT_FALSE(reports.Reported());
}
}  // namespace
