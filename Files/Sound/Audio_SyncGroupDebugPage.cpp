// Laying out and drawing the sync-group page of the debug overlay.
#include "Files/Sound/Audio_SyncGroupDebugPage.h"
#include "Files/Debug/Debug.h"
#include "Files/Sound/Audio_Interface.h"
#include "ZZAL/src/Audio_SyncGroups.h"
#include <cstdarg>
#include <cstdio>

namespace {

constexpr uint32_t OUTLINE = 0xff000000u;
constexpr uint32_t WHITE = 0xffffffffu;
constexpr uint32_t RED = 0xff0000ffu;
constexpr uint32_t GREEN = 0xff00ff00u;
// The bytes run alpha, blue, green, red from the top, so 0xff00ffff is red plus green: yellow.
constexpr uint32_t YELLOW = 0xff00ffffu;
constexpr uint32_t BLUE = 0xffff0000u;
constexpr uint32_t MAGENTA = 0xffff00ffu;
constexpr float LEFT = 10.0f;
constexpr float TOP = 100.0f;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    // A longer text is cut to 1023 bytes and still terminated, as vsnprintf never writes past the
    // size it is given.
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

DebugPageItem Text(uint32_t colour, float x, float y, std::string text) {
    return {false, colour, x, y, 0.0f, 0.0f, std::move(text)};
}

// Tracks of a stopped group show its state; a playing one shows which
// tracks are silent (green) and heard (red).
uint32_t TrackColour(int32_t sourceState, bool silent) {
    // State 1 and any value not listed take the default, where the silent flag picks the colour.
    switch (sourceState) {
        case 0: return YELLOW;
        case 2: return BLUE;
        case 3: return MAGENTA;
        default: return silent ? GREEN : RED;
    }
}

}  // namespace

std::vector<DebugPageItem> SyncGroupDebugPage(int32_t result, const SyncGroupDebugInfo& info, float lineHeight) {
    std::vector<DebugPageItem> page;
    // Without a good result only the group count is shown; the rest of the record is not read.
    if (result != 0) {
        page.push_back(Text(WHITE, LEFT, TOP, Format("Audio Sync Count %d", info.groupCount)));
        return page;
    }
    page.push_back(Text(WHITE, LEFT, TOP,
                        Format("Audio Sync Count %d Debug %d, %d channels, %d fails", info.groupCount, info.groupIndex,
                               info.trackCount, info.underruns)));
    // With a line height of 20 the heading is at 100, the bars at 140 and the first track at 180.
    const float barRow = TOP + 2.0f * lineHeight;
    for (int32_t i = 0; i < info.queuedBuffers; ++i) {
        // Bars are 100 wide at steps of 105, which leaves a gap of 5: the third starts at 10 + 210
        // = 220.
        page.push_back({true, WHITE, LEFT + 105.0f * static_cast<float>(i), barRow, 100.0f, lineHeight, {}});
        // The progress is scaled by the bar's width, so 0.5 puts the mark at x 60. It is pushed
        // after its bar because items are drawn in page order.
        if (i == 0) page.push_back({true, RED, LEFT + 100.0f * info.bufferProgress, barRow, 1.0f, lineHeight, {}});
    }
    // Shares the bars' row and follows them in the page, so the text is drawn over them. It is
    // there with no buffers queued too.
    page.push_back(Text(WHITE, LEFT, barRow, Format("%d buffers queued", info.queuedBuffers)));
    float y = barRow + 2.0f * lineHeight;
    // A null track array gives no track lines, whatever the count says.
    for (int32_t i = 0; info.tracks && i < info.trackCount; ++i, y += lineHeight) {
        const SyncGroupTrackDebugInfo& track = info.tracks[i];
        page.push_back(Text(TrackColour(info.sourceState, track.silent), LEFT, y,
                            Format("Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", track.trackIndex,
                                   track.name ? track.name : "NULL", static_cast<long long>(track.streamLength),
                                   track.channels, track.sampleRate, static_cast<long long>(track.trackTotal),
                                   static_cast<long long>(info.decodedFrames))));
    }
    return page;
}

void Audio_DrawSyncGroupDebug() {
    if (Audio_IsDisabled()) return;
    int32_t count = 0;
    Audio_ReportResult(ZZAL_SyncGroupDebugGetTrackCount(&count));
    // The engine is asked twice: first for the count that sizes this array, then for the records.
    // A zero or negative count gives an empty array, which is passed on as null.
    std::vector<SyncGroupTrackDebugInfo> tracks(count > 0 ? static_cast<size_t>(count) : 0);
    SyncGroupDebugInfo info{};
    info.tracks = tracks.empty() ? nullptr : tracks.data();
    // The tracks pointer must be set before this call, as it tells the engine where the records
    // go. The result also chooses between the full page and the single count line.
    const int32_t result = static_cast<int32_t>(Audio_ReportResult(ZZAL_SyncGroupDebugGetInfo(&info)));
    // The engine fills at most the records it was given room for.
    if (info.trackCount > count) info.trackCount = count;
    // The page holds its own formatted strings. They are printed through "%s", so a percent sign
    // in a track's name is not read as a format.
    for (const DebugPageItem& item : SyncGroupDebugPage(result, info, DebugOverlay_LineHeight())) {
        if (item.filled)
            DebugOverlay_FillRect(item.colour, item.x, item.y, item.width, item.height);
        else
            DebugOverlay_PrintOutlined(OUTLINE, item.colour, item.x, item.y, "%s", item.text.c_str());
    }
}
