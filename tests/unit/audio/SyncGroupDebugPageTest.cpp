// The debug overlay's sync-group page as laid out from an engine record:
// the heading, a bar per queued buffer with the play mark, and a line per
// track in the colour of the source's state.
#include "Files/Sound/Audio_SyncGroupDebugPage.h"
#include <gtest/gtest.h>

namespace sync_group_debug_page_test {

constexpr uint32_t WHITE = 0xffffffffu;

TEST(SyncGroupDebugPage, AFailedReadShowsOnlyTheGroupCount) {
    SyncGroupDebugInfo info{};
    info.groupCount = 3;
    std::vector<DebugPageItem> page = SyncGroupDebugPage(5, info, 12.0f);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].text, "Audio Sync Count 3");
    EXPECT_FALSE(page[0].filled);
}

TEST(SyncGroupDebugPage, HeadingBarsAndTrackLines) {
    SyncGroupTrackDebugInfo tracks[2] = {{0, "drums", 2, 48000, 96000, 96000, false},
                                         {1, "bass%d", 2, 48000, 0, 48000, true}};
    SyncGroupDebugInfo info{2, 1, 1, 12345, 2, 4, 0.25f, 2, tracks};
    const float L = 12.0f;
    std::vector<DebugPageItem> page = SyncGroupDebugPage(0, info, L);
    ASSERT_EQ(page.size(), 7u);
    EXPECT_EQ(page[0].text, "Audio Sync Count 2 Debug 1, 2 channels, 4 fails");
    EXPECT_EQ(page[0].x, 10.0f);
    EXPECT_EQ(page[0].y, 100.0f);

    struct Rect {
        uint32_t colour;
        float x, width;
    };
    const Rect bars[] = {{WHITE, 10.0f, 100.0f}, {0xff0000ffu, 35.0f, 1.0f}, {WHITE, 115.0f, 100.0f}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const DebugPageItem& item = page[1 + i];
        EXPECT_TRUE(item.filled);
        EXPECT_EQ(item.colour, bars[i].colour);
        EXPECT_EQ(item.x, bars[i].x);
        EXPECT_EQ(item.y, 100.0f + 2 * L);
        EXPECT_EQ(item.width, bars[i].width);
        EXPECT_EQ(item.height, L);
    }
    EXPECT_EQ(page[4].text, "2 buffers queued");
    EXPECT_EQ(page[4].y, 100.0f + 2 * L);
    EXPECT_EQ(page[5].text, "Channel 0 : drums : 96000 bytes 2 channels 48000 hz synclen 96000 (12345)");
    EXPECT_EQ(page[5].y, 100.0f + 4 * L);
    EXPECT_EQ(page[6].y, 100.0f + 5 * L);
}

// A name is shown as it is, never read as a format.
TEST(SyncGroupDebugPage, TrackColoursFollowTheSourceState) {
    SyncGroupTrackDebugInfo tracks[2] = {{0, "heard", 1, 44100, 10, 10, false},
                                         {1, "bass%d", 1, 44100, 10, 10, true}};
    struct Case {
        int32_t sourceState;
        uint32_t heard, silent;
    };
    const Case cases[] = {
        {0, 0xff00ffffu, 0xff00ffffu},  // initial: yellow
        {1, 0xff0000ffu, 0xff00ff00u},  // playing: red heard, green silent
        {2, 0xffff0000u, 0xffff0000u},  // paused: blue
        {3, 0xffff00ffu, 0xffff00ffu},  // stopped: magenta
        {7, 0xff0000ffu, 0xff00ff00u},  // anything else as playing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceState);
        SyncGroupDebugInfo info{1, 0, c.sourceState, 0, 0, 0, 0.0f, 2, tracks};
        std::vector<DebugPageItem> page = SyncGroupDebugPage(0, info, 10.0f);
        ASSERT_EQ(page.size(), 4u);
        EXPECT_EQ(page[2].colour, c.heard);
        EXPECT_EQ(page[3].colour, c.silent);
        EXPECT_EQ(page[3].text, "Channel 1 : bass%d : 10 bytes 1 channels 44100 hz synclen 10 (0)");
        EXPECT_EQ(page[3].y, 100.0f + 5 * 10.0f);
    }
}

}  // namespace sync_group_debug_page_test
