// The surface built-ins: they read their arguments, check that the surface
// exists and call the surface layer. Surfaces reach scripts as references.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Surface.h"
#include "Files/Platform/PNGWrite.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Platform/MemoryManager.h"

namespace {

using Args = RValue*;

constexpr const char* kMissing = "Trying to use non-existing surface.";
constexpr int kMaxResize = 8192;

int32_t SurfaceArg(Args a, int i) {
    return Arg_GetRefValidated(a, i, REFKIND_SURFACE, GR_Surface_IsValidRef, false, false);
}

// The surface argument when it names a surface; otherwise reported, -1.
int32_t ExistingSurface(Args a, int i) {
    const int32_t id = SurfaceArg(a, i);
    if (GR_Surface_Exists(id)) return id;
    RuntimeError_Report("%s", kMissing);
    return -1;
}

float F(Args a, int i) { return Arg_GetFloat(a, i); }
uint32_t C(Args a, int i) { return static_cast<uint32_t>(Arg_GetInt32(a, i)); }

void F_SurfaceCreate(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 2, 3)) return;
    RValue_InitReal(&result, -1);
    const int width = Arg_GetInt32(a, 0), height = Arg_GetInt32(a, 1);
    if (width <= 0 || height <= 0) {
        RuntimeError_Report(
            "Can't create a surface with either a width or height with a value less than or equal to zero");
        return;
    }
    int format = SURFACE_FORMAT_RGBA8;
    if (argc > 2) {
        format = Arg_GetInt32(a, 2);
        if (!GR_Surface_IsValidFormat(format)) {
            RuntimeError_Report("Surface can't be created with format %d\n", format);
            return;
        }
        if (!GR_Texture_IsFormatSupported(format)) {
            RuntimeError_Report("Platform doesn't support surface created with format %d\n", format);
            return;
        }
    }
    RValue_InitRef(&result, REFKIND_SURFACE, GR_Surface_Create(width, height, -1, format));
}

void F_SurfaceCreateExt(RValue& result, CInstance*, CInstance*, int, Args) {
    RValue_InitReal(&result, -1);
    RuntimeError_Report("surface_create_ext() not supported");
}

void F_SurfaceFormatIsSupported(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    const int format = Arg_GetInt32(a, 0);
    RValue_InitReal(&result, GR_Surface_IsValidFormat(format) && GR_Texture_IsFormatSupported(format) ? 1 : 0);
}

void F_SurfaceGetFormat(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    RValue_InitReal(&result, GR_Surface_GetFormat(SurfaceArg(a, 0)));
}

void F_SurfaceResize(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 3)) return;
    RValue_InitReal(&result, 0);
    const int32_t id = SurfaceArg(a, 0);
    const int width = Arg_GetInt32(a, 1), height = Arg_GetInt32(a, 2);
    if (width < 1 || width > kMaxResize || height < 1 || height > kMaxResize) {
        RuntimeError_Report("Invalid surface dimensions");
        return;
    }
    if (id == Graphics_ApplicationSurface) {
        GR_ApplicationSurface_RequestResize(width, height);
        RValue_InitReal(&result, 1);
        return;
    }
    if (!GR_Surface_Exists(id)) {
        RuntimeError_Report("Surface does not exist");
        return;
    }
    if (GR_Surface_Resize(id, width, height)) RValue_InitReal(&result, 1);
}

void F_SurfaceFree(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    const int32_t id = SurfaceArg(a, 0);
    if (id < 0) return;
    if (GR_Surface_IsInStack(id)) {
        RuntimeError_Report(
            "Surface in use via surface_set_target(). It can not be freed until it has been removed from the surface "
            "stack.");
        return;
    }
    GR_Surface_Free(id, false);
}

void F_SurfaceExists(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    const RValue& arg = a[0];
    const uint32_t kind = RValue_Kind(&arg);
    int32_t id = -1;
    if (kind == KIND_REF) {
        if (RValue_RefKindOf(&arg) == REFKIND_SURFACE) id = RValue_RefIndexOf(&arg);
    } else if (kind != KIND_UNDEFINED && kind != KIND_OBJECT) {
        id = Arg_GetInt32(a, 0);
    }
    RValue_InitReal(&result, GR_Surface_Exists(id) ? 1 : 0);
}

