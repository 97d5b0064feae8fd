// GLTexture: textures made from encoded images, raw pixels or as empty render
// targets; uploaded lazily and again when the mipmap setting of the stage
// they are bound on asks for it; bound on the eight texture stages.
#include <cstring>
#include <initializer_list>

#include "Files/Base/Console.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureDebug.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "Files/Platform/GIFDecode.h"
#include "Files/Platform/ImageFormat.h"
#include "Files/Platform/JPEGDecode.h"
#include "Files/Platform/PNGDecode.h"
#include "Files/Platform/QOIFDecode.h"
#include "Platform/MemoryManager.h"

namespace Graphics {

namespace {

// Apart from the PVR tag, which sits at byte 44, these are the first four bytes of an image read
// low byte first, so the 'R' (0x52) of "RAW " is the lowest byte.
constexpr uint32_t kMagicRaw = 0x20574152u;   // "RAW "
constexpr uint32_t kMagicGif = 0x38464947u;   // "GIF8"
constexpr uint32_t kMagicPng = 0x474E5089u;   // "\x89PNG"
constexpr uint32_t kMagicDds = 0x20534444u;   // "DDS "
constexpr uint32_t kMagicBz2Qoi = 0x5CA1AB13u;
constexpr uint32_t kMagicPvr = 0x21525650u;  // "PVR!"

// Built byte by byte, so neither the alignment of p nor the machine's byte order matters. The top
// byte is made unsigned before its shift, as 0x80 and above would run into the sign bit of an int.
// The bytes 47 49 46 38 give 0x38464947.
uint32_t ReadLE32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint32_t ReadBE32(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
// n & (n - 1) drops the lowest set bit, which leaves 0 only when there was just one: 64 & 63 is 0,
// 96 & 95 is 64. Zero and negative sizes count as no power of two.
bool IsPow2(int n) { return n > 0 && (n & (n - 1)) == 0; }

// 0 stands for an absent image or one under four bytes, and matches none of the constants above.
uint32_t Magic(const GLTexture* t) { return t->image != nullptr && t->imageLength >= 4 ? ReadLE32(t->image) : 0; }
// The JPEG signature is three bytes and the fourth varies from file to file, so it cannot be
// compared as a whole word like the others.
bool IsJpeg(const GLTexture* t) {
    return t->image != nullptr && t->imageLength >= 3 && t->image[0] == 0xFF && t->image[1] == 0xD8 && t->image[2] == 0xFF;
}
// The tag is the last word of a 48-byte header, hence the minimum length.
bool IsPvr(const GLTexture* t) { return t->image != nullptr && t->imageLength >= 48 && ReadLE32(t->image + 44) == kMagicPvr; }

// Walks the links rather than the textures, so the head of the list needs no case of its own. A
// texture that is not in the list, such as one AllocateTexture made without a size, changes
// nothing.
void Unlink(GLTexture* texture) {
    for (GLTexture** link = &g_GLState.textureList; *link != nullptr; link = &(*link)->next) {
        if (*link == texture) {
            *link = texture->next;
            return;
        }
    }
}

// Sampler parameters belong to the GL texture object. A new name starts with GL's defaults, so
// what was recorded for the old one no longer holds.
void ResetSamplerCache(GLTexture* t) {
    t->forceSampler = true;
    t->samplerVersion = -1;
}

// Sizes beyond what the driver takes cannot be stored: they are cut to the maximum.
void ApplySizeRule(int* w, int* h) {
    // Each side is cut on its own, so the proportions can change: with a maximum of 4096, 8192 x
    // 1024 becomes 4096 x 1024.
    const int max = g_GLState.caps.maxTextureSize;
    if (*w > max || *h > max) {
        g_RunnerConsole->Output("Texture of %d x %d exceeds the maximum texture size %d\n", *w, *h, max);
        if (*w > max) *w = max;
        if (*h > max) *h = max;
    }
}

// Binds on the active stage without touching stageTexture, so the stage is marked as changed: GL's
// binding there no longer agrees with the record. An old name in t is overwritten, not deleted;
// ReleaseTextureGL has to come first.
void BindNewGLTexture(GLTexture* t) {
    GLuint name = 0;
    g_GL.GenTextures(1, &name);
    t->glName = name;
    g_GL.BindTexture(GL_TEXTURE_2D, name);
    g_GLState.stageChanged[g_GLState.activeStage] = true;
}

// Mode 1 asks for mipmaps on every texture, mode 2 only on those marked by RequestMipmaps. Other
// modes, among them the -1 passed for the white texture, ask for none.
bool WantsMips(const GLTexture* t, int mipMode) { return mipMode == 1 || (mipMode == 2 && (t->flags & TEXFLAG_MIPS_WANTED)); }

// The RGBA8 flag is what lets NeedsReupload ask for mipmaps later. GenerateMipmaps writes to
// whatever texture is bound, so it has to run while the new name still is.
void UploadRGBA(GLTexture* t, const uint8_t* pixels, int w, int h, int mipMode) {
    BindNewGLTexture(t);
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    t->flags |= TEXFLAG_RGBA8_UPLOAD;
    if (WantsMips(t, mipMode)) GenerateMipmaps(t, w, h, pixels);
}

// The white texture is uploaded here if it has no GL name yet. The false passed for rebindWhite
// matters: with true, UploadTexture would call back into this function before the name exists,
// without end.
void BindWhiteOnActiveStage() {
    if (g_GLState.whiteTexture == nullptr) return;
    if (g_GLState.whiteTexture->glName == GL_NAME_NONE) UploadTexture(g_GLState.whiteTexture, false, -1, nullptr, 0, 0);
    g_GL.BindTexture(GL_TEXTURE_2D, g_GLState.whiteTexture->glName);
    g_GLState.stageTexture[g_GLState.activeStage] = g_GLState.whiteTexture;
}

// Attaches a framebuffer to a render-target texture and clears it.
void CreateTexture(GLTexture* t, int w, int h) {
    g_GL.BindTexture(GL_TEXTURE_2D, t->glName);
    g_GLState.stageChanged[g_GLState.activeStage] = true;
    // GL's default minifying filter reads mipmaps. A target has level 0 alone, so it would count
    // as incomplete and could not be sampled without a plain filter.
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLuint fbo = 0;
    g_GL.GenFramebuffers(1, &fbo);
    t->framebuffer = fbo;
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->glName, 0);
    g_GL.Viewport(0, 0, w, h);
    g_GL.Scissor(0, 0, w, h);
    g_GL.ClearColor(0, 0, 0, 0);
    g_GL.ClearDepth(1.0);
    // The scissor test also limits glClear, so it is off for the clear. It is on afterwards,
    // whatever it was before.
    g_GL.Disable(GL_SCISSOR_TEST);
    g_GL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    g_GL.Enable(GL_SCISSOR_TEST);
    const GLenum status = g_GL.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        g_RunnerConsole->Output("CreateTexture(): Ooops frame buffer Kaput(1) 0x%04x (%d)\n", status, status);
    // Creating a target can happen in the middle of drawing to another one, so the framebuffer and
    // viewport in use before are put back from the recorded state.
    RebindFramebuffer(g_GLState.currentFramebuffer, __FILE__, __LINE__);
    SetViewport(g_GLState.viewportX, g_GLState.viewportY, g_GLState.viewportW, g_GLState.viewportH);
}

// The texture table hears of every GPU copy made or dropped, so that the
// status of the page's texture group follows.
void MarkResident(GLTexture* t) {
    // The flag lets the table hear once per GPU copy. ReleaseTextureGL clears it, so the next
    // upload reports again.
    if (t->flags & TEXFLAG_RESIDENT) return;
    t->flags |= TEXFLAG_RESIDENT;
    GR_Texture_OnReleased(t->pageIndex);
    if (TextureDebugLevel != 0) TextureDebug_LogUnpacked(t);
}

// One decoder of encoded images: RGBA pixels (or null) and their size, and
// the decoder's own release of them.
struct ImageDecoder {
    // The entries below are lambdas without captures, which convert to plain function pointers.
    // Pixels from decode have to go back through release of the same entry, never through another
    // decoder's.
    unsigned char* (*decode)(const GLTexture* t, int* w, int* h);
    void (*release)(unsigned char* pixels);
    const char* failure;
};

int ImageLength(const GLTexture* t) { return static_cast<int>(t->imageLength); }

const ImageDecoder kPngDecoder = {
    [](const GLTexture* t, int* w, int* h) {
        // The last argument is true unless CreateTextureFromImage was called with applyScale 0.
        // PNG is the only decoder here that is given this choice.
        return DecodePNG(t->image, ImageLength(t), w, h, !(t->flags & TEXFLAG_NO_GLOBAL_SCALE));
    },
    FreeDecodedPNG, "LoadTextureFromPNG :: a PNG error occured"};
const ImageDecoder kQoifDecoder = {
    [](const GLTexture* t, int* w, int* h) { return ReadQOIF(t->image, ImageLength(t), w, h); }, FreeDecodedQOIF,
    "LoadTextureFromQOIF :: a QOIF error occured"};
// Transparent pixels take their neighbours' colour, so that filtering at the
// edges of transparent areas does not darken them.
const ImageDecoder kGifDecoder = {
    [](const GLTexture* t, int* w, int* h) { return ReadGIF(t->image, ImageLength(t), w, h, true); }, FreeDecodedGIF,
    "LoadTextureFromGIF :: a GIF error occured"};
const ImageDecoder kJpegDecoder = {
    [](const GLTexture* t, int* w, int* h) { return ReadJPEG(t->image, ImageLength(t), w, h); }, FreeDecodedJPEG,
    "LoadTextureFromJPEG :: a JPEG error occured"};

// Decodes the texture's image and uploads it as 8-bit RGBA; the name, or 0
// (with the decoder's message) when the image cannot be decoded or is larger
// than the driver takes.
GLuint DecodeAndUpload(GLTexture* t, int mipMode, const ImageDecoder& decoder) {
    int w = 0, h = 0;
    // A texture without an encoded image takes the same failure path as a broken one. On failure t
    // keeps its size, format and missing GL name, and that missing name is how SetTexture knows to
    // show white.
    unsigned char* pixels = t->image != nullptr ? decoder.decode(t, &w, &h) : nullptr;
    if (pixels == nullptr || w > g_GLState.caps.maxTextureSize || h > g_GLState.caps.maxTextureSize) {
        g_RunnerConsole->Output("%s", decoder.failure);
        if (pixels != nullptr) decoder.release(pixels);
        return 0;
    }
    BindWhiteOnActiveStage();
    // The decoded size replaces the one read from the header, so the record agrees with the pixels
    // that are uploaded.
    t->width = w;
    t->height = h;
    UploadRGBA(t, pixels, w, h, mipMode);
    decoder.release(pixels);
    t->format = 6;
    return t->glName;
}

}  // namespace

// UploadTexture ignores the names these return and looks at t->glName instead.
GLuint LoadTextureFromPNG(GLTexture* t, int mipMode) { return DecodeAndUpload(t, mipMode, kPngDecoder); }
GLuint LoadTextureFromQOIF(GLTexture* t, int mipMode) { return DecodeAndUpload(t, mipMode, kQoifDecoder); }
GLuint LoadTextureFromGIF(GLTexture* t, int mipMode) { return DecodeAndUpload(t, mipMode, kGifDecoder); }
GLuint LoadTextureFromJPEG(GLTexture* t, int mipMode) { return DecodeAndUpload(t, mipMode, kJpegDecoder); }

// GL_NAME_NONE means that no framebuffer is recorded: the caller's place is logged and GL's
// framebuffer 0 is bound. currentFramebuffer keeps GL_NAME_NONE rather than 0, so restoring it
// later takes this path again.
void RebindFramebuffer(uint32_t name, const char* file, int line) {
    if (name == GL_NAME_NONE) g_RunnerConsole->Output("File: %s\n, Line: %d\n\n", file, line);
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, name == GL_NAME_NONE ? 0 : name);
    g_GLState.currentFramebuffer = name;
}

