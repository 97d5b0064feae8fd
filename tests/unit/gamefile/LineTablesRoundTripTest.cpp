// The line tables and source texts the builder writes into the
// debug-information file, read back by the runner's loader beside the game
// file and looked up as error reports look them up.
#include "GameFileTestEnv.h"

#include "Files/Code/VMDebugInfo.h"
#include "Files/Runner/DebugInfo.h"
#include "tools/gamebuild/SectionRegistry.h"

#include <string>

namespace {

class LineTablesRoundTrip : public GameDirectoryTest {};

// Forty two-byte characters on line 3: positions counted in bytes instead of
// characters would land 40 characters (several lines) too far.
std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

const std::string kMain =
    "# main.game: code units whose lines the debug file gives\n"
    "include \"lib.game\"\n"
    "# " + Repeated("\xC3\xA9", 40) + "\n"
    "[script twice args=1]\n"
    "    push.v arg.argument0\n"
    "    push.v arg.argument0\n"
    "    add.v.v\n"
    "    ret.v\n"
    "\n"
    "[init]\n"
    "    push.s \"h\xC3\xA9llo w\xC3\xB6rld\"\n"
    "    conv.s.v\n"
    ".entry inner args=0\n"
    "    call.i show_debug_message 1   # a comment stays in the text\n"
    "    popz.v\n";

const std::string kLib =
    "# lib.game\n"
    "[code lib_unit]\n"
    "    push.i.e 1\n"
    "    popz.i\n";

TEST_F(LineTablesRoundTrip, EveryInstructionHasItsSourceLineAndText) {
    WriteFile("src/main.game", kMain);
    WriteFile("src/lib.game", kLib);
    gamebuild::Game game;
    gamebuild::CompileFile(root + "/src/main.game", game);
    game.Finish();
    ASSERT_TRUE(game.HasDebugFile());
    WriteFile("assets/game.unx", game.GameFileBytes());
    WriteFile("assets/game.zzdebug", game.DebugFileBytes());
    LoadNamed("game.unx");
    ASSERT_NE(nullptr, DebugImage) << output;

    // Code indices in the order the units appear (the included file's
    // first), each unit's entries after it; byte positions by the
    // instruction lengths: 4 bytes, plus 4 for a variable, string or call.
    struct Case {
        int code;
        int32_t position;
        int line;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 3, "    push.i.e 1"},
        {0, 4, 4, "    popz.i"},
        {1, 0, 5, "    push.v arg.argument0"},
        {1, 8, 6, "    push.v arg.argument0"},
        {1, 12, 6, "    push.v arg.argument0"},  // the extra word belongs to its instruction
        {1, 16, 7, "    add.v.v"},
        {1, 20, 8, "    ret.v"},
        {2, 0, 11, "    push.s \"h\xC3\xA9llo w\xC3\xB6rld\""},
        {2, 8, 12, "    conv.s.v"},
        {2, 12, 14, "    call.i show_debug_message 1   # a comment stays in the text"},
        {2, 20, 15, "    popz.v"},
        {3, 12, 14, "    call.i show_debug_message 1   # a comment stays in the text"},  // the entry shares its block
    };
    for (const Case& c : cases) {
        const uint32_t* record = DebugInfo_GetForCode(c.code);
        ASSERT_NE(nullptr, record) << c.code;
        const auto* table = reinterpret_cast<const DebugLineEntry*>(record + 1);
        const DebugLineEntry* entry = DebugInfo_FindEntry(table, static_cast<int32_t>(record[0] / 2), c.position);
        const char* source = DebugInfo_GetSource(c.code);
        EXPECT_EQ(c.line, DebugInfo_GetLine(entry, source, nullptr)) << c.code << " at " << c.position;
        EXPECT_STREQ(c.text, DebugInfo_GetSourceLine(entry, source)) << c.code << " at " << c.position;
    }

    // Each code unit quotes the whole file it was written in.
    EXPECT_STREQ(kLib.c_str(), DebugInfo_GetSource(0));
    EXPECT_STREQ(kMain.c_str(), DebugInfo_GetSource(1));
    EXPECT_EQ(DebugInfo_GetSource(1), DebugInfo_GetSource(3));
    EXPECT_EQ(nullptr, DebugInfo_GetForCode(4));
    EXPECT_EQ(nullptr, DebugInfo_GetSource(4));
}

TEST_F(LineTablesRoundTrip, LineTablesWrittenByHandAreKept) {
    gamebuild::Game game;
    gamebuild::CompileSource("[code unit]\n    exit.i\n[debug DBGI]\nu32 0\nu32 0\n", "test.game", game);
    game.Finish();
    WriteFile("assets/game.unx", game.GameFileBytes());
    WriteFile("assets/game.zzdebug", game.DebugFileBytes());
    LoadNamed("game.unx");
    ASSERT_NE(nullptr, DebugImage) << output;
    EXPECT_EQ(nullptr, DebugInfo_GetForCode(0));
    EXPECT_EQ(nullptr, DebugInfo_GetSource(0));
}

} // namespace
