// The surface table: creating, re-creating, resizing, releasing and freeing
// surfaces, their queries, and drawing them through the texture layer.
#include "Files/Graphics/Surface.h"

#include "Files/Base/ErrorHook.h"
#include "Files/Graphics/Graphics.h"
#include "Platform/CHash.h"

// Read each time GR_Surface_Create runs; a surface made before a change keeps the depth texture it
// has, or its lack of one.
bool SurfaceDepthEnabled = true;

namespace {

// A local static is built on first use, so the table is ready even if another file's static
// initialiser asks for it.
CHash<int32_t, CSurface*>& Table() {
    static CHash<int32_t, CSurface*> table(128);
    return table;
}

// Only ever rises, so the id of a freed surface is not handed out again.
int32_t s_nextId = 0;

// The handles go back to -1 because GR_Surface_ReleaseTextures keeps the record in the table,
// where it must not name freed textures.
void FreeTextures(CSurface* s) {
    GR_Texture_Free(s->colourTexture);
    if (s->depthTexture >= 0) GR_Texture_Free(s->depthTexture);
    s->colourTexture = -1;
    s->depthTexture = -1;
}

// A made target texture that drawing can really go into.
bool IsUsableTarget(int textureId) {
    const GraphicsTexture* t = GR_Texture_GetHandle(textureId);
    return t != nullptr && Graphics::IsRenderTargetUsable(t);
}

// True when the surface is bound in one of the four target slots or as the depth target. Callers
// then reset the target before its textures go.
bool IsCurrentTarget(int id) {
    if (id < 0) return false;
    for (int slot = 0; slot < 4; ++slot)
        if (GR_Surface_GetTargetExt(slot) == id) return true;
    return GR_Surface_GetTargetDepth() == id;
}

}  // namespace

const char* GR_Surface_FormatName(int format) {
    switch (format) {
        case 6: return "surface_rgba8unorm";
        case 9: return "surface_r16float";
        case 10: return "surface_r32float";
        case 11: return "surface_rgba4unorm";
        case 12: return "surface_r8unorm";
        case 13: return "surface_rg8unorm";
        case 14: return "surface_rgba16float";
        case 15: return "surface_rgba32float";
        default: return "surface_unknown";
    }
}

// Accepts the same eight numbers that GR_Surface_FormatName can name; a new format has to be added
// to both.
bool GR_Surface_IsValidFormat(int format) { return format == 6 || (format >= 9 && format <= 15); }

CSurface* GR_Surface_Get(int id) { return id < 0 ? nullptr : Table().Find(id); }
bool GR_Surface_Exists(int id) { return GR_Surface_Get(id) != nullptr; }
int32_t GR_Surface_Count() { return Table().count; }
int32_t GR_Surface_NextId() { return s_nextId; }
// Compares with the counter only. After ids 0 to 4 were handed out, 4 passes even when it has been
// freed and 5 fails; GR_Surface_Exists tells whether a surface is still there.
bool GR_Surface_IsValidRef(int32_t id) { return id < s_nextId; }

// A negative id makes a new surface; any other id must already exist and gets new textures in its
// old record. The handles are overwritten, so the old textures have to be released first, as
// GR_Surface_Resize does. On failure the record is deleted in both cases and the id stops
// existing.
int GR_Surface_Create(int width, int height, int id, int format) {
    CSurface* s = nullptr;
    if (id < 0) {
        while (Table().Find(s_nextId) != nullptr) ++s_nextId;
        id = s_nextId++;
        s = new CSurface;
        s->id = id;
        Table().Insert(id, s);
    } else {
        s = GR_Surface_Get(id);
        if (s == nullptr) return -1;
    }
    // A size the driver cannot hold would be cut down behind the script's
    // back; such a surface is not made at all.
    const bool sizeOk = width > 0 && height > 0 && Graphics::IsStarted() && width <= Graphics::GetMaxTextureSize() &&
                        height <= Graphics::GetMaxTextureSize();
    // A refused size makes no textures: both handles are -1, which leads into the failure branch
    // below.
    const int colour = sizeOk ? GR_Texture_CreateTarget(width, height, true, false, format) : -1;
    const int depth =
        sizeOk && SurfaceDepthEnabled ? GR_Texture_CreateTarget(width, height, true, false, SURFACE_FORMAT_DEPTH) : -1;
    // A missing depth texture counts as failure only while depth is enabled. Either texture may
    // exist without the other here, so each is freed on its own check.
    if (colour < 0 || !IsUsableTarget(colour) || (SurfaceDepthEnabled && depth < 0)) {
        if (colour >= 0) GR_Texture_Free(colour);
        if (depth >= 0) GR_Texture_Free(depth);
        // The size queries answer from g_ApplicationSurface for this id, so they give 1 and not 0
        // or a stale size.
        if (id == Graphics_ApplicationSurface) g_ApplicationSurface.width = g_ApplicationSurface.height = 1;
        Table().Delete(id);
        delete s;
        return -1;
    }
    s->colourTexture = colour;
    s->depthTexture = depth;
    s->width = width;
    s->height = height;
    if (id == Graphics_ApplicationSurface) {
        g_ApplicationSurface.width = width;
        g_ApplicationSurface.height = height;
    }
    return id;
}