// Gives the size of client memory and row strides, so it has to agree with the format and type in
// FormatMapping. Format 14 is four half floats, 8 bytes, so 64 x 64 takes 32768. Format 12, one
// byte, falls to the default.
int BytesPerPixel(int format) {
    switch (format) {
        case 6: case 8: case 10: return 4;
        case 9: case 11: case 13: return 2;
        case 14: return 8;
        case 15: return 16;
        default: return 1;
    }
}

int FormatBytesPerPixel(int format) { return BytesPerPixel(format); }

// The outputs are set to 8-bit RGBA first and the cases change only what differs. When the driver
// lacks a format the result is false and those defaults remain; AllocateTargetStorage does not
// look at the result, so such a target is made as 8-bit RGBA.
bool FormatMapping(int format, int* internalFormat, int* glFormat, int* type) {
    const GLCaps& c = g_GLState.caps;
    *internalFormat = GL_RGBA8, *glFormat = GL_RGBA, *type = GL_UNSIGNED_BYTE;
    const int halfType = c.sizedHalfFloat ? GL_HALF_FLOAT : 0x8D61;
    switch (format) {
        case 6: return true;
        case 9:
            // One-channel float formats need both the float and the red/green capability. Where
            // sized names are missing, the plain GL_RED is the internal format and the type alone
            // tells the precision.
            if (!(c.rgba16f && c.rg16f)) return false;
            *internalFormat = c.sizedHalfFloat ? GL_R16F : GL_RED, *glFormat = GL_RED, *type = halfType;
            return true;
        case 10:
            if (!(c.rgba32f && c.rg32f)) return false;
            *internalFormat = c.sizedFloat ? GL_R32F : GL_RED, *glFormat = GL_RED, *type = GL_FLOAT;
            return true;
        // Four 4-bit channels share one 16-bit word, which is why BytesPerPixel gives 2 here
        // although the layout stays GL_RGBA.
        case 11: *internalFormat = GL_RGBA4, *type = GL_UNSIGNED_SHORT_4_4_4_4; return true;
        case 12:
            if (!c.rg8) return false;
            *internalFormat = c.sizedRG8 ? GL_R8 : GL_RED, *glFormat = GL_RED;
            return true;
        case 13:
            if (!c.rg8) return false;
            *internalFormat = c.sizedRG8 ? GL_RG8 : GL_RG, *glFormat = GL_RG;
            return true;
        case 14:
            if (!c.rgba16f) return false;
            *internalFormat = c.sizedHalfFloat ? GL_RGBA16F : GL_RGBA, *type = halfType;
            return true;
        case 15:
            if (!c.rgba32f) return false;
            *internalFormat = c.sizedFloat ? GL_RGBA32F : GL_RGBA, *type = GL_FLOAT;
            return true;
        default: return format > 15;
    }
}

