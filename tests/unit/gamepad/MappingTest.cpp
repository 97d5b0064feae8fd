// The controller mapping database: parsing lines, printing them back,
// adding texts and finding a device's mapping, and reading standard inputs
// through a mapping.
#include <gtest/gtest.h>

#include "Files/IO/GamepadMapping.h"
#include "tests/support/CaptureConsole.h"
#include <cmath>
#include <memory>
#include <string>

namespace {

struct MappingDeleter {
    // Parsed mappings belong to the caller, not to the database, so each test must free its own.
    // unique_ptr skips the deleter for null, which covers the lines that fail to parse.
    void operator()(GamepadMapping* m) const { GamepadMapping_FreeUnowned(m); }
};
using MappingPtr = std::unique_ptr<GamepadMapping, MappingDeleter>;

MappingPtr Parse(const std::string& line) { return MappingPtr(GamepadMapping_Parse(line.c_str())); }

struct EntryCase {
    const char* value;
    GamepadMappingEntry expected;
};

TEST(GamepadMappingParse, ValuesBecomeEntries) {
    // Buttons and axes carry a hat mask of -1, while a hat whose mask can't be read carries 0. In
    // "h0.4" the third character after the letter is the 4; in "h10.4" it is the dot, and a number
    // starting there reads as 0. A number too large for 32 bits stops at 2147483647 instead of
    // wrapping. The sign and the "~" are separate modifier bits, so "-a1~" carries both.
    const EntryCase cases[] = {
        {"b3", {GAMEPAD_ENTRY_BUTTON, 3, -1, 0}},
        {"a2", {GAMEPAD_ENTRY_AXIS, 2, -1, 0}},
        {"a2~", {GAMEPAD_ENTRY_AXIS, 2, -1, GAMEPAD_MOD_INVERTED}},
        // The mark must follow a one-digit axis number.
        {"a12~", {GAMEPAD_ENTRY_AXIS, 12, -1, 0}},
        {"+a3", {GAMEPAD_ENTRY_AXIS, 3, -1, GAMEPAD_MOD_POSITIVE}},
        {"-a3", {GAMEPAD_ENTRY_AXIS, 3, -1, GAMEPAD_MOD_NEGATIVE}},
        {"-a1~", {GAMEPAD_ENTRY_AXIS, 1, -1, GAMEPAD_MOD_NEGATIVE | GAMEPAD_MOD_INVERTED}},
        {"h0.4", {GAMEPAD_ENTRY_HAT, 0, 4, 0}},
        {"h1.8", {GAMEPAD_ENTRY_HAT, 1, 8, 0}},
        // The mask is read three characters after the letter.
        {"h10.4", {GAMEPAD_ENTRY_HAT, 10, 0, 0}},
        // Short values end where the text ends.
        {"h", {GAMEPAD_ENTRY_HAT, 0, 0, 0}},
        {"h1", {GAMEPAD_ENTRY_HAT, 1, 0, 0}},
        {"a", {GAMEPAD_ENTRY_AXIS, 0, -1, 0}},
        {"b99999999999", {GAMEPAD_ENTRY_BUTTON, 2147483647, -1, 0}},
    };
    for (const EntryCase& c : cases) {
        GamepadMappingEntry e;
        GamepadMapping_ParseValue(&e, c.value);
        EXPECT_EQ(e.kind, c.expected.kind) << c.value;
        EXPECT_EQ(e.index, c.expected.index) << c.value;
        EXPECT_EQ(e.hatMask, c.expected.hatMask) << c.value;
        EXPECT_EQ(e.modifiers, c.expected.modifiers) << c.value;
    }
}

// The sign is taken before the letter is looked at, so "+q1" keeps the positive modifier although
// q names no kind of input. A lone "-" has no letter at all and fails the same way. Of the
// expected entries only the modifiers are compared.
TEST(GamepadMappingParse, ABadValueLetterIsLoggedAndKeepsItsSign) {
    RunnerConsoleCapture console;
    const EntryCase cases[] = {{"z5", {}}, {"+q1", {GAMEPAD_ENTRY_NONE, -1, -1, GAMEPAD_MOD_POSITIVE}}, {"-", {0, -1, -1, 2}}};
    for (const EntryCase& c : cases) {
        GamepadMappingEntry e;
        GamepadMapping_ParseValue(&e, c.value);
        EXPECT_EQ(e.kind, GAMEPAD_ENTRY_NONE) << c.value;
        EXPECT_EQ(e.modifiers, c.expected.modifiers) << c.value;
    }
    EXPECT_EQ(console.text,
              "Unable to parse gamepad mapping value - z5Unable to parse gamepad mapping value - +q1"
              "Unable to parse gamepad mapping value - -");
}

TEST(GamepadMappingParse, Lines) {
    // After the GUID and the name come key and value pairs. The unknown key "bogus" does not end
    // the line, since the platform after it is still read. Entry positions are fixed by key: a is
    // 0, b is 1, y is 3 and leftx is 16.
    MappingPtr m = Parse("03000000deadbeef0000000000000000,My Pad,a:b0,B:b1,leftx:a0,bogus:b7,y:,platform:Linux,");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->guid, "03000000deadbeef0000000000000000");
    EXPECT_EQ(m->name, "My Pad");
    EXPECT_EQ(m->platform, GAMEPAD_PLATFORM_LINUX);
    EXPECT_FALSE(m->ownedByDatabase);
    EXPECT_EQ(m->entries[0].kind, GAMEPAD_ENTRY_BUTTON);
    EXPECT_EQ(m->entries[1].index, 1);  // keys ignore case
    EXPECT_EQ(m->entries[16].kind, GAMEPAD_ENTRY_AXIS);
    EXPECT_EQ(m->entries[3].kind, GAMEPAD_ENTRY_NONE);  // empty value skipped