void F_SurfaceGetWidth(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    RValue_InitReal(&result, GR_Surface_GetWidth(SurfaceArg(a, 0)));
}

void F_SurfaceGetHeight(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    RValue_InitReal(&result, GR_Surface_GetHeight(SurfaceArg(a, 0)));
}

void F_SurfaceGetTexture(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    RValue_InitInt64(&result, GR_Surface_GetTexture(SurfaceArg(a, 0)));
}

void F_SurfaceGetTextureDepth(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    RValue_InitInt64(&result, GR_Surface_GetDepthTexture(SurfaceArg(a, 0)));
}

void F_SurfaceGetTarget(RValue& result, CInstance*, CInstance*, int argc, Args) {
    if (!Arg_CheckCount(argc, 0)) return;
    RValue_InitReal(&result, GR_Surface_GetTarget());
}

void F_SurfaceGetTargetDepth(RValue& result, CInstance*, CInstance*, int argc, Args) {
    if (!Arg_CheckCount(argc, 0)) return;
    RValue_InitReal(&result, GR_Surface_GetTargetDepth());
}

void F_SurfaceSetTarget(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1, 2)) return;
    const int32_t id = SurfaceArg(a, 0);
    const int32_t depth = argc > 1 ? SurfaceArg(a, 1) : -1;
    RValue_InitReal(&result, GR_Surface_SetTarget(0, id, depth) ? 1 : 0);
}

void F_SurfaceGetTargetExt(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    RValue_InitReal(&result, GR_Surface_GetTargetExt(Arg_GetInt32(a, 0)));
}

void F_SurfaceSetTargetExt(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 2)) return;
    const int slot = Arg_GetInt32(a, 0);
    RValue_InitReal(&result, GR_Surface_SetTarget(slot, SurfaceArg(a, 1), -1) ? 1 : 0);
}

void F_SurfaceResetTarget(RValue& result, CInstance*, CInstance*, int argc, Args) {
    if (!Arg_CheckCount(argc, 0)) return;
    RValue_InitReal(&result, GR_Surface_ResetTarget() ? 1 : 0);
}

void F_SurfaceDepthDisable(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    SurfaceDepthEnabled = !Arg_GetBool(a, 0);
}

void F_SurfaceGetDepthDisable(RValue& result, CInstance*, CInstance*, int argc, Args) {
    if (!Arg_CheckCount(argc, 0)) return;
    RValue_InitReal(&result, SurfaceDepthEnabled ? 0 : 1);
}

void F_SurfaceHasDepth(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    RValue_InitBool(&result, false);
    const int32_t id = SurfaceArg(a, 0);
    if (!GR_Surface_Exists(id)) {
        RuntimeError_Report("surface_has_depth() - surface does not exist!");
        return;
    }
    RValue_InitBool(&result, GR_Surface_HasDepth(id));
}

void F_DrawSurface(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 3)) return;
    const int32_t id = ExistingSurface(a, 0);
    if (id >= 0) GR_Surface_Draw(id, F(a, 1), F(a, 2));
}

void F_DrawSurfaceExt(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 8)) return;
    const int32_t id = ExistingSurface(a, 0);
    if (id >= 0) GR_Surface_DrawExt(id, C(a, 6), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 7));
}

void F_DrawSurfaceStretched(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 5)) return;
    const int32_t id = ExistingSurface(a, 0);
    if (id >= 0) GR_Surface_DrawStretchedExt(id, 0xFFFFFF, F(a, 1), F(a, 2), F(a, 3), F(a, 4), GR_GetDrawAlpha());
}

void F_DrawSurfaceStretchedExt(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 7)) return;
    const int32_t id = ExistingSurface(a, 0);
    if (id >= 0) GR_Surface_DrawStretchedExt(id, C(a, 5), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 6));
}

void F_DrawSurfacePart(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 7)) return;
    GR_Surface_DrawPart(SurfaceArg(a, 0), 0xFFFFFF, F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), 1, 1,
                        GR_GetDrawAlpha());
}

void F_DrawSurfacePartExt(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 11)) return;
    GR_Surface_DrawPart(SurfaceArg(a, 0), C(a, 9), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7),
                        F(a, 8), F(a, 10));
}