namespace {

// Level 0 of a render target without pixels. An 8-bit RGBA target is
// stored in BGRA order, the order of the window's back buffer, so that a
// copy between the two can be a plain copy of memory; reads and writes in
// RGBA order are converted by the driver, so no pixel changes.
void AllocateTargetStorage(int format, int w, int h) {
    if (format == 6) {
        g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        return;
    }
    int internalFormat = 0, glFormat = 0, type = 0;
    FormatMapping(format, &internalFormat, &glFormat, &type);
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, glFormat, type, nullptr);
}

}  // namespace

// activeStage has to mirror GL's own active unit, because the helpers above bind on that unit and
// mark its entry. A direct ActiveTexture call elsewhere would make them mark the wrong stage.
void MakeStageActive(int stage) {
    if (stage == g_GLState.activeStage) return;
    g_GLState.activeStage = stage;
    g_GL.ActiveTexture(GL_TEXTURE0 + stage);
}

// The flags are tested in order and the first match decides: a bare record, a depth texture, a
// render target with its framebuffer, or else a block of client pixels. Client pixels are not sent
// to GL here; CopySurface or the first SetTexture does that.
GLTexture* AllocateTexture(int w, int h, int tag, int flags, int format) {
    auto* t = new GLTexture;
    t->format = format;
    t->creationTag = tag;
    if (w <= 0 || h <= 0) return t;  // no GL objects, no pixels
    // The size is cut before it is recorded, so width and height are those of the storage. Code
    // that indexes pixels has to use them and not the size it asked for.
    ApplySizeRule(&w, &h);
    t->width = w;
    t->height = h;
    t->next = g_GLState.textureList;
    g_GLState.textureList = t;
    BindWhiteOnActiveStage();
    if (flags & ALLOC_NO_STORAGE) return t;
    if (flags & ALLOC_DEPTH) {
        t->flags |= TEXFLAG_DEPTH;
        BindNewGLTexture(t);
        if (g_GLState.caps.packedDepthStencil) {
            g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, w, h, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                            nullptr);
        } else {
            g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        }
        g_GL.TexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 0);
        g_GL.BindTexture(GL_TEXTURE_2D, 0);
        // A depth-only texture cannot carry stencil bits, so they get a renderbuffer of their own.
        // It is only created and recorded here, not attached to a framebuffer.
        if (!g_GLState.caps.packedDepthStencil && g_GLState.caps.stencil8) {
            GLuint rb = 0;
            g_GL.GenRenderbuffers(1, &rb);
            g_GL.BindRenderbuffer(GL_RENDERBUFFER, rb);
            g_GL.RenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h);
            g_GL.BindRenderbuffer(GL_RENDERBUFFER, 0);
            t->stencilBuffer = rb;
        }
        return t;
    }
    if (flags & ALLOC_RENDER_TARGET) {
        BindNewGLTexture(t);
        AllocateTargetStorage(format, w, h);
        if (!IsPow2(w) || !IsPow2(h)) t->flags |= TEXFLAG_NOT_POW2;
        CreateTexture(t, w, h);
        return t;
    }
    // Multiplied in 64 bits: 16384 x 16384 at 16 bytes is 4294967296, which no longer fits in 32.
    const uint64_t bytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * BytesPerPixel(format);
    t->pixels = static_cast<uint8_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
    // A second pointer to the same block. DestroyTexture frees it through pixels alone.
    t->pixelData = t->pixels;
    return t;
}