    // A field without a colon ends the line.
    m = Parse("g,n,a:b0,stop,b:b1");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->entries[0].kind, GAMEPAD_ENTRY_BUTTON);
    EXPECT_EQ(m->entries[1].kind, GAMEPAD_ENTRY_NONE);

    // Platform names match whatever their letter case. The unknown name BeOS reads as Windows,
    // whereas a line with no platform field at all counts as Linux.
    const std::pair<const char*, int32_t> platforms[] = {{"g,n,platform:Windows", GAMEPAD_PLATFORM_WINDOWS},
                                                         {"g,n,platform:mac os x", GAMEPAD_PLATFORM_MACOSX},
                                                         {"g,n,platform:Android", GAMEPAD_PLATFORM_ANDROID},
                                                         {"g,n,platform:LINUX", GAMEPAD_PLATFORM_LINUX},
                                                         {"g,n,platform:BeOS", GAMEPAD_PLATFORM_WINDOWS},
                                                         {"g,n,", GAMEPAD_PLATFORM_LINUX}};
    for (const auto& [line, platform] : platforms) {
        m = Parse(line);
        ASSERT_NE(m, nullptr) << line;
        EXPECT_EQ(m->platform, platform) << line;
    }
    // A line needs two commas, one closing the GUID and one closing the name: "g,n," above is
    // enough, "one,comma" is not.
    for (const char* bad : {"", "no commas", "one,comma"}) EXPECT_EQ(Parse(bad), nullptr) << bad;
}

TEST(GamepadMappingParse, HugeAndOddLines) {
    std::string huge = "g,n,";
    while (huge.size() < (1u << 20)) huge += "a:b0,leftx:a1~,dpup:h0.1,";
    MappingPtr m = Parse(huge);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->entries[12].hatMask, 1);
    EXPECT_EQ(Parse(std::string(1u << 20, 'x')), nullptr);
    // GUID texts of any length or alphabet are kept as written and match no device.
    const std::string odd = std::string(",Empty,a:b0,\n") + std::string(100, 'f') + ",Long,a:b0,\n" +
                            "\xff\xfe\x01,Binary,a:b0,\n03000000ZZCD00000102000010000000,Not hex,a:b0,\n";
    // AddText returns how many lines it added. Each new mapping goes in front, so the head is the
    // last line of the text.
    EXPECT_EQ(GamepadMapping_AddText(odd.c_str(), odd.size()), 4);
    EXPECT_EQ(GamepadMapping_Head()->guid, "03000000ZZCD00000102000010000000");
    constexpr uint8_t kZeros[16] = {};
    EXPECT_EQ(GamepadMapping_FindByGUID(kZeros), nullptr);
    std::string name(1u << 20, 'n');
    m = Parse("g," + name + ",a:b0");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name.size(), name.size());
}

