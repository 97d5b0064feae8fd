// The render-target stack of the OpenGL back end and the pixel transfers
// between GL and memory. Entry 0 is the window's back buffer; every push adds
// an entry that a texture with a framebuffer is then bound to, and a reset
// returns to the entry below. The current target's size and format are kept
// for the rest of the back end (viewport flipping, clears, read-back).
#include <cmath>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "Files/Platform/PNGDecode.h"
#include "Linux/LinuxWindow.h"
#include "Platform/MemoryManager.h"

namespace Graphics {

namespace {

// Runs its body once, at the first use of the stack, and needs a current GL context because it
// queries the driver.
void EnsureReady() {
    TargetStack& s = g_GLState.targets;
    if (s.ready) return;
    s.ready = true;
    g_GLState.targetStackDepth = 0;
    s.entries[0] = TargetEntry{};
    InitTargetSize();
    // InitTargetSize comes first, because entry 0 takes its size from the target size held in
    // g_GLState.
    s.entries[0].width = g_GLState.targetWidth;
    s.entries[0].height = g_GLState.targetHeight;
    GLint maxBuffers = 1;
    g_GL.GetIntegerv(GL_MAX_DRAW_BUFFERS, &maxBuffers);
    // Held between 1 and kMaxColourSlots, so a larger driver limit cannot lead past the fixed slot
    // arrays.
    s.usableSlots = maxBuffers < 1 ? 1 : (maxBuffers > kMaxColourSlots ? kMaxColourSlots : maxBuffers);
    // GL answers for the framebuffer bound at this moment, which has to be the window's.
    // ApplyDrawBuffers hands the value back whenever the stack returns to framebuffer 0.
    g_GL.GetIntegerv(GL_DRAW_BUFFER, &s.initialDrawBuffer);
}

// The reference belongs to the depth at the time of the call. After the depth changes it still
// names the old entry, so call again to reach the new one.
TargetEntry& Current() { return g_GLState.targets.entries[g_GLState.targetStackDepth]; }

// Texture targets are drawn upside down: the face that counts as front
// turns with the orientation, so an active cull mode is sent again.
void SetOrientation(int32_t orientation) {
    if (g_GLState.targetOrientation == orientation) return;
    // Stored before the cull mode is sent, because ApplyRenderState picks the winding from it.
    g_GLState.targetOrientation = orientation;
    if (g_GLState.cullMode != 0) ApplyRenderState(rs::CULLMODE, static_cast<uint32_t>(g_GLState.cullMode));
}

// Acts on the bound framebuffer, which must be the entry's own. Framebuffer 0 has no colour
// attachments, so it gets the remembered window buffer instead of an attachment list.
void ApplyDrawBuffers(const TargetEntry& e) {
    if (e.framebuffer == 0) {
        g_GL.DrawBuffer(static_cast<GLenum>(g_GLState.targets.initialDrawBuffer));
        return;
    }
    // Slot 0 is always drawn to; an extra slot joins only when a texture is attached there.
    // colour[0] belongs to slot 1, so with that one set the list is attachments 0 and 1 and the
    // count is 2.
    GLenum buffers[kMaxColourSlots] = {GL_COLOR_ATTACHMENT0};
    int count = 1;
    for (int slot = 1; slot < kMaxColourSlots; ++slot)
        if (e.colour[slot - 1] != 0) buffers[count++] = GL_COLOR_ATTACHMENT0 + slot;
    g_GL.DrawBuffers(count, buffers);
}

// Takes the extra colour attachments off the bound framebuffer of the entry.
void DetachExtraColours(TargetEntry& e) {
    // Attaching texture 0 detaches what was there. The calls reach whichever framebuffer is bound,
    // so the caller has to bind the entry's framebuffer beforehand; the entry is cleared in step
    // with GL.
    for (int slot = 1; slot < kMaxColourSlots; ++slot) {
        if (e.colour[slot - 1] == 0) continue;
        g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + slot, GL_TEXTURE_2D, 0, 0);
        e.colour[slot - 1] = 0;
        e.format[slot] = 6;
    }
}

// Works on the bound framebuffer, so SetRenderTarget binds first. A depth texture is preferred to
// a depth renderbuffer.
void AttachDepth(GLTexture* depth) {
    const GLenum point = g_GLState.caps.packedDepthStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    if (depth == nullptr) {
        // A framebuffer is per texture: a depth buffer attached for an earlier
        // use must not stay behind when this use asks for none.
        g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        // Clearing the depth and stencil points one by one also removes a packed texture, which
        // occupies both.
        g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        return;
    }
    if (depth->glName != GL_NAME_NONE) {
        g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, depth->glName, 0);
    } else if (depth->depthBuffer != GL_NAME_NONE) {
        g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->depthBuffer);
    }
    // Comes last, so a separate stencil buffer replaces the stencil half of a packed attachment.
    if (depth->stencilBuffer != GL_NAME_NONE)
        g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth->stencilBuffer);
}