// Reads size and format from the header without decoding pixels. Each length test covers the
// furthest byte its branch reads: the PNG sizes are bytes 16 to 23, so 24 are needed. An
// unrecognised image gets size 0 x 0 and keeps its format.
void ReadTextureInfo(GLTexture* t) {
    const uint8_t* d = t->image;
    const uint32_t n = t->imageLength;
    int w = 0, h = 0, format = t->format;
    const uint32_t magic = Magic(t);
    if (magic == kMagicRaw && n >= 16) {
        // The raw header is four words: magic, width, height and kind, with the pixels from byte
        // 16. Kind 1 is 16-bit RGBA4 (format 11), any other is 8-bit RGBA (format 6).
        w = static_cast<int>(ReadLE32(d + 4));
        h = static_cast<int>(ReadLE32(d + 8));
        format = ReadLE32(d + 12) == 1 ? 11 : 6;
    } else if (magic == kMagicPng && n >= 24) {
        // The IHDR chunk leads every PNG: its size words need no decoder.
        w = static_cast<int>(ReadBE32(d + 16)), h = static_cast<int>(ReadBE32(d + 20)), format = 6;
    } else if (magic == kMagicGif) {
        GetGIFInfo(d, static_cast<int>(n), &w, &h);
        format = 6;
    } else if (magic == kQOIFPlainMagic || magic == kQOIFCompressedMagic) {
        GetQOIFInfo(d, static_cast<int>(n), &w, &h);
        format = 6;
    } else if (IsJpeg(t)) {
        GetJPEGInfo(d, static_cast<int>(n), &w, &h);
        format = 6;
    } else if (magic == kMagicDds && n >= 20) {
        // The height comes before the width in this header, as it does in the PVR one below.
        h = static_cast<int>(ReadLE32(d + 12)), w = static_cast<int>(ReadLE32(d + 16)), format = 6;
    } else if (magic == kMagicBz2Qoi && n >= 13) {
        // Both sizes are three bytes, low byte first: 00 01 00 is 256.
        w = d[7] | (d[8] << 8) | (d[9] << 16), h = d[10] | (d[11] << 8) | (d[12] << 16), format = 6;
    } else if (IsPvr(t)) {
        w = static_cast<int>(ReadLE32(d + 8)), h = static_cast<int>(ReadLE32(d + 4)), format = 6;
    }
    // A size word of 0x80000000 or more turns negative as an int. Both sides are then zeroed, so
    // that no caller sees half a size.
    if (w < 0 || h < 0) w = h = 0;
    t->width = w;
    t->height = h;
    t->format = format;
}

// No GL work is done here; the image is decoded at the first bind. The bytes are not copied, and
// each later upload reads them again, so they have to outlive the texture. DestroyTexture frees
// them only after SetTextureOwnsImage.
GLTexture* CreateTextureFromImage(const void* data, int size, TextureSizeFormat* info, int format, int applyScale) {
    auto* t = new GLTexture;
    t->format = format;
    t->image = static_cast<const uint8_t*>(data);
    t->imageLength = size > 0 ? static_cast<uint32_t>(size) : 0;
    if (!applyScale) t->flags |= TEXFLAG_NO_GLOBAL_SCALE;
    t->next = g_GLState.textureList;
    g_GLState.textureList = t;
    ReadTextureInfo(t);
    // The size comes from the header, but the format and bit depth reported are those of the
    // format argument, not of the one ReadTextureInfo stored.
    if (info != nullptr) *info = {t->width, t->height, format == 6 ? 32 : 16, 0, format};
    return t;
}

