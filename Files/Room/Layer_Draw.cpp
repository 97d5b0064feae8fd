// Drawing backgrounds, sprite elements, single tiles and old tile blocks of a
// layer.
#include <algorithm>
#include <cmath>

#include "Files/Base/ErrorHook.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

// One vertex of the 16-byte untextured layout.
struct PlainVertex {
    float x, y, z;
    // Alpha sits in the top byte and the blend colour in the three below, as FillTarget packs it.
    uint32_t colour;
};

// alpha x 255 truncated into a byte; values beyond the integer range and
// not-a-number count as 0.
uint32_t AlphaByte(float alpha) {
    const double scaled = static_cast<double>(alpha) * 255.0;
    // Written as a negated test so that not-a-number, which fails both comparisons, is caught
    // before the cast, whose result would be undefined. An alpha of 0.5 scales to 127.5 and gives
    // 127; 2.0 scales to 510 and is clamped to 255.
    if (!(scaled > -2147483648.0 && scaled < 2147483648.0)) return 0;
    return static_cast<uint32_t>(std::clamp(static_cast<long>(scaled), 0L, 255L));
}

// A background without a sprite covers the whole render target with its
// colour, whatever view or camera is set.
void FillTarget(const BackgroundData& data) {
    // All three matrices are copied before being replaced, so the view being drawn can go on
    // unchanged afterwards.
    const Matrix44 world = Graphics::GetMatrix(MATRIX_WORLD);
    const Matrix44 view = Graphics::GetMatrix(MATRIX_VIEW);
    const Matrix44 projection = Graphics::GetMatrix(MATRIX_PROJECTION);
    Matrix44 identity;
    Matrix_Identity(&identity);
    // With identity matrices the vertex positions are already clip coordinates, so corners at -1
    // and 1 span the target.
    Graphics::SetMatrices(&identity, &identity, &identity);
    g_RenderStateManager.PushState();
    g_RenderStateManager.SetRenderState(rs::CULLMODE, 0);
    g_RenderStateManager.SetRenderState(rs::FOGENABLE, 0);
    // A blend of 0x112233 at alpha 0.5 packs to 0x7F112233; the mask keeps stray high bits of the
    // blend out of the alpha.
    const uint32_t colour = (static_cast<uint32_t>(data.blend) & 0xFFFFFFu) | AlphaByte(data.alpha) << 24;
    auto* v = static_cast<PlainVertex*>(Graphics::AllocVerts(PRIM_TRIANGLE_STRIP, nullptr, sizeof(PlainVertex), 4));
    // Without vertex memory the fill is skipped, but the matrices and states below must still be
    // put back.
    if (v != nullptr) {
        v[0] = {-1, -1, 1, colour};
        v[1] = {-1, 1, 1, colour};
        v[2] = {1, -1, 1, colour};
        v[3] = {1, 1, 1, colour};
    }
    // The quad must be submitted while the identity matrices and the changed states are still set;
    // flushed later, it would be drawn with the restored ones.
    Graphics::Flush();
    Graphics::SetMatrices(&world, &view, &projection);
    g_RenderStateManager.PopState(false);
}

// One tile: the region of the sprite's first image at its position plus the
// layer's offset, unless its box misses the area. The box culled is the
// tile's own, without the layer's offset; a negative scale turns it over its
// position.
void DrawTileRegion(const DrawArea& area, const CLayer* layer, int32_t spriteIndex, float x, float y, int32_t sourceX,
                    int32_t sourceY, int32_t width, int32_t height, float xscale, float yscale, int32_t blend,
                    float alpha) {
    CSprite* sprite = Sprite_Get(spriteIndex);
    if (sprite == nullptr) return;
    const float w = static_cast<float>(width) * xscale;
    const float h = static_cast<float>(height) * yscale;
    // With x 100, width 16 and xscale -2, w is -32 and the box runs from 68 to 100; without min
    // and max it would be inside out and wrongly culled.
    const float left = std::min(x, x + w), right = std::max(x, x + w);
    const float top = std::min(y, y + h), bottom = std::max(y, y + h);
    // The comparisons are strict, so a tile that just touches the edge of the area is still drawn.
    if (left > area.right || top > area.bottom || right < area.left || bottom < area.top) return;
    sprite->DrawPart(static_cast<uint32_t>(blend), 0, static_cast<float>(sourceX), static_cast<float>(sourceY),
                     static_cast<float>(width), static_cast<float>(height), x + layer->m_x, y + layer->m_y, xscale,
                     yscale, alpha);
}

}  // namespace