// The application surface is freed only with force; for it, a call without force does nothing.
void GR_Surface_Free(int id, bool force) {
    if (id == Graphics_ApplicationSurface && !force) return;
    CSurface* s = GR_Surface_Get(id);
    if (s == nullptr) return;
    // Batched draws may still use these textures, so they are sent before anything is freed.
    Graphics::Flush();
    if (IsCurrentTarget(id)) GR_Surface_ResetTarget();
    FreeTextures(s);
    Table().Delete(id);
    delete s;
}

// Frees the textures but keeps id and record, with size 0, so that GR_Surface_Create can fill the
// same id again.
bool GR_Surface_ReleaseTextures(int id) {
    CSurface* s = GR_Surface_Get(id);
    if (s == nullptr) return false;
    Graphics::Flush();
    if (IsCurrentTarget(id)) GR_Surface_ResetTarget();
    FreeTextures(s);
    s->width = s->height = 0;
    if (id == Graphics_ApplicationSurface) g_ApplicationSurface.width = g_ApplicationSurface.height = 1;
    return true;
}

// Works in two passes. The first only frees textures, so the chains stay intact while they are
// walked; the second removes the records.
void GR_Surface_FreeAll() {
    CHash<int32_t, CSurface*>& table = Table();
    for (int32_t b = 0; b <= table.mask; ++b) {
        for (auto* node = table.buckets[b].head; node != nullptr; node = node->next) {
            if (IsCurrentTarget(node->key)) GR_Surface_ResetTarget();
            FreeTextures(node->value);
        }
    }
    for (int32_t b = 0; b <= table.mask; ++b) {
        // Starts again from the head each time, because Delete removes the node and its next
        // pointer could not be followed afterwards. The surface pointer is saved for the same
        // reason.
        while (table.buckets[b].head != nullptr) {
            auto* node = table.buckets[b].head;
            CSurface* s = node->value;
            table.Delete(node->key);
            delete s;
        }
    }
    Graphics_ApplicationSurface = SURFACE_NO_APPLICATION;
}

// Releases and re-creates under the same id. If the new textures cannot be made, GR_Surface_Create
// removes the surface, so false can also mean that the id is gone.
bool GR_Surface_Resize(int id, int width, int height) {
    if (GR_Surface_IsInStack(id)) {
        ErrorHook_Report(
            "Surface in use via surface_set_target(). It can not be resized until it has been removed from the "
            "surface stack.");
        return false;
    }
    // The format is kept: a float or two-channel surface stays what the
    // script made it (re-creating it as RGBA would change what it reads back).
    const int format = GR_Surface_GetFormat(id);
    // Must come after the format is read: once the colour handle is -1 there is no texture left to
    // ask.
    if (!GR_Surface_ReleaseTextures(id)) return false;
    return GR_Surface_Create(width, height, id, format != 0 ? format : SURFACE_FORMAT_RGBA8) >= 0;
}

// The application surface answers from its global size without a table lookup. For others, -1
// means no such surface and 0 one whose textures were released.
int GR_Surface_GetWidth(int id) {
    if (id == Graphics_ApplicationSurface) return g_ApplicationSurface.width;
    const CSurface* s = GR_Surface_Get(id);
    return s != nullptr ? s->width : -1;
}

int GR_Surface_GetHeight(int id) {
    if (id == Graphics_ApplicationSurface) return g_ApplicationSurface.height;
    const CSurface* s = GR_Surface_Get(id);
    return s != nullptr ? s->height : -1;
}