GLTexture* CreateTextureFromPixels(const void* pixels, int length, int w, int h, TextureSizeFormat* info, int format,
                                   int flags) {
    int sw = w, sh = h;
    // The same cut AllocateTexture makes, repeated so that info tells the stored size. CopySurface
    // still gets the uncut w and h, as w is the row length of the source.
    if (sw > 0 && sh > 0) ApplySizeRule(&sw, &sh);
    if (info != nullptr) *info = {sw, sh, format > 15 ? 8 : 8 * BytesPerPixel(format), 0, format};
    GLTexture* t = AllocateTexture(w, h, 0, flags, format);
    if (!(flags & ALLOC_NO_STORAGE)) CopySurface(t, 0, w, h, pixels, length, format);
    return t;
}

bool CopySurface(GLTexture* t, int, int w, int h, const void* source, int length, int format) {
    // Nothing to copy counts as success; false is kept for a source that does not fit or a texture
    // without client pixels.
    if (t == nullptr || w <= 0 || h <= 0 || t->width == 0 || t->height == 0) return true;
    if (format != t->format) {
        g_RunnerConsole->Output("Graphics::CopySurface - source buffer does not match format of destination texture\n");
        return false;
    }
    const int b = BytesPerPixel(format);
    // Rows past the texture's height are never read, so the source need not hold them, but each
    // row counts with its full width w. A 100 x 50 source for a 64 x 64 texture of format 6 needs
    // 100 * 50 * 4 = 20000 bytes.
    const int rows = h < t->height ? h : t->height;
    if (source == nullptr || length < 0 || static_cast<int64_t>(w) * rows * b > length) {
        g_RunnerConsole->Output(
            "Graphics::CopySurface - source buffer does not have enough data for specified width/height\n");
        return false;
    }
    // Render targets keep their pixels in GL only.
    if (t->pixels == nullptr) return false;
    // Extra columns are skipped, and whatever the source does not cover is cleared to 0. In the
    // example above 64 columns of 50 rows are copied and the last 14 rows are zero.
    const int columns = w < t->width ? w : t->width;
    if (static_cast<int64_t>(columns) * rows < static_cast<int64_t>(t->width) * t->height)
        std::memset(t->pixels, 0, static_cast<size_t>(t->width) * t->height * b);
    const auto* src = static_cast<const uint8_t*>(source);
    for (int row = 0; row < rows; ++row)
        std::memcpy(t->pixels + static_cast<size_t>(row) * t->width * b, src + static_cast<size_t>(row) * w * b,
                    static_cast<size_t>(columns) * b);
    // Only a texture without a GL copy is sent from here. UpdateTextureRegion is what sends
    // changed pixels to an existing one.
    if (t->glName == GL_NAME_NONE) {
        ReleaseTextureGL(t);
        UploadTexture(t, false, -1, nullptr, 0, 0);
    }
    return true;
}

// The source is chosen in this order: without an encoded image, the client pixels or else an empty
// target; with one, the pixels passed in or else the image, told by its signature. Callers release
// the old GL objects first, since a new name is stored over the old. A glName still missing
// afterwards is the sign of failure.
void UploadTexture(GLTexture* t, bool rebindWhite, int mipMode, const void* pixels, int w, int h) {
    if (rebindWhite) BindWhiteOnActiveStage();
    int internalFormat = 0, glFormat = 0, type = 0;
    FormatMapping(t->format, &internalFormat, &glFormat, &type);
    if (t->image == nullptr) {
        if (t->pixels != nullptr) {
            BindNewGLTexture(t);
            g_GL.TexImage2D(GL_TEXTURE_2D, 0, internalFormat, t->width, t->height, 0, glFormat, type, t->pixels);
            // GenerateMipmaps averages single bytes of four-byte pixels, so only format 6 can go
            // through it.
            if (t->format == 6) {
                t->flags |= TEXFLAG_RGBA8_UPLOAD;
                if (WantsMips(t, mipMode)) GenerateMipmaps(t, t->width, t->height, t->pixels);
            }
        } else if (t->width > 0 && t->height > 0) {
            // A target has no copy outside GL, so one that was released comes back cleared, not
            // with its old picture.
            BindNewGLTexture(t);
            AllocateTargetStorage(t->format, t->width, t->height);
            CreateTexture(t, t->width, t->height);
        }
    } else if (pixels != nullptr) {
        // The passed pixels are not kept. A later upload without pixels decodes the image again
        // and takes its size from there.
        t->width = w, t->height = h, t->format = 6;
        UploadRGBA(t, static_cast<const uint8_t*>(pixels), w, h, mipMode);
    } else {
        const uint32_t magic = Magic(t);
        if (magic == kMagicRaw && t->imageLength >= 16) {
            const int rw = static_cast<int>(ReadLE32(t->image + 4)), rh = static_cast<int>(ReadLE32(t->image + 8));
            const bool rgba4 = ReadLE32(t->image + 12) == 1;
            // The header's sizes are checked against the bytes really there before GL reads them:
            // 256 x 256 in RGBA4 needs 16 + 131072 bytes. Negative sides count as 0, and even two
            // sides of 2147483647 at 4 bytes do not overflow 64 bits.
            const uint64_t need = 16 + static_cast<uint64_t>(rw > 0 ? rw : 0) * (rh > 0 ? rh : 0) * (rgba4 ? 2 : 4);
            if (rw <= 0 || rh <= 0 || need > t->imageLength || rw > g_GLState.caps.maxTextureSize ||
                rh > g_GLState.caps.maxTextureSize) {
                g_RunnerConsole->Output("FAILED: Unknown texture format. %08x\n", magic);
                return;
            }
            t->width = rw, t->height = rh;
            if (rgba4) {
                t->format = 11;
                BindNewGLTexture(t);
                // No RGBA8 flag is set for these, so NeedsReupload in mode 1 does not keep asking
                // for mipmaps that are never made.
                g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, rw, rh, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, t->image + 16);
            } else {
                t->format = 6;
                UploadRGBA(t, t->image + 16, rw, rh, mipMode);
            }
        } else if (magic == kMagicGif) {
            LoadTextureFromGIF(t, mipMode);
        } else if (magic == kMagicPng) {
            LoadTextureFromPNG(t, mipMode);
        } else if (magic == kQOIFPlainMagic || magic == kQOIFCompressedMagic) {
            LoadTextureFromQOIF(t, mipMode);
        } else if (IsJpeg(t)) {
            LoadTextureFromJPEG(t, mipMode);
        } else if (magic == kMagicDds || magic == kMagicBz2Qoi) {
            // Nothing is uploaded for these.
        } else if (IsPvr(t)) {
            ReadTextureInfo(t);
        } else {
            g_RunnerConsole->Output("FAILED: Unknown texture format. %08x\n", magic);
        }
    }
    // A failed decode leaves no name, and then the texture table is told nothing.
    if (t->glName != GL_NAME_NONE) MarkResident(t);
    if (!IsPow2(t->width) || !IsPow2(t->height)) t->flags |= TEXFLAG_NOT_POW2;
    ResetSamplerCache(t);
}