void Layer_DrawBackground(const DrawArea& area, const CLayer* layer, const CLayerBackgroundElement* element) {
    const BackgroundData* data = element->m_data;
    if (data == nullptr || !data->visible) return;
    CSprite* sprite = Sprite_Get(data->spriteIndex);
    if (sprite == nullptr) {
        FillTarget(*data);
        return;
    }
    if (sprite->NineSliceEnabled()) {
        ErrorHook_Report("Background can't draw sprites that have nine-slice drawing enabled\n");
        return;
    }
    float xScale = data->xscale, yScale = data->yscale;
    // Stretching replaces the element's own scales: a 64 pixel wide sprite in a 640 pixel wide
    // room gets 10. With no current room the element's scales stand.
    if (data->stretch && Run_Room != nullptr) {
        xScale = static_cast<float>(Run_Room->m_width) / static_cast<float>(sprite->width);
        yScale = static_cast<float>(Run_Room->m_height) / static_cast<float>(sprite->height);
    }
    // The image's top-left corner sits at the layer's offset.
    const int32_t xOrigin = sprite->xOrigin, yOrigin = sprite->yOrigin;
    // The origin belongs to the sprite itself, which other drawing uses too, so no return may come
    // between here and the restore below.
    sprite->xOrigin = sprite->yOrigin = 0;
    // The area goes in as left, top, width and height, not as four edges. An image index of 2.9
    // shows image 2.
    sprite->DrawTiled(data->htiled, data->vtiled, static_cast<uint32_t>(data->blend), std::trunc(data->imageIndex),
                      layer->m_x, layer->m_y, xScale, yScale, area.left, area.top, area.right - area.left,
                      area.bottom - area.top, data->alpha);
    sprite->xOrigin = xOrigin;
    sprite->yOrigin = yOrigin;
}

void Layer_DrawSprite(const CLayer* layer, const CLayerSpriteElement* element) {
    CSprite* sprite = Sprite_Get(element->m_spriteIndex);
    if (sprite == nullptr) return;
    sprite->Draw(static_cast<uint32_t>(element->m_blend), element->m_imageIndex, element->m_x + layer->m_x,
                 element->m_y + layer->m_y, element->m_xscale, element->m_yscale, element->m_angle, element->m_alpha);
}

void Layer_DrawTile(const DrawArea& area, const CLayer* layer, const CLayerTileElement* element) {
    if (!element->m_visible) return;
    DrawTileRegion(Layer_CullArea(area), layer, element->m_index, element->m_x, element->m_y, element->m_sourceX, element->m_sourceY,
                   element->m_width, element->m_height, element->m_xscale, element->m_yscale, element->m_blend,
                   element->m_alpha);
}

void Layer_DrawOldTiles(const DrawArea& area, const CLayer* layer, const CLayerOldTilemapElement* element) {
    // Worked out once for all blocks, since nothing in the loop changes the world matrix.
    const DrawArea cull = Layer_CullArea(area);
    for (const TileBlock* block = element->m_firstBlock; block != nullptr; block = block->m_next) {
        // The second bound keeps the index inside the slot array whatever the used count says.
        for (int32_t i = 0; i < block->used && i < kTileBlockSlots; ++i) {
            const TileSlot& slot = block->slots[i];
            if (!slot.visible) continue;
            const RoomTileRecord& t = slot.tile;
            // Placement and source come from the tile record, but blend and alpha from the slot
            // around it.
            DrawTileRegion(cull, layer, t.spriteIndex, t.x, t.y, t.sourceX, t.sourceY, t.width, t.height, t.xscale,
                           t.yscale, slot.blend, slot.alpha);
        }
    }
}