// The product is formed in 64 bits: 32768 x 32768 at 4 bytes is 4294967296, one more than 32 bits
// can hold. Sizes must be positive, as the callers check, since a negative one would turn into a
// huge count. The buffer is released with MemoryManager::Free.
uint8_t* AllocPixels(int w, int h, int format, bool clear) {
    const uint64_t bytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * BytesPerPixel(format);
    return static_cast<uint8_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, clear));
}

// True when the rectangle lies wholly on the texture: glReadPixels then
// writes every pixel, and the buffer it reads into need not be cleared
// first (a frame's read-back is a megabyte and more).
bool LiesOn(const GLTexture* texture, int x, int y, int w, int h) {
    // Comparing w with what remains to the right of x avoids the sum x + w, which could overflow.
    // On a texture 256 wide, x 200 leaves room for a w of 56 but not 57.
    return x >= 0 && y >= 0 && w <= texture->width - x && h <= texture->height - y;
}

// glReadPixels of the bound framebuffer into a new buffer; null when the
// format has no read-back form or the rectangle is empty. Pixels off the
// framebuffer are left as zeros unless the caller knows there are none.
uint8_t* ReadBound(int x, int y, int w, int h, int format, bool allOnFramebuffer) {
    if (w <= 0 || h <= 0) return nullptr;
    int internalFormat = 0, glFormat = 0, type = 0;
    if (!FormatMapping(format, &internalFormat, &glFormat, &type)) return nullptr;
    // Cleared only if some pixels may lie off the framebuffer, since glReadPixels gives those no
    // defined value.
    uint8_t* pixels = AllocPixels(w, h, format, !allOnFramebuffer);
    if (pixels == nullptr) return nullptr;
    g_GL.Finish();
    g_GL.ReadPixels(x, y, w, h, static_cast<GLenum>(glFormat), static_cast<GLenum>(type), pixels);
    return pixels;
}

// The w x h rectangle at (x, y) of CPU-side pixels of the given row length.
uint8_t* CopyRect(const uint8_t* source, int sourceW, int sourceH, int x, int y, int w, int h, int format) {
    // A rectangle that is even partly outside is refused, whereas ReadBound accepts one and leaves
    // the outside pixels zero.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > sourceW || y + h > sourceH) return nullptr;
    uint8_t* pixels = AllocPixels(w, h, format, false);
    if (pixels == nullptr) return nullptr;
    const int b = BytesPerPixel(format);
    // Source rows are sourceW pixels apart and the result is packed tightly. With sourceW 100, x
    // 10, y 2 and 4 bytes a pixel, the first row is read from byte (2 * 100 + 10) * 4 = 840.
    for (int row = 0; row < h; ++row)
        std::memcpy(pixels + static_cast<size_t>(row) * w * b,
                    source + (static_cast<size_t>(y + row) * sourceW + x) * b, static_cast<size_t>(w) * b);
    return pixels;
}

}  // namespace

// Adds only a blank entry: GL's binding and the current size stay as they are until
// SetRenderTarget fills slot 0. A full stack returns false with nothing changed, and the caller
// must then not pop.
bool PushRenderTarget() {
    EnsureReady();
    if (g_GLState.targetStackDepth >= kMaxTargetDepth) return false;
    ++g_GLState.targetStackDepth;
    Current() = TargetEntry{};
    return true;
}

