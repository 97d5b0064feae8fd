/*
 * Checks how Dialog_BreakLines cuts a text into lines and how WindowIcon_Build packs pixels behind
 * a width and height. The breaker reports start/count spans into the caller's text, and a helper
 * turns them back into strings for comparison. The icon comes back as an allocated array that the
 * caller frees.
 */
#include "Linux/DialogLines.h"
#include "Linux/WindowIcon.h"
#include "Platform/MemoryManager.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const char* text, int perLine) {
    DialogLine lines[64];
    const int count = Dialog_BreakLines(text, perLine, lines, 64);
    std::vector<std::string> out;
    // The count can exceed the array's 64 entries, so the loop needs both bounds.
    for (int i = 0; i < count && i < 64; ++i) out.emplace_back(text + lines[i].start, lines[i].count);
    return out;
}

TEST(DialogBreakLines, BreaksAfterTheLastBlankCommaOrFullStop) {
    // 48 characters fit in a message dialog: (480 - 40) / 9.
    const std::string text = "The quick brown fox jumps over the lazy dog and then runs far away.";
    const auto lines = Lines(text.c_str(), 48);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "The quick brown fox jumps over the lazy dog and ");
    EXPECT_EQ(lines[1], "then runs far away.");
    // The first six characters are "one,tw", so the cut falls after the comma.
    EXPECT_EQ(Lines("one,two.three", 6), (std::vector<std::string>{"one,", "two.", "three"}));
}

TEST(DialogBreakLines, CutsWordsLongerThanALine) {
    EXPECT_EQ(Lines("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
}

TEST(DialogBreakLines, LineBreaksEndLinesAndAreSkipped) {
    EXPECT_EQ(Lines("ab\r\n\ncd\nef", 10), (std::vector<std::string>{"ab", "cd", "ef"}));
    // A leading break yields an empty line, though the run of breaks above yields none.
    EXPECT_EQ(Lines("\nab", 10), (std::vector<std::string>{"", "ab"}));
    EXPECT_TRUE(Lines("", 10).empty());
}

TEST(DialogBreakLines, CountsLinesBeyondTheOutputArray) {
    DialogLine lines[2];
    EXPECT_EQ(Dialog_BreakLines("aaaa", 1, lines, 2), 4);
    EXPECT_EQ(lines[1].start, 1);
}

TEST(WindowIcon, PacksRgbaAsArgbLongs) {
    const unsigned char rgba[] = {0x11, 0x22, 0x33, 0x44, 0xFF, 0x00, 0x80, 0xFF};
    long count = 0;
    long* icon = WindowIcon_Build(rgba, 2, 1, &count);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(icon[0], 2);
    EXPECT_EQ(icon[1], 1);
    // Alpha moves from last byte to top: 11 22 33 44 becomes 0x44112233.
    EXPECT_EQ(icon[2], 0x44112233L);
    EXPECT_EQ(icon[3], 0xFFFF0080L);
    MemoryManager::Free(icon);
    EXPECT_EQ(WindowIcon_Build(rgba, 0, 1, &count), nullptr);
    EXPECT_EQ(count, 0);
}

}  // namespace