void F_DrawSurfaceGeneral(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 15)) return;
    const int32_t id = ExistingSurface(a, 0);
    if (id >= 0)
        GR_Surface_DrawGeneral(id, C(a, 10), C(a, 11), C(a, 12), C(a, 13), F(a, 1), F(a, 2), F(a, 3), F(a, 4),
                               F(a, 5), F(a, 6), F(a, 7), F(a, 8), F(a, 9), F(a, 14));
}

void DrawTiled(Args a, float xScale, float yScale, uint32_t colour, float alpha) {
    if (Run_Room == nullptr) return;
    const int32_t id = ExistingSurface(a, 0);
    if (id < 0) return;
    GR_Surface_DrawTiled(id, F(a, 1), F(a, 2), xScale, yScale, colour, alpha, 0, 0,
                         static_cast<float>(Run_Room->m_width), static_cast<float>(Run_Room->m_height));
}

void F_DrawSurfaceTiled(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 3)) return;
    DrawTiled(a, 1, 1, 0xFFFFFF, GR_GetDrawAlpha());
}

void F_DrawSurfaceTiledExt(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 7)) return;
    DrawTiled(a, F(a, 3), F(a, 4), C(a, 5), F(a, 6));
}

// Reads a rectangle of an RGBA surface back and writes it as a PNG.
void SaveSurface(int32_t id, const char* name, int x, int y, int w, int h, const char* wrongFormat) {
    const int format = GR_Surface_GetFormat(id);
    if (format != SURFACE_FORMAT_RGBA8) {
        RuntimeError_Report(wrongFormat, GR_Surface_FormatName(format), GR_Surface_FormatName(SURFACE_FORMAT_RGBA8));
        return;
    }
    const CSurface* s = GR_Surface_Get(id);
    // Only what lies on the surface can be read.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > s->width || y + h > s->height) return;
    uint8_t* pixels = Graphics::ReadTargetPixels(GR_Texture_GetHandle(s->colourTexture), x, y, w, h);
    if (pixels == nullptr) return;
    write_png_file(name, pixels, w, h);
    MemoryManager::Free(pixels);
}

void F_SurfaceSave(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 2)) return;
    const int32_t id = ExistingSurface(a, 0);
    if (id < 0) return;
    SaveSurface(id, Arg_GetString(a, 1), 0, 0, GR_Surface_GetWidth(id), GR_Surface_GetHeight(id),
                "F_SurfaceSave: surface format is %s but must be %s");
}

void F_SurfaceSavePart(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 6)) return;
    const int32_t id = ExistingSurface(a, 0);
    if (id < 0) return;
    SaveSurface(id, Arg_GetString(a, 1), Arg_GetInt32(a, 2), Arg_GetInt32(a, 3), Arg_GetInt32(a, 4),
                Arg_GetInt32(a, 5), "F_SurfaceSavePart: surface format is %s but must be %s");
}

void GetPixel(RValue& result, Args a) {
    RValue_InitReal(&result, 0);
    const int32_t id = ExistingSurface(a, 0);
    if (id < 0) return;
    const CSurface* s = GR_Surface_Get(id);
    const int x = Arg_GetInt32(a, 1), y = Arg_GetInt32(a, 2);
    // A pixel off the surface is no pixel: 0.
    if (x < 0 || y < 0 || x >= s->width || y >= s->height) return;
    const int format = GR_Surface_GetFormat(id);
    uint8_t* pixel = Graphics::ReadTargetPixels(GR_Texture_GetHandle(s->colourTexture), x, y, 1, 1);
    if (PixelToValue(&result, pixel, format) < 0)
        RuntimeError_Report("F_SurfaceGetPixelExt trying to get pixel from surface with unsupported format %s",
                            GR_Surface_FormatName(format));
    MemoryManager::Free(pixel);
}

void F_SurfaceGetPixelExt(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 3)) return;
    GetPixel(result, a);
}

void F_SurfaceGetPixel(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 3)) return;
    GetPixel(result, a);
    if (RValue_IsNumber(&result)) {
        RValue_InitReal(&result, static_cast<double>(static_cast<int64_t>(result.real) & 0xFFFFFF));
    } else if (RValue_Kind(&result) == KIND_ARRAY) {
        Array_Resize(result.arr, 3);
    }
}