int GR_Surface_GetTexture(int id) {
    const CSurface* s = GR_Surface_Get(id);
    return s != nullptr ? s->colourTexture : -1;
}

int GR_Surface_GetDepthTexture(int id) {
    const CSurface* s = GR_Surface_Get(id);
    return s != nullptr ? s->depthTexture : -1;
}

// Gives 0 when the surface or its colour texture is missing; GR_Surface_Resize then falls back to
// RGBA8.
int GR_Surface_GetFormat(int id) {
    const CSurface* s = GR_Surface_Get(id);
    const GraphicsTexture* t = s != nullptr ? GR_Texture_GetHandle(s->colourTexture) : nullptr;
    return t != nullptr ? Graphics::TextureFormat(t) : 0;
}

bool GR_Surface_HasDepth(int id) {
    const CSurface* s = GR_Surface_Get(id);
    return s != nullptr && s->depthTexture >= 0;
}

void GR_Surface_Draw(int id, float x, float y) {
    const CSurface* s = GR_Surface_Get(id);
    if (s != nullptr) GR_Texture_DrawSimple(s->colourTexture, x, y);
}

// The angle comes in degrees and is turned into radians for the texture layer: 90 becomes about
// 1.5708.
void GR_Surface_DrawExt(int id, uint32_t colour, float x, float y, float xScale, float yScale, float angle,
                        float alpha) {
    const CSurface* s = GR_Surface_Get(id);
    if (s != nullptr)
        GR_Texture_Draw(s->colourTexture, colour, 0, 0, x, y, xScale, yScale, angle * 0.017453292f, alpha);
}

// Turns the wanted size into scales: a surface 320 wide drawn 640 wide gets an x scale of 2. The
// size checks also keep a released surface, whose size is 0, from being divided by.
void GR_Surface_DrawStretchedExt(int id, uint32_t colour, float x, float y, float width, float height, float alpha) {
    const CSurface* s = GR_Surface_Get(id);
    if (s == nullptr || width <= 0 || height <= 0 || s->width <= 0 || s->height <= 0) return;
    GR_Texture_Draw(s->colourTexture, colour, 0, 0, x, y, width / static_cast<float>(s->width),
                    height / static_cast<float>(s->height), 0, alpha);
}

// False when the surface does not exist; otherwise the back end's own answer.
bool GR_Surface_CopyOpaqueToWindow(int id, float x, float y, float width, float height) {
    const CSurface* s = GR_Surface_Get(id);
    return s != nullptr && Graphics::CopyOpaqueToBackBuffer(GR_Texture_GetHandle(s->colourTexture), x, y, width, height);
}

// Unlike the other draw calls here, a missing surface is reported and returned as false. The part
// is drawn without rotation.
bool GR_Surface_DrawPart(int id, uint32_t colour, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float alpha) {
    const CSurface* s = GR_Surface_Get(id);
    if (s == nullptr) {
        ErrorHook_Report("Trying to use non-existing surface.");
        return false;
    }
    GR_Texture_DrawPart(s->colourTexture, colour, left, top, width, height, x, y, xScale, yScale, 0, alpha);
    return true;
}

// Takes degrees like GR_Surface_DrawExt, and passes four separate colours in place of one.
void GR_Surface_DrawGeneral(int id, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                            float width, float height, float x, float y, float xScale, float yScale, float angle,
                            float alpha) {
    const CSurface* s = GR_Surface_Get(id);
    if (s != nullptr)
        GR_Texture_DrawGeneral(s->colourTexture, c1, c2, c3, c4, left, top, width, height, x, y, xScale, yScale,
                               angle * 0.017453292f, alpha);
}

// A missing surface draws nothing and, unlike in GR_Surface_DrawPart, the caller is not told.
void GR_Surface_DrawTiled(int id, float x, float y, float xScale, float yScale, uint32_t colour, float alpha,
                          float regionLeft, float regionTop, float regionWidth, float regionHeight) {
    const CSurface* s = GR_Surface_Get(id);
    if (s != nullptr)
        GR_Texture_DrawTiled(s->colourTexture, true, true, colour, 0, 0, x, y, xScale, yScale, regionLeft, regionTop,
                             regionWidth, regionHeight, alpha);
}