TEST(GamepadMappingToString, WritesKeysInTableOrderWithoutSigns) {
    // The platform follows the name wherever the line had it, and is written even when the line
    // had none. Keys come in table order, so a precedes dpup though the second line begins with
    // dpup. A sign or "~" on a value is dropped but a sign on the key stays: "+leftx:+a0" prints
    // as "+leftx:a0". The mask of "h10.4" was already 0 after parsing, hence "h10.0".
    const std::pair<const char*, const char*> cases[] = {
        {"g,Pad,+leftx:+a0", "g,Pad,platform:linux,+leftx:a0,"},
        {"g,Pad,platform:Windows,dpup:h0.1,a:b0,leftx:a2~", "g,Pad,platform:Windows,a:b0,dpup:h0.1,leftx:a2,"},
        {"g,Pad,platform:mac os x", "g,Pad,platform:Mac OS X,"},
        {"g,Pad,platform:android,misc6:b9,back:b8", "g,Pad,platform:android,back:b8,misc6:b9,"},
        {"g,Pad,x:h10.4", "g,Pad,platform:linux,x:h10.0,"},
    };
    for (const auto& [line, text] : cases) {
        MappingPtr m = Parse(line);
        ASSERT_NE(m, nullptr) << line;
        EXPECT_EQ(GamepadMapping_ToString(m.get()), text) << line;
    }
}

// GUIDs of this test's own, so that lookups meet nothing the start-up added.
constexpr uint8_t kGuidA[16] = {0x03, 0, 0, 0, 0xab, 0xcd, 0, 0, 0x01, 0x02, 0, 0, 0x10, 0, 0, 0};

TEST(GamepadMappingDatabase, TextsAddTheirGoodLinesAndTheNewestWins) {
    RunnerConsoleCapture console;
    const std::string guid = GamepadMapping_FormatGUID(kGuidA);
    EXPECT_EQ(guid, "03000000abcd00000102000010000000");
    EXPECT_EQ(GamepadMapping_AddText(nullptr, 10), 0);
    const std::string text = "\n# a comment\r\n" + guid + ",Old,a:b0,platform:Linux,\r\n\r\n" +
                             "03000000ABCD00000102000010000000,New,a:b1,platform:Linux,\n" + guid +
                             ",Windows one,a:b2,platform:Windows,\nbroken line\n";
    // Old, New and Windows one are added. The comment is skipped silently, and of the two blank
    // lines, one empty and one with only a carriage return, a single one is logged.
    EXPECT_EQ(GamepadMapping_AddText(text.c_str(), text.size()), 3);
    EXPECT_EQ(console.text, "Unable to parse mapping string - \nUnable to parse mapping string - broken line\n");
    // The lookup ignores letter case: New was written with ABCD, while the formatted GUID has
    // abcd. It passes over the Windows line at the head and stops at New before reaching Old.
    const GamepadMapping* found = GamepadMapping_FindByGUID(kGuidA);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "New");  // the Windows line is newer but not of this platform
    EXPECT_TRUE(found->ownedByDatabase);
    EXPECT_EQ(GamepadMapping_Head()->name, "Windows one");

    // The length bounds the text even without a terminating zero.
    const std::string later = guid + ",Later,a:b3,platform:Linux,XYZ";
    EXPECT_EQ(GamepadMapping_AddText(later.c_str(), later.size() - 3), 1);
    EXPECT_EQ(GamepadMapping_FindByGUID(kGuidA)->name, "Later");
    EXPECT_EQ(GamepadMapping_FindByGUID(kGuidA)->entries[0].index, 3);

    constexpr uint8_t kUnknown[16] = {0xff};
    EXPECT_EQ(GamepadMapping_FindByGUID(kUnknown), nullptr);
}

// Raw device values for the value table.
struct RawPad {
    float axes[8] = {};
    float buttons[4] = {};
    int32_t hats[1] = {};
};

struct ValueCase {
    const char* line;
    // Position in the mapping's entries: 0 is a, 1 b, 6 lefttrigger, 7 righttrigger, 12 dpup, 13
    // dpdown, 16 leftx and 19 lefty.
    int input;
    RawPad raw;
    float expected;
};