// Builds the levels on the CPU, each averaged from the one before, down to 1 x 1: 8 x 2 gives 4 x
// 1, 2 x 1 and 1 x 1. The target is the texture bound on the active stage; t only receives the
// flag.
void GenerateMipmaps(GLTexture* t, int width, int height, const uint8_t* pixels) {
    if (width <= 0 || height <= 0 || pixels == nullptr) return;
    int w = width, h = height, level = 0;
    const uint8_t* src = pixels;
    uint8_t* owned = nullptr;
    while (w > 1 || h > 1) {
        // A side that has reached 1 stays there while the other goes on halving. Odd sides round
        // down, so of 5 columns the last has no part in the 2 below it.
        const int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
        auto* dst = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(nw) * nh * 4, __FILE__, __LINE__, false));
        if (dst == nullptr) break;
        for (int y = 0; y < nh; ++y) {
            for (int x = 0; x < nw; ++x) {
                const int sx = w > 1 ? x * 2 : x, sy = h > 1 ? y * 2 : y;
                for (int c = 0; c < 4; ++c) {
                    // Averages four texels, or two once a side is 1, so that nothing past the row
                    // or column is read. The division rounds down: 10, 11, 11 and 11 make 43 / 4 =
                    // 10.
                    int sum = src[(sy * w + sx) * 4 + c];
                    int count = 1;
                    if (w > 1) sum += src[(sy * w + sx + 1) * 4 + c], ++count;
                    if (h > 1) sum += src[((sy + 1) * w + sx) * 4 + c], ++count;
                    if (w > 1 && h > 1) sum += src[((sy + 1) * w + sx + 1) * 4 + c], ++count;
                    dst[(y * nw + x) * 4 + c] = static_cast<uint8_t>(sum / count);
                }
            }
        }
        ++level;
        g_GL.TexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, dst);
        // The previous level was the source of this one, so it can go only now. owned never points
        // at the caller's pixels, so level 0 is not freed here.
        MemoryManager::Free(owned);
        owned = dst;
        src = dst;
        w = nw, h = nh;
    }
    MemoryManager::Free(owned);
    // Set for a 1 x 1 texture too, although the loop makes no level for it; otherwise mode 1 would
    // upload it again at every bind.
    t->flags |= TEXFLAG_MIPS_PRESENT;
}

// Tells whether the GL copy disagrees with the mipmap mode. Levels cannot be added or dropped in
// place here, so a mismatch means releasing and uploading anew.
bool NeedsReupload(const GLTexture* t, uint32_t mipEnable) {
    if (t->glName == GL_NAME_NONE) return true;
    switch (mipEnable) {
        case 0: return (t->flags & TEXFLAG_MIPS_PRESENT) != 0;
        // True only for 8-bit RGBA uploads that lack mipmaps; other formats are left as they are.
        case 1: return (t->flags & (TEXFLAG_MIPS_PRESENT | TEXFLAG_RGBA8_UPLOAD)) == TEXFLAG_RGBA8_UPLOAD;
        case 2: {
            const uint32_t mips = t->flags & (TEXFLAG_MIPS_WANTED | TEXFLAG_MIPS_PRESENT);
            // True when exactly one of the two flags is set: mipmaps wanted but missing, or
            // present but not wanted.
            return mips == TEXFLAG_MIPS_WANTED || mips == TEXFLAG_MIPS_PRESENT;
        }
        default: return false;
    }
}

