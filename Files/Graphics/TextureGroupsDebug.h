#pragma once
// The texture groups' debug table, drawn on the overlay's page in its debug
// font while the overlay's mask has OVERLAY_TEXGROUP_PAGE set: a title, a
// header row, then each group's name and status, one line each. Groups
// whose names begin with "__ZZ__" are the runner's own and get no line.
#include <string>
#include <vector>

struct TextureGroupDebugLine {
    float x, y;
    std::string text;
};

// The table's texts and where each one's outlined text starts.
std::vector<TextureGroupDebugLine> TextureGroups_DebugInfoLines();
// Draws them in white outlined in black.
void TextureGroups_DrawDebugInfo();