// Fills the current entry and does not push, so PushRenderTarget has to come first if the target
// below is to survive. Slot 0 must be set before the others, because they are attached to the
// framebuffer of slot 0's texture.
bool SetRenderTarget(int slot, GLTexture* texture, GLTexture* depth) {
    // Batched drawing belongs to the target that is still bound and must reach it before the
    // switch.
    Flush();
    EnsureReady();
    if (slot < 0 || slot >= g_GLState.targets.usableSlots || texture == nullptr) return false;
    // A texture with no GL object yet gets one now, since there would be nothing to attach.
    if (texture->glName == GL_NAME_NONE) {
        ReleaseTextureGL(texture);
        UploadTexture(texture, false, -1, nullptr, 0, 0);
    }
    TargetEntry& e = Current();
    if (slot > 0) {
        if (e.framebuffer == 0) return false;
        g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + slot, GL_TEXTURE_2D, texture->glName, 0);
        // The entry remembers the extra attachment so that it can be listed for drawing and taken
        // off again later.
        e.colour[slot - 1] = texture->glName;
        e.format[slot] = texture->format;
        ApplyDrawBuffers(e);
    } else {
        if (texture->framebuffer == GL_NAME_NONE) return false;
        // Must happen before the rebind, while the old framebuffer is still the bound one. Setting
        // the same framebuffer again keeps its extra colours.
        if (e.framebuffer != 0 && e.framebuffer != texture->framebuffer) DetachExtraColours(e);
        RebindFramebuffer(texture->framebuffer, __FILE__, __LINE__);
        e.framebuffer = texture->framebuffer;
        e.width = texture->width;
        e.height = texture->height;
        e.format[0] = texture->format;
        // The rest of the back end reads the current size from g_GLState, so it is updated
        // together with the entry.
        g_GLState.targetWidth = texture->width;
        g_GLState.targetHeight = texture->height;
        SetOrientation(-1);
        ApplyDrawBuffers(e);
        // Without a separate depth texture the colour texture's own depth is used. If the chosen
        // one lacks TEXFLAG_DEPTH, null is passed, which strips any depth left from an earlier
        // use.
        GLTexture* depthUsed = depth != nullptr ? depth : texture;
        AttachDepth((depthUsed->flags & TEXFLAG_DEPTH) ? depthUsed : nullptr);
    }
    const GLenum status = g_GL.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // Drawing into an incomplete framebuffer is lost: the caller is told.
        g_RunnerConsole->Output("Framebuffer error: 0x%x\n", status);
        // The entry and the binding stay as set above, so a caller that pushed still has to call
        // ResetRenderTarget.
        return false;
    }
    return true;
}

bool ResetRenderTarget() {
    Flush();
    EnsureReady();
    // The window's entry is never popped, so an unmatched reset returns false and changes no
    // target.
    if (g_GLState.targetStackDepth == 0) return false;
    TargetEntry& top = Current();
    // The framebuffer belongs to the texture and outlives this entry. Extra colours left on it
    // would still be attached the next time the texture becomes a target.
    if (top.framebuffer != 0) {
        RebindFramebuffer(top.framebuffer, __FILE__, __LINE__);
        DetachExtraColours(top);
    }
    --g_GLState.targetStackDepth;
    TargetEntry& below = Current();
    // The framebuffer below may be 0, which binds the window again. The draw buffers follow the
    // bind because they apply to the bound framebuffer.
    RebindFramebuffer(below.framebuffer, __FILE__, __LINE__);
    ApplyDrawBuffers(below);
    if (g_GLState.targetStackDepth == 0) {
        // Back at the window, the size is worked out anew instead of being taken from the entry,
        // and the entry is refreshed with it.
        InitTargetSize();
        below.width = g_GLState.targetWidth;
        below.height = g_GLState.targetHeight;
        SetOrientation(1);
    } else {
        // A lower texture target gets back the size recorded when it was set; the orientation is
        // left alone.
        g_GLState.targetWidth = below.width;
        g_GLState.targetHeight = below.height;
    }
    return true;
}