void SetTexture(int stage, GLTexture* texture) {
    // Recorded before any early return, so the wish survives while GL is not started and
    // RebindAllStages can carry it out later.
    g_RenderStateManager.SetStageTexture(stage, texture);
    if (stage < 0 || stage > 7) return;
    GLTexture* shown = texture != nullptr ? texture : g_GLState.whiteTexture;
    // Skips GL work when the stage already shows this texture. Inside RebindAllStages the shortcut
    // is off, so that a changed mipmap mode or sampler state still takes effect.
    if (!g_GLState.bindingInDraw && g_GLState.stageTexture[stage] == shown && shown != nullptr &&
        shown->glName != GL_NAME_NONE)
        return;
    if (!g_GLState.started) return;
    MakeStageActive(stage);
    if (texture == nullptr) {
        BindWhiteOnActiveStage();
        ++g_GLState.textureBinds;
        ApplySamplerStates();
        return;
    }
    // Sampling a texture while drawing into it is undefined in GL, so the call is refused and the
    // stage keeps its earlier GL binding.
    if (g_GLState.targetStackDepth > 0 && texture->framebuffer != GL_NAME_NONE &&
        texture->framebuffer == g_GLState.currentFramebuffer) {
        g_RunnerConsole->Output("Trying to set texture that is also bound as surface2 - bailing...%p\n",
                                static_cast<void*>(texture));
        return;
    }
    const uint32_t mipEnable = g_RenderStateManager.GetAppliedSamplerState(stage, rs::MIPENABLE);
    // The mode is this stage's own, so a texture used on two stages with different modes can be
    // uploaded again each time it moves between them.
    if (NeedsReupload(texture, mipEnable)) {
        ReleaseTextureGL(texture);
        UploadTexture(texture, true, static_cast<int>(mipEnable), nullptr, 0, 0);
        if (texture->glName == GL_NAME_NONE) {
            // Nothing could be uploaded: the stage shows white rather than
            // whatever was bound last.
            BindWhiteOnActiveStage();
            ++g_GLState.textureBinds;
            ApplySamplerStates();
            return;
        }
    }
    ++g_GLState.textureBinds;
    // A texture that was already resident has not been bound yet at this point. The binding comes
    // before ApplySamplerStates because sampler parameters are set on the bound texture.
    g_GL.BindTexture(GL_TEXTURE_2D, texture->glName);
    g_GLState.stageTexture[stage] = texture;
    ApplySamplerStates();
}

void RebindAllStages() {
    g_GLState.bindingInDraw = true;
    for (int s = 0; s < 8; ++s) SetTexture(s, g_RenderStateManager.GetStageTexture(s));
    g_GLState.bindingInDraw = false;
}

// Vertices already queued belong to the old texture, so they are flushed before the change.
// Comparing first avoids breaking a batch when nothing changes.
void Shader_SetStageTexture(int stage, GLTexture* texture) {
    if (stage < 0 || stage > 7 || texture == g_RenderStateManager.GetStageTexture(stage)) return;
    Flush();
    SetTexture(stage, texture);
}

// No stage is involved, so the mode is taken from the requested sampler state of stage 0.
void EnsureTextureUploaded(GLTexture* t) {
    if (t == nullptr) return;
    const uint32_t mipEnable = g_RenderStateManager.GetSamplerState(0, rs::MIPENABLE);
    if (!NeedsReupload(t, mipEnable)) return;
    ReleaseTextureGL(t);
    UploadTexture(t, true, static_cast<int>(mipEnable), nullptr, 0, 0);
}

// Always makes a new GL copy. The pixels passed in count only for a texture with an encoded image;
// one without is uploaded from its own client pixels, or as an empty target.
void UpdateTexturePixels(GLTexture* t, const void* pixels, int w, int h) {
    if (t == nullptr) return;
    const uint32_t mipEnable = g_RenderStateManager.GetSamplerState(0, rs::MIPENABLE);
    ReleaseTextureGL(t);
    UploadTexture(t, true, static_cast<int>(mipEnable), pixels, w, h);
}

// Sends a rectangle of the client pixels to the existing GL copy, clipped to the texture: x = -4
// with w = 20 becomes columns 0 to 15. Without a GL copy there is nothing to do, as the next full
// upload takes all pixels anyway.
bool UpdateTextureRegion(GLTexture* t, int x, int y, int w, int h) {
    if (t == nullptr || t->pixels == nullptr) return false;
    int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int x1 = x + w > t->width ? t->width : x + w, y1 = y + h > t->height ? t->height : y + h;
    if (t->glName == GL_NAME_NONE || x1 <= x0 || y1 <= y0) return true;
    const int b = BytesPerPixel(t->format), cw = x1 - x0, ch = y1 - y0;
    // TexSubImage2D is given no row length, so it expects the rows of the rectangle one after
    // another. In pixels they lie a whole texture width apart and have to be packed first.
    auto* packed = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(cw) * ch * b, __FILE__, __LINE__, false));
    if (packed == nullptr) return false;
    for (int row = 0; row < ch; ++row)
        std::memcpy(packed + static_cast<size_t>(row) * cw * b,
                    t->pixels + (static_cast<size_t>(y0 + row) * t->width + x0) * b, static_cast<size_t>(cw) * b);
    BindWhiteOnActiveStage();
    g_GL.BindTexture(GL_TEXTURE_2D, t->glName);
    g_GLState.stageChanged[g_GLState.activeStage] = true;
    int internalFormat = 0, glFormat = 0, type = 0;
    FormatMapping(t->format, &internalFormat, &glFormat, &type);
    g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, cw, ch, glFormat, type, packed);
    MemoryManager::Free(packed);
    return true;
}

