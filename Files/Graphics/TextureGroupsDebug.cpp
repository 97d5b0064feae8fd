/*
 * Works out the debug table as a list of positioned texts, then draws that list entry by entry.
 * Group names and statuses are read afresh on every call, and nothing is kept between calls. A
 * first pass over the groups measures the names to place the status column, and a second pass adds
 * the rows.
 */
#include "Files/Graphics/TextureGroupsDebug.h"

#include <algorithm>
#include <cstring>

#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugClassicDraw.h"
#include "Files/Graphics/TextureGroups.h"

namespace {

constexpr float kTexGroupTableLeft = 10.0f;
constexpr float kTexGroupTableTop = 100.0f;

const char* TexGroupStatusText(int status) {
    switch (status) {
        case TEXGROUP_UNLOADED: return "Unloaded";
        case TEXGROUP_LOADING: return "Loading";
        case TEXGROUP_LOADED: return "Loaded";
        case TEXGROUP_FETCHED: return "Fetched";
        default: return "Unknown";
    }
}

// An empty text stands in for a missing group or name, because strlen, strncmp and std::string all
// need a real pointer.
const char* TexGroupName(int index) {
    const TextureGroup* group = TextureGroup_Get(index);
    return group != nullptr && group->name != nullptr ? group->name : "";
}

}  // namespace

std::vector<TextureGroupDebugLine> TextureGroups_DebugInfoLines() {
    const float line = DebugOverlay_LineHeight();
    // The status column clears every name, the runner's own groups' too.
    int widest = 0;
    for (int i = 0; i < g_TextureGroupCount; ++i) {
        const char* name = TexGroupName(i);
        widest = std::max(widest, DebugOverlay_TextWidth(name, static_cast<int>(std::strlen(name))));
    }
    // A widest name of 150 gives max(200, 170) + 10 = 210, and one of 300 gives 320 + 10 = 330.
    const float status = static_cast<float>(std::max(200, widest + 20) + 10);
    std::vector<TextureGroupDebugLine> lines = {
        {kTexGroupTableLeft, kTexGroupTableTop, "Texture Group Info"},
        {kTexGroupTableLeft, kTexGroupTableTop + 2 * line, "Name:"},
        {status, kTexGroupTableTop + 2 * line, "Status:"},
    };
    float y = kTexGroupTableTop + 3 * line;
    for (int i = 0; i < g_TextureGroupCount; ++i) {
        const char* name = TexGroupName(i);
        // Skipped before y moves on, so a hidden group leaves no blank row.
        if (std::strncmp(name, "__ZZ__", 6) == 0) continue;
        lines.push_back({kTexGroupTableLeft, y, name});
        lines.push_back({status, y, TexGroupStatusText(TextureGroup_GetStatus(i))});
        y += line;
    }
    return lines;
}

void TextureGroups_DrawDebugInfo() {
    for (const TextureGroupDebugLine& line : TextureGroups_DebugInfoLines())
        DebugOverlay_PrintOutlined(0xFF000000u, 0xFFFFFFFFu, line.x, line.y, "%s", line.text.c_str());
}