int GetRenderTargetDepth() { return g_GLState.targetStackDepth; }
// Answers 0, the window, before the stack is set up, without making a GL call. The read functions
// use it to learn which framebuffer to bind again.
uint32_t GetCurrentTarget() { return g_GLState.targets.ready ? Current().framebuffer : 0; }
int GetCurrentTargetFormat() { return g_GLState.targetStackDepth == 0 ? 6 : Current().format[0]; }
// The count comes from a driver query, so asking for it sets up the stack if that has not been
// done.
int GetUsableColourSlots() {
    EnsureReady();
    return g_GLState.targets.usableSlots;
}

// Looks at the current entry only; a texture that is a target further down the stack does not
// count.
bool IsBoundAsTarget(const GLTexture* texture) {
    if (texture == nullptr || texture->framebuffer == GL_NAME_NONE || !g_GLState.targets.ready ||
        g_GLState.targetStackDepth == 0)
        return false;
    const TargetEntry& e = Current();
    if (e.framebuffer == texture->framebuffer) return true;
    // Extra colours hang on another texture's framebuffer, so they can be recognised only by their
    // GL texture name.
    for (uint32_t name : e.colour)
        if (name != 0 && name == texture->glName) return true;
    return false;
}

// Picks among three sources: the copy in memory (raw pixels or a PNG), the texture's own
// framebuffer, or a temporary framebuffer around its GL object. In each case the caller gets a new
// buffer of its own, or null.
uint8_t* ReadTexturePixels(GLTexture* texture, int x, int y, int w, int h) {
    if (texture == nullptr) return nullptr;
    Flush();
    // A texture that is no render target is read from memory when it has no GL object or when
    // TextureGlobalScale is not 1; the rectangle then counts in the pixels of that copy.
    if (texture->framebuffer == GL_NAME_NONE && (TextureGlobalScale != 1 || texture->glName == GL_NAME_NONE)) {
        if (texture->pixels != nullptr)
            return CopyRect(texture->pixels, texture->width, texture->height, x, y, w, h, texture->format);
        if (texture->image == nullptr) return nullptr;
        int iw = 0, ih = 0;
        unsigned char* decoded =
            DecodePNG(texture->image, static_cast<int>(texture->imageLength), &iw, &ih, false);
        if (decoded == nullptr) return nullptr;
        // The decoded image is cut with format 6, not the texture's own format. CopyRect makes a
        // separate buffer, so the decoded one can be freed straight after.
        uint8_t* pixels = CopyRect(decoded, iw, ih, x, y, w, h, 6);
        FreeDecodedPNG(decoded);
        return pixels;
    }
    if (texture->framebuffer != GL_NAME_NONE) return ReadTargetPixels(texture, x, y, w, h);
    if (texture->glName == GL_NAME_NONE) return nullptr;
    // The texture has no framebuffer to read through, so it borrows one for this read.
    GLuint fbo = 0;
    g_GL.GenFramebuffers(1, &fbo);
    RebindFramebuffer(fbo, __FILE__, __LINE__);
    // Taken from the stack and not from GL, so it still names the real target although the
    // temporary framebuffer is already bound.
    const uint32_t current = GetCurrentTarget();
    g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->glName, 0);
    uint8_t* pixels = ReadBound(x, y, w, h, texture->format, LiesOn(texture, x, y, w, h));
    g_GL.DeleteFramebuffers(1, &fbo);
    RebindFramebuffer(current, __FILE__, __LINE__);
    return pixels;
}

uint8_t* ReadTargetPixels(GLTexture* texture, int x, int y, int w, int h) {
    if (texture == nullptr || texture->framebuffer == GL_NAME_NONE) return nullptr;
    Flush();
    RebindFramebuffer(texture->framebuffer, __FILE__, __LINE__);
    uint8_t* pixels = ReadBound(x, y, w, h, texture->format, LiesOn(texture, x, y, w, h));
    // The stack entry was not touched, so it tells which framebuffer drawing must return to.
    RebindFramebuffer(GetCurrentTarget(), __FILE__, __LINE__);
    return pixels;
}

