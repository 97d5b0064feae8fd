// The texture groups' debug table: where each text of it goes, which groups
// get a line, and the status column placed past every group name, the
// runner's own groups' too.
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugClassicDraw.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureGroupsDebug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Feeds hand-made texture groups to TextureGroups_DebugInfoLines and compares the placed texts it
// returns. That function reads the global group table, so TableOf points the globals at a test
// vector for the length of one call. Expected positions are worked out from the overlay's own line
// height and text width, so they follow the font.
TextureGroup Group(const char* name, bool loaded, bool fetched) {
    TextureGroup g{};
    g.name = name;
    g.loadType = 1;
    g.loaded = loaded ? 1 : 0;
    g.fetched = fetched ? 1 : 0;
    return g;
}

// The table of these groups, the game's table put back afterwards.
std::vector<TextureGroupDebugLine> TableOf(std::vector<TextureGroup> groups) {
    TextureGroup* const savedGroups = g_TextureGroups;
    const int32_t savedCount = g_TextureGroupCount;
    // The globals borrow the by-value parameter's storage, which dies on return, so the saved
    // pointer and count must both be back before then.
    g_TextureGroups = groups.data();
    g_TextureGroupCount = static_cast<int32_t>(groups.size());
    std::vector<TextureGroupDebugLine> lines = TextureGroups_DebugInfoLines();
    g_TextureGroups = savedGroups;
    g_TextureGroupCount = savedCount;
    return lines;
}

struct Want {
    float x, y;
    const char* text;
};

void ExpectLines(const std::vector<TextureGroupDebugLine>& got, const std::vector<Want>& want) {
    // A size mismatch ends this helper at once, which keeps the loop from indexing past the
    // shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_FLOAT_EQ(got[i].x, want[i].x) << want[i].text;
        EXPECT_FLOAT_EQ(got[i].y, want[i].y) << want[i].text;
        EXPECT_EQ(got[i].text, want[i].text);
    }
}

TEST(TextureGroupTable, TitleHeaderAndOneLinePerGroupButTheRunnersOwn) {
    const float line = DebugOverlay_LineHeight();
    // Short names: the status column stands at 200 + 10.
    ExpectLines(TableOf({Group("tg_game", true, true), Group("__ZZ__runner", false, false),
                         Group("tg_levels", true, false), Group("tg_music", false, false)}),
                {
                    {10, 100, "Texture Group Info"},
                    {10, 100 + 2 * line, "Name:"},
                    {210, 100 + 2 * line, "Status:"},
                    {10, 100 + 3 * line, "tg_game"},
                    {210, 100 + 3 * line, "Fetched"},
                    {10, 100 + 4 * line, "tg_levels"},
                    {210, 100 + 4 * line, "Loaded"},
                    {10, 100 + 5 * line, "tg_music"},
                    {210, 100 + 5 * line, "Unloaded"},
                });
}

TEST(TextureGroupTable, StatusColumnClearsTheWidestNameEvenOfAGroupWithNoLine) {
    const std::string wide = "__ZZ__" + std::string(60, 'W');
    const int width = DebugOverlay_TextWidth(wide.c_str(), static_cast<int>(wide.size()));
    // At 200 or less the column would stay at its least place and the test would prove nothing.
    ASSERT_GT(width + 20, 200) << "the name must be wider than the column's least place";
    const float line = DebugOverlay_LineHeight();
    // Names start at x 10 and the column clears the widest by 20, so a width of 300 would put it
    // at 330.
    const float status = static_cast<float>(width + 20 + 10);
    ExpectLines(TableOf({Group(wide.c_str(), true, true), Group("tg_a", false, false)}),
                {
                    {10, 100, "Texture Group Info"},
                    {10, 100 + 2 * line, "Name:"},
                    {status, 100 + 2 * line, "Status:"},
                    {10, 100 + 3 * line, "tg_a"},
                    {status, 100 + 3 * line, "Unloaded"},
                });
    // No groups: the title and the header alone.
    EXPECT_EQ(TableOf({}).size(), 3u);
}

}  // namespace