void CopyPart(int32_t dest, int x, int y, int32_t source, int sx, int sy, int sw, int sh) {
    if (!GR_Surface_SetTarget(0, dest, -1)) return;
    g_RenderStateManager.PushState();
    g_RenderStateManager.SetRenderState(rs::BLENDENABLE, 0);
    g_RenderStateManager.SetRenderState(rs::ZTESTENABLE, 0);
    Graphics::CopySurfaceRegion(GR_Texture_GetHandle(GR_Surface_GetTexture(dest)), x, y,
                                GR_Texture_GetHandle(GR_Surface_GetTexture(source)), sx, sy, sw, sh);
    g_RenderStateManager.PopState(false);
    GR_Surface_ResetTarget();
}

void F_SurfaceCopy(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 4)) return;
    const int32_t dest = ExistingSurface(a, 0);
    if (dest < 0) return;
    const int32_t source = ExistingSurface(a, 3);
    if (source < 0) return;
    CopyPart(dest, Arg_GetInt32(a, 1), Arg_GetInt32(a, 2), source, 0, 0, GR_Surface_GetWidth(source),
             GR_Surface_GetHeight(source));
}

void F_SurfaceCopyPart(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 8)) return;
    const int32_t dest = ExistingSurface(a, 0);
    if (dest < 0) return;
    const int32_t source = ExistingSurface(a, 3);
    if (source < 0) return;
    CopyPart(dest, Arg_GetInt32(a, 1), Arg_GetInt32(a, 2), source, Arg_GetInt32(a, 4), Arg_GetInt32(a, 5),
             Arg_GetInt32(a, 6), Arg_GetInt32(a, 7));
}

void F_ShaderEnableCornerId(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    CornerIdFlag = Arg_GetBool(a, 0);
}

constexpr BuiltinTableEntry SURFACE_BUILTINS[] = {
    {"surface_create", F_SurfaceCreate, -1},
    {"surface_create_ext", F_SurfaceCreateExt, 3},
    {"surface_format_is_supported", F_SurfaceFormatIsSupported, 1},
    {"surface_get_format", F_SurfaceGetFormat, 1},
    {"surface_resize", F_SurfaceResize, 3},
    {"surface_free", F_SurfaceFree, 1},
    {"surface_exists", F_SurfaceExists, 1},
    {"surface_get_width", F_SurfaceGetWidth, 1},
    {"surface_get_height", F_SurfaceGetHeight, 1},
    {"surface_get_texture", F_SurfaceGetTexture, 1},
    {"surface_get_texture_depth", F_SurfaceGetTextureDepth, 1},
    {"surface_get_target", F_SurfaceGetTarget, 0},
    {"surface_get_target_depth", F_SurfaceGetTargetDepth, 0},
    {"surface_set_target", F_SurfaceSetTarget, -1},
    {"surface_get_target_ext", F_SurfaceGetTargetExt, 1},
    {"surface_set_target_ext", F_SurfaceSetTargetExt, 2},
    {"surface_reset_target", F_SurfaceResetTarget, 0},
    {"surface_depth_disable", F_SurfaceDepthDisable, 1},
    {"surface_get_depth_disable", F_SurfaceGetDepthDisable, 0},
    {"surface_has_depth", F_SurfaceHasDepth, 1},
    {"draw_surface", F_DrawSurface, 3},
    {"draw_surface_ext", F_DrawSurfaceExt, 8},
    {"draw_surface_stretched", F_DrawSurfaceStretched, 5},
    {"draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7},
    {"draw_surface_part", F_DrawSurfacePart, 7},
    {"draw_surface_part_ext", F_DrawSurfacePartExt, 11},
    {"draw_surface_general", F_DrawSurfaceGeneral, 15},
    {"draw_surface_tiled", F_DrawSurfaceTiled, 3},
    {"draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7},
    {"surface_save", F_SurfaceSave, 2},
    {"surface_save_part", F_SurfaceSavePart, 6},
    {"surface_getpixel_ext", F_SurfaceGetPixelExt, 3},
    {"surface_getpixel", F_SurfaceGetPixel, 3},
    {"surface_copy", F_SurfaceCopy, 4},
    {"surface_copy_part", F_SurfaceCopyPart, 8},
    {"shader_enable_corner_id", F_ShaderEnableCornerId, 1},
};

}  // namespace

void Surface_RegisterBuiltins() { Builtin_RegisterTable(SURFACE_BUILTINS); }