// Reads whatever target is current: with a texture target on the stack, that texture and not the
// window. The first row returned is the top one in both cases.
uint8_t* ReadBackBufferPixels(int x, int y, int w, int h, int* format) {
    Flush();
    EnsureReady();
    const int targetFormat = GetCurrentTargetFormat();
    // Written before the read, so it is set even when null is returned.
    if (format != nullptr) *format = targetFormat;
    // Row 0 of a texture target is already the top, so no flip is needed.
    if (g_GLState.targetOrientation != 1) return ReadBound(x, y, w, h, targetFormat, false);
    // The back buffer's rows run bottom-up: read the flipped rectangle and
    // turn it so that the first row is the top one.
    int clientHeight = Window_GetClientHeight();
    if (clientHeight <= 0) clientHeight = g_ClientSize.height;
    // y counts from the top while GL counts from the bottom: in a window 720 high, y 100 with h 50
    // starts at GL row 720 - 100 - 50 = 570.
    uint8_t* pixels = ReadBound(x, clientHeight - y - h, w, h, targetFormat, false);
    if (pixels == nullptr) return nullptr;
    const size_t rowBytes = static_cast<size_t>(w) * BytesPerPixel(targetFormat);
    auto* row = static_cast<uint8_t*>(MemoryManager::Alloc(rowBytes, __FILE__, __LINE__, false));
    if (row == nullptr) {
        MemoryManager::Free(pixels);
        return nullptr;
    }
    // Swaps rows from both ends inwards through one spare row. With h 5, rows 0 and 4 then 1 and 3
    // change places and row 2 stays.
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        std::memcpy(row, pixels + top * rowBytes, rowBytes);
        std::memcpy(pixels + top * rowBytes, pixels + bottom * rowBytes, rowBytes);
        std::memcpy(pixels + bottom * rowBytes, row, rowBytes);
    }
    MemoryManager::Free(row);
    return pixels;
}

void WriteTexturePixels(const void* pixels, GLTexture* texture, int x, int y, int w, int h) {
    if (pixels == nullptr || texture == nullptr || texture->glName == GL_NAME_NONE) return;
    Flush();
    // The bind below replaces what GL has on the active stage. Recording it here keeps g_GLState
    // from naming a texture that is no longer bound.
    g_GLState.stageChanged[g_GLState.activeStage] = true;
    g_GLState.stageTexture[g_GLState.activeStage] = texture;
    g_GL.BindTexture(GL_TEXTURE_2D, texture->glName);
    // The rectangle is cut to the texture, because glTexSubImage2D rejects one that reaches
    // outside. For x -4 and w 10 this leaves columns 0 to 5.
    const int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    const int x1 = x + w > texture->width ? texture->width : x + w;
    const int y1 = y + h > texture->height ? texture->height : y + h;
    if (x1 <= x0 || y1 <= y0) return;
    int internalFormat = 0, glFormat = 0, type = 0;
    FormatMapping(texture->format, &internalFormat, &glFormat, &type);
    const auto* source = static_cast<const uint8_t*>(pixels);
    // Nothing was cut off, so the source rows are contiguous and one call sends them all.
    if (x0 == x && y0 == y && x1 == x + w && y1 == y + h) {
        g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, static_cast<GLenum>(glFormat), static_cast<GLenum>(type),
                           source);
        return;
    }
    const size_t b = static_cast<size_t>(BytesPerPixel(texture->format));
    for (int row = y0; row < y1; ++row) {
        // The source keeps its full row length w, and the part cut off on the left and top is
        // skipped. With x -4, each row starts 4 pixels in.
        const uint8_t* from = source + (static_cast<size_t>(row - y) * w + (x0 - x)) * b;
        g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, x0, row, x1 - x0, 1, static_cast<GLenum>(glFormat),
                           static_cast<GLenum>(type), from);
    }
}

