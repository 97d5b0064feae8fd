// The Texture window: any entry of the texture table with its figures,
// shown over a checkerboard at half a power of two of the window's width,
// with a zoom tooltip under the mouse.
#include "Files/Debug/DebugOverlayWindows.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/TextureGroups.h"

#include <imgui.h>

#include <algorithm>

namespace {

ImU32 TextureWindowColour(const float rgb[3]) { return ImGui::ColorConvertFloat4ToU32(ImVec4(rgb[0], rgb[1], rgb[2], 1)); }

void TextureWindowChecker(ImDrawList* draw, ImVec2 origin, float w, float h, float square, ImU32 light, ImU32 dark) {
    int row = 0;
    for (float y = 0; y < h; y += square, ++row) {
        int column = 0;
        for (float x = 0; x < w; x += square, ++column) {
            const bool lit = ((row + column) & 1) == 0;
            draw->AddRectFilled(ImVec2(origin.x + x, origin.y + y),
                                ImVec2(origin.x + std::min(x + square, w), origin.y + std::min(y + square, h)),
                                lit ? light : dark);
        }
    }
}

void TextureWindowRow(const char* name, int value) {
    ImGui::TextUnformatted(name);
    ImGui::NextColumn();
    ImGui::Text("%d", value);
    ImGui::NextColumn();
}

}  // namespace

int DebugOverlay_TextureDisplayWidth(float available) {
    int power = 1;
    while (power < available && power < (1 << 20)) power <<= 1;
    return power / 2;
}

void QXTextureView::Draw() {
    ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Textures###Texture", &open)) {
        ImGui::Columns(2);
        const int count = std::max(1, g_TextureCount);
        textureIndex = std::max(0, std::min(textureIndex, count - 1));
        TexturePage* entry = GR_Texture_Get(textureIndex, false, false, true, false);
        ImGui::TextUnformatted("Texture Index");
        ImGui::NextColumn();
        ImGui::SliderInt("##1", &textureIndex, 0, count - 1, "%d");
        ImGui::NextColumn();
        if (entry != nullptr) {
            TextureWindowRow("width", entry->imageWidth);
            TextureWindowRow("height", entry->imageHeight);
            ImGui::TextUnformatted("group");
            ImGui::NextColumn();
            const TextureGroup* group = entry->group >= 0 && entry->group < g_TextureGroupCount
                                            ? TextureGroup_Get(entry->group)
                                            : nullptr;
            ImGui::TextUnformatted(group != nullptr && group->name != nullptr ? group->name : "<unknown>");
            ImGui::NextColumn();
            TextureWindowRow("index in group", entry->pageInGroup);
            TextureWindowRow("num mips", entry->mipSetting);
        }
        ImGui::Columns(1);
        ImGui::Checkbox("Grid Enable", &grid);
        const ImGuiColorEditFlags swatch = ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoAlpha;
        ImGui::SameLine();
        ImGui::ColorEdit3("dark", dark, swatch);
        ImGui::SameLine();
        ImGui::ColorEdit3("light", light, swatch);
        ImGui::SameLine();
        ImGui::Checkbox("Draw Alpha Enable", &drawAlpha);
        ImGui::SameLine();
        ImGui::Checkbox("Tooltip Zoom Enable", &tooltipZoom);
        ImGui::TextUnformatted("zoom");
        ImGui::SameLine();
        ImGui::SliderInt("##2", &zoom, 1, 5);
        if (entry == nullptr || entry->texture == nullptr || entry->imageWidth == 0) {
            ImGui::TextUnformatted("texture is NULL");
        } else {
            const float w = static_cast<float>(DebugOverlay_TextureDisplayWidth(ImGui::GetContentRegionAvail().x));
            const float h = static_cast<float>(entry->imageHeight) * w / static_cast<float>(entry->imageWidth);
            const ImVec2 origin = ImGui::GetCursorScreenPos();
            ImDrawList* draw = ImGui::GetWindowDrawList();
            if (grid && h > 0)
                TextureWindowChecker(draw, origin, w, h, 32, TextureWindowColour(light), TextureWindowColour(dark));
            if (drawAlpha) draw->AddRectFilled(origin, ImVec2(origin.x + w, origin.y + h), IM_COL32_WHITE);
            // The page may be larger than its image: show the image's part.
            const ImVec2 uvMax(entry->imageWidth * entry->invTextureWidth, entry->imageHeight * entry->invTextureHeight);
            ImGui::Image(static_cast<ImTextureID>(entry->texture), ImVec2(w, h), ImVec2(0, 0), uvMax);
            if (tooltipZoom && ImGui::IsItemHovered() && w > 0 && h > 0) {
                const float z = static_cast<float>(1 << zoom), region = 128.0f / z;
                const ImVec2 mouse = ImGui::GetIO().MousePos;
                const float rx = std::max(0.0f, std::min(mouse.x - origin.x - region / 2, w - region));
                const float ry = std::max(0.0f, std::min(mouse.y - origin.y - region / 2, h - region));
                const float shown = std::min(64.0f * z, 256.0f);
                ImGui::BeginTooltip();
                const ImVec2 at = ImGui::GetCursorScreenPos();
                TextureWindowChecker(ImGui::GetWindowDrawList(), at, shown, shown, 16, TextureWindowColour(light),
                                     TextureWindowColour(dark));
                ImGui::Image(static_cast<ImTextureID>(entry->texture), ImVec2(shown, shown),
                             ImVec2(rx / w * uvMax.x, ry / h * uvMax.y),
                             ImVec2((rx + region) / w * uvMax.x, (ry + region) / h * uvMax.y));
                ImGui::EndTooltip();
            }
        }
    }
    EndWindow();
    ImGui::End();
}
