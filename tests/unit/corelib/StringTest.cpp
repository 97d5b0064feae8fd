// Measuring, searching, cutting, editing, case mapping, classifying,
// trimming and walking strings. Positions count characters from 1.
#include <clocale>
#include <string>

#include "CoreLibCalls.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/SharedString.h"
#include "tests/support/LoweredStringLimit.h"

namespace {
using StringTest = CoreLibTest;

// A table argument that is either a text or a number. The constructors are implicit so that rows
// can mix both in one braced list, and the choice is kept in isText until Make() turns it into a
// Val.
struct Arg {
    bool isText;
    std::string text;
    double number;
    Arg(const char* t) : isText(true), text(t), number(0) {}
    Arg(double d) : isText(false), number(d) {}
    // Needed for literals such as 0: with only the const char* and double constructors, 0 could
    // convert equally well to a null pointer or to a double and the call would be ambiguous.
    Arg(int i) : isText(false), number(i) {}
    Val Make() const { return isText ? S(text.c_str()) : R(number); }
};

// Turns a row's arguments into values in the same order, just before the call.
std::vector<Val> Make(const std::vector<Arg>& args) {
    std::vector<Val> out;
    for (const Arg& a : args) out.push_back(a.Make());
    return out;
}

// A row whose result is compared as text.
struct TextCase {
    const char* name;
    std::vector<Arg> args;
    const char* expected;
};

// A row whose result must be a number and is compared exactly, which works because the expected
// values are whole numbers.
struct NumberCase {
    const char* name;
    std::vector<Arg> args;
    double expected;
};

TEST_F(StringTest, TextResults) {
    // Position 0 acts like 1 in string_char_at, string_copy and string_delete. string_delete
    // counts a negative position from the end, and a negative count deletes backwards from and
    // including the position: "hello", 3, -2 removes characters 3 and 2 and leaves "hlo". Matches
    // in string_replace_all do not overlap, so "aaaa" holds two of "aa". ansi_char keeps the low
    // byte: 321 is 256 + 65, hence "A". Writing byte 0 with string_set_byte_at ends the text
    // there. The hex bytes around "x y" are a no-break space and an ideographic space.
    const TextCase cases[] = {
        {"string_char_at", {"héllo", 2}, "é"},
        {"string_char_at", {"héllo", 0}, "h"},
        {"string_char_at", {"héllo", 6}, ""},
        {"string_copy", {"hello", 0, 2}, "he"},
        {"string_copy", {"hello", 1, 2}, "he"},
        {"string_copy", {"hello", 6, 2}, ""},
        {"string_copy", {"hello", 2, -1}, ""},
        {"string_copy", {"héllo", 2, 99}, "éllo"},
        {"string_delete", {"hello", 0, 1}, "ello"},
        {"string_delete", {"hello", 1, 1}, "ello"},
        {"string_delete", {"hello", -1, 1}, "hell"},
        {"string_delete", {"hello", 3, -2}, "hlo"},
        {"string_delete", {"hello", 9, -1}, "hello"},
        {"string_delete", {"héllo", 2, 2}, "hlo"},
        {"string_insert", {"XY", "hello", 3}, "heXYllo"},
        {"string_insert", {"XY", "hello", -4}, "XYhello"},
        {"string_insert", {"XY", "hello", 99}, "helloXY"},
        {"string_replace", {"a-b-c", "-", "+"}, "a+b-c"},
        {"string_replace_all", {"a-b-c", "-", "+"}, "a+b+c"},
        {"string_replace_all", {"aaaa", "aa", "b"}, "bb"},
        {"string_replace_all", {"abc", "", "x"}, "abc"},
        {"string_replace_all", {"éaé", "é", "e"}, "eae"},
        {"string_repeat", {"ab", 3}, "ababab"},
        {"string_repeat", {"ab", 0}, ""},
        {"string_repeat", {"ab", -4}, ""},
        {"string_letters", {"a1-b2é"}, "ab"},
        {"string_digits", {"a1-b2é3"}, "123"},
        {"string_lettersdigits", {"a1-b2é"}, "a1b2"},
        {"string_hash_to_newline", {"a#b\\#c"}, "a\r\nb#c"},
        {"string_trim", {"  x  "}, "x"},
        {"string_trim", {"\xC2\xA0\t x y\xE3\x80\x80"}, "x y"},
        {"string_trim_start", {"  x  "}, "x  "},
        {"string_trim_end", {"  x  "}, "  x"},
        {"chr", {0x20AC}, "\xE2\x82\xAC"},
        {"chr", {0}, ""},
        {"chr", {0x1F600}, "\xF0\x9F\x98\x80"},
        {"ansi_char", {321}, "A"},
        {"ansi_char", {256}, ""},
        {"string_set_byte_at", {"abc", 2, 0x5A}, "aZc"},
        {"string_set_byte_at", {"abc", 2, 0}, "a"},
        {"string_lower", {"HeLLo"}, "hello"},
        {"string_upper", {"HeLLo 1"}, "HELLO 1"},
    };
    // Each row needs at least one argument, since the failure text looks at args[0]; its text is
    // shown only if it is one, as chr and ansi_char take a number.
    for (const TextCase& c : cases) {
        Val result = CallBuiltin(c.name, Make(c.args));
        EXPECT_EQ(result.StringText(), c.expected) << c.name << " " << (c.args[0].isText ? c.args[0].text : "");
    }
    EXPECT_FALSE(reports.Reported());
}

TEST_F(StringTest, NumberResults) {
    // A forward search includes its start position, so "a" in "banana" from 3 is found at 4, and a
    // backward search from 5 also ends at 4. string_count counts overlapping matches, giving 3 for
    // "aa" in "aaaa", unlike string_replace_all. string_ord_at gives 0 one past the end and -1
    // beyond that. string_byte_at clamps its position: 99 reads the last byte, 'c', whose code
    // happens to be 99 as well, and -5 reads 'a', 97.
    const NumberCase cases[] = {
        {"string_length", {"héllo"}, 5},
        {"string_length", {""}, 0},
        {"string_byte_length", {"héllo"}, 6},
        {"string_ord_at", {"héllo", 2}, 233},
        {"string_ord_at", {"abc", 4}, 0},
        {"string_ord_at", {"abc", 5}, -1},
        {"string_ord_at", {"abc", -3}, 'a'},
        {"ord", {"€"}, 0x20AC},
        {"ord", {""}, 0},
        {"string_pos", {"", "abc"}, 1},
        {"string_pos", {"bc", "abc"}, 2},
        {"string_pos", {"abcd", "abc"}, 0},
        {"string_pos", {"l", "héllo"}, 3},
        {"string_pos_ext", {"a", "banana", 3}, 4},
        {"string_pos_ext", {"a", "banana", -1}, 0},
        {"string_pos_ext", {"", "abc", 10}, 4},
        {"string_pos_ext", {"a", "banana", 0}, 2},
        {"string_last_pos", {"a", "banana"}, 6},
        {"string_last_pos", {"a", ""}, 0},
        {"string_last_pos", {"é", "éaé"}, 3},
        {"string_last_pos_ext", {"a", "banana", 5}, 4},
        {"string_last_pos_ext", {"a", "abc", 10}, 1},
        {"string_last_pos_ext", {"a", "banana", -2}, 0},
        {"string_count", {"aa", "aaaa"}, 3},
        {"string_count", {"", "abc"}, 3},
        {"string_count", {"é", "éxé"}, 2},
        {"string_byte_at", {"", 1}, 0},
        {"string_byte_at", {"abc", 99}, 99},
        {"string_byte_at", {"abc", -5}, 97},
        {"string_byte_at", {"é", 2}, 0xA9},
    };
    for (const NumberCase& c : cases) {
        Val result = CallBuiltin(c.name, Make(c.args));
        // The kind is checked apart from the value, because a boolean or an integer kind could
        // carry the same number.
        EXPECT_EQ(result.Kind(), KIND_NUMBER) << c.name;
        EXPECT_EQ(result.Number(), c.expected) << c.name << " " << (c.args[0].isText ? c.args[0].text : "") << " "
                                               << (c.args.size() > 1 && c.args[1].isText ? c.args[1].text : "");
    }
}

TEST_F(StringTest, PrefixAndSuffixTests) {
    // An empty part matches at both ends, and a part longer than the string must give false
    // without being compared past the string's bounds.
    struct {
        const char* name;
        const char* str;
        const char* part;
        bool expected;
    } const cases[] = {
        {"string_starts_with", "hello", "he", true}, {"string_starts_with", "hello", "", true},
        {"string_starts_with", "he", "hello", false}, {"string_starts_with", "hello", "lo", false},
        {"string_ends_with", "hello", "lo", true},    {"string_ends_with", "hello", "", true},
        {"string_ends_with", "lo", "hello", false},   {"string_ends_with", "hello", "he", false},
    };
    for (const auto& c : cases) {
        Val result = CallBuiltin(c.name, {S(c.str), S(c.part)});
        // The result must be a real boolean; its value is then read through Number(), where
        // nonzero means true.
        EXPECT_EQ(result.Kind(), KIND_BOOL);
        EXPECT_EQ(result.Number() != 0.0, c.expected) << c.name << " " << c.str << " " << c.part;
    }
}

TEST_F(StringTest, TrimWithListedStrings) {
    // The listed strings are removed whole and repeatedly: "x.ab.ab" loses ".ab" twice. Several
    // items work together, so "<" and ">" strip both sides of "<<x>>". An empty item removes
    // nothing and must not keep the trimming going forever, and an item longer than the text,
    // "xab" against "ab", does not match.
    struct {
        const char* name;
        const char* str;
        std::vector<const char*> items;
        const char* expected;
    } const cases[] = {
        {"string_trim_start", "--x", {"-"}, "x"},
        {"string_trim_end", "x.ab.ab", {".ab"}, "x"},
        {"string_trim_start", "abc", {""}, "abc"},
        {"string_trim_start", "abc", {}, "abc"},
        {"string_trim", "<<x>>", {"<", ">"}, "x"},
        {"string_trim_end", "ab", {"xab"}, "ab"},
        {"string_trim", "aaa", {"a"}, ""},
    };
    for (const auto& c : cases) {
        // The items stay in this vector until the call is over, and the array is built anew for
        // each row, so no slot is left over from a longer list.
        std::vector<Val> items;
        for (const char* item : c.items) items.push_back(S(item));
        Val list;
        RValue_NewArray(&list.v);
        for (size_t i = 0; i < items.size(); ++i) Array_SetElement(&list.v, &items[i].v, nullptr, int32_t(i));
        EXPECT_EQ(CallBuiltin(c.name, {S(c.str), list}).StringText(), c.expected) << c.name << " " << c.str;
    }
    EXPECT_FALSE(reports.Reported());
}

TEST_F(StringTest, RefusedCallsReportTheirMessages) {
    // Val::Array takes the address of its items, so the number needs a name that outlives the
    // table.
    Val numberItem = R(3);
    // The spacing before the colons differs between the built-ins, and the comparison is exact.
    // For string_set_byte_at, position 0 is refused just like 4 in "abc", so the valid range is 1
    // to 3. Repeating 4 bytes 2000000000 times gives 8000000000, more than 32 bits hold, so the
    // message shows that the length is worked out without wrapping.
    struct {
        const char* name;
        std::vector<Val> args;
        const char* message;
    } const cases[] = {
        {"string_trim_start", {}, "string_trim_start:: function expects either 1 or 2 arguments"},
        {"string_trim_end", {S("a"), S("b"), S("c")}, "string_trim_end :: function expects either 1 or 2 arguments"},
        {"string_trim", {S("a"), S("b")}, "string_trim :: argument 1 is not an array"},
        {"string_trim", {S("a"), Val::Array({&numberItem})}, "string_trim :: argument1 should be an array of strings"},
        {"string_trim_start", {S("a"), Val::Array({&numberItem})},
         "string_trim_start :: argument1 should be an array of strings"},
        {"string_set_byte_at", {S("abc"), R(4), R(65)}, "string_set_byte_at : index beyond end of string"},
        {"string_set_byte_at", {S("abc"), R(0), R(65)}, "string_set_byte_at : index beyond end of string"},
        {"string_repeat", {S("abcd"), R(2000000000)},
         "string_repeat :: the result would be 8000000000 bytes long, more than a string can hold"},
        {"string_length", {Val::Undef()}, ""},
    };
    for (const auto& c : cases) {
        Val result = CallBuiltin(c.name, c.args);
        EXPECT_EQ(reports.Take(), c.message) << c.name;
        // A row with an empty message expects no report, and its result may then be of any kind;
        // the other rows must leave undefined.
        EXPECT_TRUE(!*c.message || result.Kind() == KIND_UNDEFINED) << c.name;
    }
}

// A text one byte past the limit is reported and not made (the result stays
// undefined); one that reaches the limit exactly is made.
TEST_F(StringTest, TextsPastTheStringLimitAreReported) {
    // Each accepted row comes to exactly 8 bytes and each refused row to 9: three times "abc",
    // "hello" with 4 more letters, 3 letters and two "+++", nine letters, or five digits with four
    // dashes.
    LoweredStringLimit limit(8);
    struct {
        const char* name;
        std::vector<Val> args;
        const char* made;  // null: refused
    } const cases[] = {
        {"string_repeat", {S("abcd"), R(2)}, "abcdabcd"},
        {"string_repeat", {S("abc"), R(3)}, nullptr},
        {"string_insert", {S("XYZ"), S("hello"), R(3)}, "heXYZllo"},
        {"string_insert", {S("XYZW"), S("hello"), R(3)}, nullptr},
        {"string_replace_all", {S("a-b-c"), S("-"), S("+++")}, nullptr},
        {"string_upper", {S("abcdefghi")}, nullptr},
        {"string_concat", {S("abcd"), S("efgh")}, "abcdefgh"},
        {"string_concat", {S("abcd"), S("efgh"), S("i")}, nullptr},
        {"string_join", {S("-"), R(1), R(2), R(3), R(4), R(5)}, nullptr},
    };
    for (const auto& c : cases) {
        Val result = CallBuiltin(c.name, c.args);
        if (c.made != nullptr) {
            EXPECT_EQ(result.StringText(), c.made) << c.name;
            EXPECT_FALSE(reports.Reported()) << c.name;
            continue;
        }
        // One message fits all refused rows only because each of them comes to 9 bytes. A new row
        // of another length would need its own number here.
        EXPECT_EQ(reports.Take(), std::string(c.name) + " :: the result would be 9 bytes long, more than a string can hold")
            << c.name;
        EXPECT_EQ(result.Kind(), KIND_UNDEFINED) << c.name;
    }
}

// Case mapping follows the process locale: the C locale maps ASCII only; a
// Unicode locale maps other characters too, each with its own encoding.
TEST_F(StringTest, CaseMappingFollowsTheLocale) {
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to. The locale belongs to the whole process, so it must be put back at the
    // end or later tests would run under another one.
    std::string saved = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(CallBuiltin("string_upper", {S("éa")}).StringText(), "éA");
    // setlocale returns null where the system has no such locale; the Unicode checks are then
    // skipped and only the C locale is tested.
    if (std::setlocale(LC_CTYPE, "C.UTF-8")) {
        // The sharp s has no single-character capital in the locale's mapping and stays as it is.
        EXPECT_EQ(CallBuiltin("string_upper", {S("éaß")}).StringText(), "ÉAß");
        EXPECT_EQ(CallBuiltin("string_lower", {S("ÉA")}).StringText(), "éa");
        // U+0130 (two bytes) lowers to "i" (one byte).
        EXPECT_EQ(CallBuiltin("string_lower", {S("\xC4\xB0")}).StringText(), "i");
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

// A callback that records each (character, position) it is given.
std::vector<std::string> g_visits;
// Notes a visit as "character@position", such as "a@1". A call with any other number of arguments
// is not recorded, so it shows up as a missing visit.
void RecordVisit(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc == 2) g_visits.push_back(std::string(SharedString_Text(args[0].str)) + "@" + std::to_string(int(args[1].real)));
}

TEST_F(StringTest, ForeachWalksForwardAndBackward) {
    // The built-in must be registered before its id is looked up, and the method made from that id
    // is the callback every walk below uses.
    Builtin_Register("test_record_visit", RecordVisit, 2);
    Val callback;
    ASSERT_TRUE(Method_FromFunctionId(&callback.v, Builtin_FindId("test_record_visit")));
    // The range is a start position and a count, both optional. Without a count the walk goes to
    // the end; a negative start counts from the end and a negative count walks backwards. A
    // backward walk from 4 in "abc" first visits the place past the end with an empty character,
    // giving "@4" and then "c@3", while a forward walk of 5 from 2 stops after "c@3".
    struct {
        std::vector<double> range;
        std::vector<std::string> expected;
    } const cases[] = {
        {{}, {"a@1", "b@2", "c@3"}},
        {{-1, -3}, {"c@3", "b@2", "a@1"}},
        {{2, 5}, {"b@2", "c@3"}},
        {{4, -1}, {"@4"}},
        {{4, -2}, {"@4", "c@3"}},
        {{0, 1}, {"a@1"}},
        {{-2}, {"b@2", "c@3"}},
        {{2, 0}, {}},
    };
    for (const auto& c : cases) {
        // The callback only appends, so the visits of the previous row must be dropped first.
        g_visits.clear();
        std::vector<Val> args{S("abc"), callback};
        for (double d : c.range) args.push_back(R(d));
        CallBuiltin("string_foreach", args);
        EXPECT_EQ(g_visits, c.expected) << testing::PrintToString(c.range);
    }
    g_visits.clear();
    // Walking back over "héllo" from 3 must step over both bytes of the "é" and still report it as
    // position 2.
    CallBuiltin("string_foreach", {S("héllo"), callback, R(3), R(-2)});
    EXPECT_EQ(g_visits, (std::vector<std::string>{"l@3", "é@2"}));
    // A string is not accepted as a callback, even as the name of something; the call is reported
    // instead.
    CallBuiltin("string_foreach", {S("abc"), S("not callable")});
    EXPECT_EQ(reports.Take(), "string_foreach :: argument 1 is neither a method or a function");
}
}  // namespace