// Fills the texture from its corner at (0, 0). rowLength counts pixels, not bytes, and may exceed
// the width when rows carry padding; a shorter one is refused because rows would overlap.
void WriteTexturePlane(const void* rows, GLTexture* texture, int w, int h, int rowLength) {
    if (rows == nullptr || texture == nullptr || texture->glName == GL_NAME_NONE) return;
    const int width = w < texture->width ? w : texture->width;
    const int height = h < texture->height ? h : texture->height;
    if (width <= 0 || height <= 0 || rowLength < width) return;
    Flush();
    g_GLState.stageChanged[g_GLState.activeStage] = true;
    g_GLState.stageTexture[g_GLState.activeStage] = texture;
    g_GL.BindTexture(GL_TEXTURE_2D, texture->glName);
    int internalFormat = 0, glFormat = 0, type = 0;
    FormatMapping(texture->format, &internalFormat, &glFormat, &type);
    g_GL.PixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, static_cast<GLenum>(glFormat),
                       static_cast<GLenum>(type), rows);
    // The row length is context-wide state. Left set, it would skew later uploads that expect
    // tightly packed rows; 0 means the row length equals the upload's width.
    g_GL.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Depth is read and written as floats -1..1 (the range of clip space), kept
// as 0..1 by GL. The depth texture is attached to a framebuffer of its own
// rather than to the bound one: the window's back buffer takes no
// attachments, and the bound target's own depth stays untouched.
float* ReadDepthPixels(GLTexture* texture) {
    if (texture == nullptr || texture->glName == GL_NAME_NONE || texture->width <= 0 || texture->height <= 0 ||
        (!(texture->flags & TEXFLAG_DEPTH) && !g_GLState.caps.packedDepthStencil))
        return nullptr;
    Flush();
    const uint32_t current = GetCurrentTarget();
    GLuint fbo = 0;
    g_GL.GenFramebuffers(1, &fbo);
    RebindFramebuffer(fbo, __FILE__, __LINE__);
    // A packed texture carries depth and stencil together and is attached at the combined point.
    const GLenum point = g_GLState.caps.packedDepthStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, texture->glName, 0);
    // The framebuffer has no colour attachment, and older GL calls it incomplete unless both
    // colour buffers are switched off. The setting belongs to this framebuffer and goes away with
    // it.
    g_GL.DrawBuffer(GL_NONE);
    g_GL.ReadBuffer(GL_NONE);
    float* values = nullptr;
    const GLenum status = g_GL.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        const size_t count = static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height);
        values = static_cast<float*>(MemoryManager::Alloc(count * sizeof(float), __FILE__, __LINE__, false));
        if (values != nullptr) {
            g_GL.Finish();
            g_GL.ReadPixels(0, 0, texture->width, texture->height, GL_DEPTH_COMPONENT, GL_FLOAT, values);
            const GLenum error = g_GL.GetError();
            if (error != GL_NO_ERROR) {
                g_RunnerConsole->Output("OpenGL Error Check: glReadPixels: 0x%04X\n", error);
                // A failed read returns null, not a buffer of undefined values.
                MemoryManager::Free(values);
                values = nullptr;
            } else {
                // Undoes GL's depth range: 0 becomes -1, 0.5 becomes 0 and 1 stays 1. The caller
                // frees the result.
                for (size_t i = 0; i < count; ++i) values[i] = values[i] * 2.0f - 1.0f;
            }
        }
    } else {
        g_RunnerConsole->Output("OpenGL Framebuffer Error: 0x%x\n", status);
    }
    // Reached on success and on failure alike, so the temporary framebuffer never outlives the
    // call and the former target is bound again.
    g_GL.DeleteFramebuffers(1, &fbo);
    RebindFramebuffer(current, __FILE__, __LINE__);
    return values;
}