TEST(GamepadMappingValue, StandardInputsFromRawValues) {
    auto axis = [](int index, float v) {
        RawPad r;
        r.axes[index] = v;
        return r;
    };
    RawPad pressed;
    pressed.buttons[2] = 1.0f;
    // Hat values are bit masks: 1 answers "h0.1" and 2 does not.
    RawPad hatUp;
    hatUp.hats[0] = 1;
    RawPad hatRight;
    hatRight.hats[0] = 2;
    // A trigger on a whole axis is rescaled from -1..1 to 0..1, so -1 gives 0 and 1 gives 1. With
    // a signed value the size of the deflection counts instead: "righttrigger:-a3" at -0.5 gives
    // 0.5. Inversion comes before the sign is applied, so "-a6~" at 1 becomes -1, lies in the
    // negative half and gives 1. An axis number past the device reads -1; buttons and hats past it
    // read 0.
    const ValueCase cases[] = {
        {"g,n,leftx:a0", 16, axis(0, 0.3f), 0.3f},
        {"g,n,leftx:a0", 16, axis(0, -1.0f), -1.0f},
        {"g,n,lefttrigger:a2", 6, axis(2, -1.0f), 0.0f},
        {"g,n,lefttrigger:a2", 6, axis(2, 1.0f), 1.0f},
        {"g,n,lefttrigger:b2", 6, pressed, 1.0f},
        {"g,n,dpup:h0.1", 12, hatUp, 1.0f},
        {"g,n,dpup:h0.1", 12, hatRight, 0.0f},
        // Half keys come before the whole axis; each answers its half only.
        {"g,n,+leftx:+a0,-leftx:-a0", 16, axis(0, 0.4f), 0.4f},
        {"g,n,+leftx:+a0,-leftx:-a0", 16, axis(0, -0.4f), -0.4f},
        {"g,n,-lefty:-a1,lefty:a5", 19, axis(1, -0.25f), -0.25f},
        {"g,n,-lefty:-a1,lefty:a5", 19, axis(5, 0.5f), 0.0f},  // a1 at rest is valid for "-"
        // A d-pad on the two halves of an axis rests at 0 and reads 1 at full deflection.
        {"g,n,dpup:-a7,dpdown:+a7", 12, axis(7, 0.0f), 0.0f},
        {"g,n,dpup:-a7,dpdown:+a7", 12, axis(7, -1.0f), 1.0f},
        {"g,n,dpup:-a7,dpdown:+a7", 12, axis(7, 1.0f), 0.0f},
        {"g,n,dpup:-a7,dpdown:+a7", 13, axis(7, 1.0f), 1.0f},
        {"g,n,dpup:-a7,dpdown:+a7", 13, axis(7, -0.5f), 0.0f},
        {"g,n,righttrigger:-a3", 7, axis(3, -0.5f), 0.5f},
        // "~" inverts the raw axis.
        {"g,n,leftx:a0~", 16, axis(0, 0.3f), -0.3f},
        {"g,n,lefttrigger:a2~", 6, axis(2, 1.0f), 0.0f},
        {"g,n,dpup:-a6~", 12, axis(6, 1.0f), 1.0f},
        // Raw numbers beyond the device read as the bottom of the range.
        {"g,n,leftx:a9", 16, RawPad{}, -1.0f},
        {"g,n,a:b9", 0, pressed, 0.0f},
        {"g,n,a:b-3", 0, pressed, 0.0f},
        {"g,n,dpup:h5.1", 12, hatUp, 0.0f},
        {"g,n,a:b2", 1, pressed, 0.0f},  // nothing mapped
    };
    for (const ValueCase& c : cases) {
        MappingPtr m = Parse(c.line);
        ASSERT_NE(m, nullptr) << c.line;
        const float v = getMappedPadValueForMappingInput(m.get(), c.input, c.raw.axes, 8, c.raw.buttons, 4,
                                                         c.raw.hats, 1);
        EXPECT_NEAR(v, c.expected, 1e-6) << c.line << " input " << c.input;
    }
    EXPECT_EQ(getMappedPadValueForMappingInput(nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), 0.0f);
}

TEST(GamepadMappingValue, UsedRawInputsAreMarked) {
    // b40 lies past the five buttons and b-1 before them, so neither leaves a mark, and the hat
    // marks no button or axis. dpup and dpdown share axis 7, which still reads 1.
    MappingPtr m = Parse("g,n,a:b0,b:b3,x:b40,leftx:a1,dpup:-a7,dpdown:+a7,guide:h0.1,y:b-1");
    // The 9s show that unused places are written to 0, not left as they were.
    uint8_t buttons[5] = {9, 9, 9, 9, 9};
    GamepadMapping_MarkButtons(m.get(), buttons, 5);
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    EXPECT_EQ(std::string(buttons, buttons + 5), std::string("\1\0\0\1\0", 5));
    uint8_t axes[8];
    GamepadMapping_MarkAxes(m.get(), axes, 8);
    EXPECT_EQ(std::string(axes, axes + 8), std::string("\0\1\0\0\0\0\0\1", 8));
}

}  // namespace
