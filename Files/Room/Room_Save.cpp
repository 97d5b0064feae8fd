// Writing a live room into a saved game: settings, views, layers with the
// element kinds that are saved, then the active and the deactivated
// instances (Room_Restore.cpp reads it back).
#include <initializer_list>

#include "Files/Buffer/Buffer_StateStream.h"
#include "Files/Code/DoubleTrunc.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"

namespace {

// Lays a room out as one long run of values whose meaning comes only from their position, so the
// order of the calls is the format and any change here has to be matched where the values are
// read. CRoom::SaveState drives the work, handing each view to SaveView, each layer to SaveLayer
// and both instance lists to SaveInstances. Lists of varying length go in behind their count. A
// tilemap's cells follow its width and height instead.
void SaveView(BufferStateStream& s, const RoomView& view) {
    s.Flag(view.visible);
    // The view rectangle is held in floats but stored as 32-bit integers, so a fraction is lost: a
    // viewX of 10.75 is saved as 10.
    for (float f : {view.viewX, view.viewY, view.viewW, view.viewH}) s.S32(Double_TruncToInt32(f));
    for (int32_t v : {view.portX, view.portY, view.portW, view.portH}) s.S32(v);
    s.F32(view.angle);
    for (int32_t v : {view.borderH, view.borderV, view.speedH, view.speedV, view.objectFollowed, view.surfaceId,
                      view.cameraId})
        s.S32(v);
}

// A script value as a whole number: -1 for a method or a struct.
int32_t LayerScriptWord(const RValue& value) {
    if (RValue_IsObject(&value)) return -1;
    // A value that is not a number gives its raw 32-bit word instead of being converted.
    return RValue_IsNumber(&value) ? Double_TruncToInt32(value.real) : value.v32;
}

int32_t EffectWord(const RValue& value) {
    // Undefined has to be caught before LayerScriptWord, which would store whatever its 32-bit
    // word holds.
    if (RValue_IsUndefined(&value) || RValue_IsObject(&value)) return -1;
    return LayerScriptWord(value);
}

int32_t CountKind(const CLayer& layer, int32_t kind) {
    int32_t count = 0;
    for (const CLayerElement* e = layer.m_firstElement; e != nullptr; e = e->m_next)
        if (e->m_type == kind) ++count;
    return count;
}

void SaveBackground(BufferStateStream& s, const BackgroundData& b) {
    s.Flag(b.visible);
    s.Flag(b.foreground);
    s.S32(b.spriteIndex);
    s.Flag(b.htiled);
    s.Flag(b.vtiled);
    s.F32(b.xscale);
    s.F32(b.yscale);
    s.Flag(b.stretch);
    s.S32(b.blend);
    s.F32(b.alpha);
    s.F32(b.imageIndex);
    s.F32(b.imageSpeed);
    s.S32(b.speedType);
}

void SaveTilemap(BufferStateStream& s, const CLayerTilemapElement& t) {
    s.S32(t.m_tilesetIndex);
    s.Text(t.m_name);
    s.F32(t.m_x);
    s.F32(t.m_y);
    s.S32(t.m_width);
    s.S32(t.m_height);
    s.F32(t.m_frame);
    // The product is taken in 64 bits, since 70000 x 70000 would overflow 32. With no cell array
    // the count is 0, so a 3 x 2 tilemap skips the first loop and the second writes six zeros.
    const int64_t cells = t.m_cells != nullptr ? static_cast<int64_t>(t.m_width) * t.m_height : 0;
    for (int64_t i = 0; i < cells; ++i) s.U32(t.m_cells[i]);
    // A tilemap without cells still has its width x height in the stream.
    for (int64_t i = cells; i < static_cast<int64_t>(t.m_width) * t.m_height; ++i) s.U32(0);
    s.U32(t.m_mask);
}

void SaveSprite(BufferStateStream& s, const CLayerSpriteElement& e) {
    s.S32(e.m_spriteIndex);
    s.F32(e.m_imageSpeed);
    s.S32(e.m_speedType);
    s.F32(e.m_xscale);
    s.F32(e.m_yscale);
    s.F32(e.m_angle);
    s.U32(static_cast<uint32_t>(e.m_blend));
    s.F32(e.m_alpha);
    s.F32(e.m_x);
    s.F32(e.m_y);
}

void SaveTile(BufferStateStream& s, const CLayerTileElement& e) {
    s.Flag(e.m_visible);
    s.S32(e.m_index);
    s.F32(e.m_x);
    s.F32(e.m_y);
    s.S32(e.m_width);
    s.S32(e.m_height);
    s.F32(e.m_xscale);
    s.F32(e.m_yscale);
    s.F32(e.m_spare);
    s.U32(static_cast<uint32_t>(e.m_blend));
    s.F32(e.m_alpha);
    s.S32(e.m_sourceX);
    s.S32(e.m_sourceY);
}

// The cast is unchecked: the kind passed in must be the one whose elements really are of type
// Element.
template <typename Element, typename Save>
void SaveElements(BufferStateStream& s, const CLayer& layer, int32_t kind, Save save) {
    // The count must come from the same test as the loop below, or the values after this list
    // would be read from the wrong place.
    s.S32(CountKind(layer, kind));
    for (const CLayerElement* e = layer.m_firstElement; e != nullptr; e = e->m_next)
        if (e->m_type == kind) save(s, *static_cast<const Element*>(e));
}

void SaveLayer(BufferStateStream& s, const CLayer& layer) {
    s.S32(layer.m_id);
    s.Text(layer.m_name);
    s.S32(layer.m_depth);
    for (float f : {layer.m_x, layer.m_y, layer.m_hspeed, layer.m_vspeed}) s.F32(f);
    s.Flag(layer.m_visible);
    s.Flag(layer.m_dynamic);
    s.S32(LayerScriptWord(layer.m_beginScript));
    s.S32(LayerScriptWord(layer.m_endScript));
    s.S32(EffectWord(layer.m_effect));
    s.S32(layer.m_shader);
    // A background element without data has nothing to save but its defaults.
    s.S32(CountKind(layer, LAYER_ELEMENT_BACKGROUND));
    // Backgrounds do not go through SaveElements because their values sit behind m_data, which may
    // be null. The element is already counted by then, so it still has to write a full record.
    for (const CLayerElement* e = layer.m_firstElement; e != nullptr; e = e->m_next) {
        if (e->m_type != LAYER_ELEMENT_BACKGROUND) continue;
        const BackgroundData* data = static_cast<const CLayerBackgroundElement*>(e)->m_data;
        SaveBackground(s, data != nullptr ? *data : BackgroundData());
    }
    SaveElements<CLayerTilemapElement>(s, layer, LAYER_ELEMENT_TILEMAP, SaveTilemap);
    SaveElements<CLayerSpriteElement>(s, layer, LAYER_ELEMENT_SPRITE, SaveSprite);
    SaveElements<CLayerTileElement>(s, layer, LAYER_ELEMENT_TILE, SaveTile);
}

void SaveInstances(BufferStateStream& s, const CRoomInstanceList& list) {
    // This is the list's own counter, not a fresh count, so it must agree with the number of
    // instances reached through i_next.
    s.S32(list.m_Count);
    for (CInstance* instance = list.m_pFirst; instance != nullptr; instance = instance->i_next) instance->SaveState(s);
}

}  // namespace

void CRoom::SaveState(BufferStateStream& s) {
    s.Text(m_caption);
    s.S32(m_width);
    s.S32(m_height);
    s.S32(m_speed);
    s.Flag(m_persistent);
    s.U32(m_colour);
    s.Flag(m_showColour);
    // The creation code is compiled; no text of it is kept.
    s.Text("");
    s.Flag(m_viewsEnabled);
    // No count is written for the views, and they are saved even when views are disabled, so the
    // size of m_views is part of the format.
    for (const RoomView& view : m_views) SaveView(s, view);
    // The layers are linked without a counter used here, so one walk counts them and a second
    // saves them.
    int32_t layers = 0;
    for (const CLayer* layer = m_pFirstLayer; layer != nullptr; layer = layer->m_next) ++layers;
    s.S32(layers);
    for (const CLayer* layer = m_pFirstLayer; layer != nullptr; layer = layer->m_next) SaveLayer(s, *layer);
    SaveInstances(s, m_Active);
    SaveInstances(s, m_Deactive);
}