bool WriteDepthPixels(const float* values, GLTexture* texture) {
    if (values == nullptr || texture == nullptr || texture->glName == GL_NAME_NONE || texture->width <= 0 ||
        texture->height <= 0)
        return false;
    Flush();
    const size_t count = static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height);
    // Unlike WriteTexturePixels, this puts the previous binding back on every way out, so the
    // stage records in g_GLState stay true without being touched.
    GLint previous = 0;
    g_GL.GetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    g_GL.BindTexture(GL_TEXTURE_2D, texture->glName);
    if (g_GLState.caps.packedDepthStencil && (texture->flags & TEXFLAG_DEPTH)) {
        // A packed depth-stencil texture takes only depth-stencil pixels:
        // 24 bits of depth over an 8-bit stencil of 0.
        auto* packed = static_cast<uint32_t*>(MemoryManager::Alloc(count * 4, __FILE__, __LINE__, false));
        if (packed == nullptr) {
            g_GL.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            float d = values[i] * 0.5f + 0.5f;
            // The clamp keeps the product within 24 bits; anything larger would lose its top bits
            // in the shift.
            d = d < 0.0f ? 0.0f : (d > 1.0f ? 1.0f : d);
            // Depth goes in the upper 24 bits and leaves the low 8, the stencil, at 0. An input of
            // 0 maps to 0.5, rounds to 0x800000 and is stored as 0x80000000. In double the product
            // is exact before rounding.
            packed[i] = static_cast<uint32_t>(std::lround(static_cast<double>(d) * 0xFFFFFF)) << 8;
        }
        g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width, texture->height, GL_DEPTH_STENCIL,
                           GL_UNSIGNED_INT_24_8, packed);
        MemoryManager::Free(packed);
    } else {
        auto* mapped = static_cast<float*>(MemoryManager::Alloc(count * sizeof(float), __FILE__, __LINE__, false));
        if (mapped == nullptr) {
            g_GL.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
            return false;
        }
        for (size_t i = 0; i < count; ++i) mapped[i] = values[i] * 0.5f + 0.5f;
        g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width, texture->height, GL_DEPTH_COMPONENT, GL_FLOAT,
                           mapped);
        MemoryManager::Free(mapped);
    }
    g_GL.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return true;
}

// Copies by drawing a textured quad into dest, so it borrows the matrices, viewport and target and
// has to hand them back. The stack entry is not changed.
void CopySurfaceRegion(GLTexture* dest, int x, int y, GLTexture* source, int sx, int sy, int w, int h) {
    if (dest == nullptr || source == nullptr || dest->framebuffer == GL_NAME_NONE || source->width <= 0 ||
        source->height <= 0)
        return;
    Flush();
    // Held by value, because the SetMatrix calls below overwrite the originals in g_GLState.
    const Matrix44 world = GetMatrix(MATRIX_WORLD), view = GetMatrix(MATRIX_VIEW),
                   projection = GetMatrix(MATRIX_PROJECTION);
    const int vx = g_GLState.viewportX, vy = g_GLState.viewportY, vw = g_GLState.viewportW, vh = g_GLState.viewportH;
    const int32_t orientation = g_GLState.targetOrientation;
    RebindFramebuffer(dest->framebuffer, __FILE__, __LINE__);
    // Set before the matrices, since SetMatrix sends the cull mode again on a new projection and
    // takes the winding from this value.
    g_GLState.targetOrientation = -1;
    Matrix44 identity;
    Matrix_Identity(&identity);
    // With the caller's world matrix still in force the quad would be moved or scaled away from
    // its place in dest.
    SetMatrix(MATRIX_WORLD, &identity);
    GR_SetView2DMatrices(0, 0, static_cast<float>(dest->width), static_cast<float>(dest->height), 0);
    SetViewport(0, 0, dest->width, dest->height);
    const float sw = static_cast<float>(source->width), sh = static_cast<float>(source->height);
    // Texture coordinates are fractions of the source: for a source 256 wide, sx 64 and w 32 run
    // from 0.25 to 0.375.
    DrawTexturedQuad(source, 0xFFFFFFFFu, static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
                     static_cast<float>(y + h), sx / sw, sy / sh, (sx + w) / sw, (sy + h) / sh);
    // The quad has to leave the batch while dest, its matrices and its viewport are still in
    // force.
    Flush();
    SetMatrices(&world, &view, &projection);
    g_GLState.targetOrientation = orientation;
    SetViewport(vx, vy, vw, vh);
    // The stack still names the target that was current on entry, so binding its framebuffer ends
    // the detour.
    RebindFramebuffer(GetCurrentTarget(), __FILE__, __LINE__);
}

}  // namespace Graphics