// Drops everything GL holds for the texture but keeps its image and client pixels, from which
// UploadTexture can make it again. Calling it on a texture with no GL objects does no harm.
void ReleaseTextureGL(GLTexture* t) {
    if (t == nullptr) return;
    // Read before the flags are cleared. The table is told after that, so it finds the texture no
    // longer resident.
    const bool wasResident = (t->flags & TEXFLAG_RESIDENT) != 0;
    t->flags &= ~(TEXFLAG_RESIDENT | TEXFLAG_MIPS_PRESENT);
    if (wasResident) GR_Texture_OnReleased(t->pageIndex);
    if (wasResident && TextureDebugLevel != 0) TextureDebug_LogFlushed(t);
    if (t->glName != GL_NAME_NONE) {
        GLuint name = t->glName;
        g_GL.DeleteTextures(1, &name);
        // Without this, SetTexture's shortcut would later take a re-uploaded texture as still
        // bound, while GL unbound the old name when it was deleted.
        for (int s = 0; s < 8; ++s) {
            if (g_GLState.stageTexture[s] == t) {
                g_GLState.stageTexture[s] = nullptr;
                g_GLState.stageChanged[s] = true;
            }
        }
    }
    if (t->framebuffer != GL_NAME_NONE) {
        GLuint fbo = t->framebuffer;
        g_GL.DeleteFramebuffers(1, &fbo);
    }
    for (uint32_t* rb : {&t->depthBuffer, &t->stencilBuffer}) {
        if (*rb == GL_NAME_NONE) continue;
        GLuint name = *rb;
        g_GL.DeleteRenderbuffers(1, &name);
    }
    t->glName = t->framebuffer = t->depthBuffer = t->stencilBuffer = GL_NAME_NONE;
    ResetSamplerCache(t);
}

void DestroyTexture(GLTexture* t) {
    if (t == nullptr) return;
    // Everything that could still point at the texture lets go of it before its memory is freed.
    g_RenderStateManager.ForgetTexture(t);
    ForgetBatchTexture(t);
    // ReleaseTextureGL clears stages too, but only for a texture with a GL name and only when GL
    // is started. This loop covers the other cases.
    for (int s = 0; s < 8; ++s) {
        if (g_GLState.stageTexture[s] == t) {
            g_GLState.stageTexture[s] = nullptr;
            g_GLState.stageChanged[s] = true;
        }
    }
    // GL names can be deleted only while the back end runs; the client memory below is freed in
    // either case.
    if (g_GLState.started) ReleaseTextureGL(t);
    if (t->imageOwned) MemoryManager::Free(const_cast<uint8_t*>(t->image));
    MemoryManager::Free(t->pixels);
    Unlink(t);
    if (t == g_GLState.whiteTexture) g_GLState.whiteTexture = nullptr;
    delete t;
}

// Opaque white leaves a colour multiplied by it unchanged, so it can stand on stages without a
// texture. It joins the texture list like any other, and DestroyTexture clears whiteTexture when
// it goes.
void CreateWhiteTexture() {
    if (g_GLState.whiteTexture != nullptr) return;
    auto* t = new GLTexture;
    t->width = t->height = 16;
    t->creationTag = 1;
    t->pixels = static_cast<uint8_t*>(MemoryManager::Alloc(16 * 16 * 4, __FILE__, __LINE__, false));
    t->pixelData = t->pixels;
    if (t->pixels != nullptr) std::memset(t->pixels, 0xFF, 16 * 16 * 4);
    t->next = g_GLState.textureList;
    g_GLState.textureList = t;
    g_GLState.whiteTexture = t;
    // Both the pointer and the pixels are set by now, because the upload and later calls of
    // BindWhiteOnActiveStage rely on them.
    UploadTexture(t, false, -1, nullptr, 0, 0);
}

void DestroyWhiteTexture() {
    if (g_GLState.whiteTexture != nullptr) DestroyTexture(g_GLState.whiteTexture);
    g_GLState.whiteTexture = nullptr;
}

int GetMaxTextureSize() { return g_GLState.caps.maxTextureSize; }
int ClampToMaxTextureSize(int n) { return n > g_GLState.caps.maxTextureSize ? g_GLState.caps.maxTextureSize : n; }
int GetTextureBindCount() { return g_GLState.textureBinds; }

}  // namespace Graphics

void ScaleTexture(int nw, int nh, uint32_t* dest, int ow, int oh, const uint32_t* source) {
    g_RunnerConsole->Output("ScaleTexture( %d, %d, 0x%X, %d,%d, 0x%X\n", nw, nh,
                            static_cast<unsigned>(reinterpret_cast<uintptr_t>(dest)), ow, oh,
                            static_cast<unsigned>(reinterpret_cast<uintptr_t>(source)));
    if (nw <= 0 || nh <= 0) return;
    // Nearest-pixel scaling in 16.16 fixed point. From 4 to 8 columns the step is 32768, so column
    // 5 reads 163840 >> 16 = 2. The step is rounded down, so the last index stays below ow and oh,
    // and 64 bits keep the products from overflowing.
    const int64_t stepX = static_cast<int64_t>(ow) * 65536 / nw, stepY = static_cast<int64_t>(oh) * 65536 / nh;
    for (int j = 0; j < nh; ++j)
        for (int i = 0; i < nw; ++i)
            dest[j * nw + i] = source[((j * stepY) >> 16) * ow + ((i * stepX) >> 16)];
}
