// Source lines of code positions, "#line" sections, and breakpoint patching.
#include <gtest/gtest.h>

#include "Files/Code/VMDebugInfo.h"
#include "Platform/MemoryManager.h"

TEST(DebugLines, EntryLookup) {
    const DebugLineEntry table[] = {{8, 0}, {20, 10}, {40, 25}};
    EXPECT_EQ(DebugInfo_FindEntry(table, 3, 4), nullptr);
    EXPECT_EQ(DebugInfo_FindEntry(table, 3, 8), &table[0]);
    EXPECT_EQ(DebugInfo_FindEntry(table, 3, 39), &table[1]);
    EXPECT_EQ(DebugInfo_FindEntry(table, 3, 1000), &table[2]);
    EXPECT_EQ(DebugInfo_FindEntry(nullptr, 3, 8), nullptr);
    EXPECT_EQ(DebugInfo_FindEntry(table, 0, 8), nullptr);
    EXPECT_STREQ(DebugInfo_GetSourceLine(nullptr, "x"), "<unknown source line>");
}

TEST(DebugLines, LinesWithoutDirectivesCountFromOne) {
    static const char source[] = "a = 1;\nb = 2;\n\xC3\xA9t\xC3\xA9 = 3;\n";
    struct Case {
        int32_t position;
        int32_t line;
        const char* text;
    } cases[] = {{0, 1, "a = 1;"}, {8, 2, "b = 2;"}, {16, 3, "\xC3\xA9t\xC3\xA9 = 3;"}};
    for (const Case& c : cases) {
        DebugLineEntry entry{0, c.position};
        EXPECT_EQ(DebugInfo_GetLine(&entry, source, nullptr), c.line) << c.position;
        EXPECT_STREQ(DebugInfo_GetSourceLine(&entry, source), c.text) << c.position;
    }
}

TEST(DebugLines, LineDirectivesNameSections) {
    static const char source[] = "x = 0;\n\n#line Section 40\ny = 1;\nz = 2;";
    DebugLineEntry first{0, 0};
    char* name = nullptr;
    EXPECT_EQ(DebugInfo_GetLine(&first, source, &name), 1);
    EXPECT_EQ(name, nullptr);
    // A directive two characters after a newline renumbers from that newline:
    // the empty line is 40, the directive 41, y 42 and z (code point 33) 43.
    DebugLineEntry last{0, 33};
    EXPECT_EQ(DebugInfo_GetLine(&last, source, &name), 43);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Section");
    MemoryManager::Free(name);
}

TEST(DebugLines, BreakpointsPatchAndRestoreTheExactWord) {
    uint32_t code[] = {0x12345678u, 0x9ABCDEF0u};
    VMDebug_ResetBreakpoints();
    g_BreakpointTable.slots[0] = BreakpointSlot{code[1], &code[1], nullptr};
    VMDebug_PatchBreakpoints();
    EXPECT_EQ(code[1], VMDEBUG_BREAKPOINT_WORD);
    EXPECT_EQ(code[0], 0x12345678u);
    VMDebug_UnpatchBreakpoints();
    EXPECT_EQ(code[1], 0x9ABCDEF0u);
    g_BreakpointTable.suspended = true;
    VMDebug_PatchBreakpoints();
    EXPECT_EQ(code[1], 0x9ABCDEF0u);
    VMDebug_ResetBreakpoints();
}
