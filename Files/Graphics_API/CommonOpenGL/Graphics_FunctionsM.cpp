// The device layer of the OpenGL back end: start-up on the window's context,
// capability detection, the screen texture, the frame brackets, viewport,
// scissor and clears, and the release and re-creation of the GL objects.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Graphics/GraphicsShaders.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/View.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "Linux/LinuxWindow.h"
#include "Platform/MemoryManager.h"
#include "QuoxelCommandLine.h"

bool KeepAspectRatio = false;

namespace Graphics {

namespace {

// Answers null when the driver gives no text, so callers must put in their own fallback before
// parsing or printing it.
const char* GLText(GLenum name) {
    const GLubyte* text = g_GL.GetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : nullptr;
}

bool VersionAtLeast(const GLCaps& caps, int major, int minor) {
    return caps.major > major || (caps.major == major && caps.minor >= minor);
}

// The back buffer's rows run bottom-up: y of the top edge in GL terms.
int FlipY(int y, int h) {
    // Only orientation 1 is flipped. With a client height of 720, a box 100 high at y 10 gives 720
    // - (10 + 100) = 610, the distance of its lower edge from the bottom.
    if (g_GLState.targetOrientation != 1) return y;
    int clientHeight = Window_GetClientHeight();
    if (clientHeight <= 0) clientHeight = g_ClientSize.height;
    return clientHeight - (y + h);
}

// Tests the extension by using it: the parameter is set on a scratch texture, and only a call
// without an error turns the capability on and reads the limit.
void DetectAnisotropy(GLCaps& caps) {
    // GL keeps errors until they are read. Older ones are drained first, or the check below would
    // blame them on the anisotropy call.
    while (g_GL.GetError() != GL_NO_ERROR) {
    }
    GLuint scratch = 0;
    g_GL.GenTextures(1, &scratch);
    g_GL.BindTexture(GL_TEXTURE_2D, scratch);
    g_GL.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    if (g_GL.GetError() == GL_NO_ERROR) {
        caps.anisotropy = true;
        GLfloat maxAniso = 1.0f;
        g_GL.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAniso);
        caps.maxAnisotropy = static_cast<int32_t>(maxAniso);
        g_RunnerConsole->Output("Anisotropic filtering supported, max aniso %d\n", caps.maxAnisotropy);
    }
    // Leaves no texture bound, which agrees with the empty stage table Init sets up before
    // detection.
    g_GL.BindTexture(GL_TEXTURE_2D, 0);
    g_GL.DeleteTextures(1, &scratch);
}

void ClearInDrawMode(uint32_t colour, int stencil, int flags, float depth);

}  // namespace

// Takes the first two runs of digits, whatever text surrounds them: "4.6.0" gives 4 and 6, and
// "OpenGL ES 3.2" gives 3 and 2. Without any digit both outputs stay untouched. With a single
// number, major is written but detected stays false, so callers must look at detected before
// relying on the pair.
void ParseVersion(const char* text, int32_t* major, int32_t* minor, bool* detected) {
    *detected = false;
    const char* p = text;
    while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (!*p) return;
    *major = std::atoi(p);
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (*p) ++p;  // the separator after the major number
    while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (!*p) return;
    *minor = std::atoi(p);
    *detected = true;
}

bool HasExtension(const char* list, const char* name) {
    if (list == nullptr || name == nullptr || *name == 0) return false;
    const size_t length = std::strlen(name);
    // A hit that runs on into a longer name is skipped and the search resumes one character later.
    // "GL_EXT_texture" is thus not found in "GL_EXT_texture3D" alone, but is found if it also
    // stands by itself further on.
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const unsigned char after = static_cast<unsigned char>(at[length]);
        if (!std::isalnum(after) && after != '_') return true;
    }
    return false;
}

void DetectFormatCaps(GLCaps& caps, const char* extensions) {
    // From 3.0 on the version alone decides and the extension list is not read. Below that, float
    // formats need two extensions together, and half-float formats need a third on top of those
    // two. The rg8 flags are raised only in this branch.
    if (VersionAtLeast(caps, 3, 0)) {
        caps.rg8 = caps.sizedHalfFloat = caps.sizedFloat = caps.rgba16f = caps.rg16f = caps.rgba32f = caps.rg32f =
            caps.sizedRG8 = true;
        g_RunnerConsole->Output("OpenGL: 1 and 2 channel integer surface formats supported\n");
        g_RunnerConsole->Output("OpenGL: 4 channel half-float surface formats supported\n");
        g_RunnerConsole->Output("OpenGL: 1 and 2 channel half-float surface formats supported\n");
        g_RunnerConsole->Output("OpenGL: 4 channel float surface formats supported\n");
        g_RunnerConsole->Output("OpenGL: 1 and 2 channel float surface formats supported\n");
        return;
    }
    if (HasExtension(extensions, "GL_ARB_color_buffer_float") && HasExtension(extensions, "GL_ARB_texture_float")) {
        caps.rgba32f = caps.rg32f = caps.sizedFloat = true;
        g_RunnerConsole->Output("OpenGL: 4 channel float surface formats supported (through extensions)\n");
        g_RunnerConsole->Output("OpenGL: 1 and 2 channel float surface formats supported\n");
        if (HasExtension(extensions, "GL_ARB_half_float_pixel")) {
            caps.rgba16f = caps.sizedHalfFloat = caps.rg16f = true;
            g_RunnerConsole->Output("OpenGL: 4 channel half-float surface formats supported (through extensions)\n");
            g_RunnerConsole->Output(
                "OpenGL: 1 and 2 channel half-float surface formats supported (through extension)\n");
        }
    }
}

// Needs the context current and g_GL loaded. The version is settled first because most of the
// later decisions compare against it; the extension list then adds what the version does not
// already grant.
void DetectCapabilities() {
    GLCaps& caps = g_GLState.caps;
    const char* version = GLText(GL_VERSION);
    if (version == nullptr) version = "";
    g_RunnerConsole->Output("OpenGL: version string %s\n", version);
    // Detection runs again at each Init, so the text kept from an earlier run is freed before a
    // new copy replaces it.
    MemoryManager::Free(caps.glslVersion);
    caps.glslVersion = nullptr;
    const char* vendor = GLText(GL_VENDOR);
    g_RunnerConsole->Output("OpenGL: vendor string %s\n", vendor != nullptr ? vendor : "");
    // Starts from the stored value, so a query that writes nothing leaves the limit as it was.
    GLint maxSize = caps.maxTextureSize;
    g_GL.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    caps.maxTextureSize = maxSize;

    const char* glsl = GLText(GL_SHADING_LANGUAGE_VERSION);
    if (glsl == nullptr) {
        g_RunnerConsole->Output("Error finding GLSL version, using 0\n");
        glsl = "0";
    } else {
        g_RunnerConsole->Output("OpenGL GLSL: version string %s\n", glsl);
    }
    caps.glslVersion = MemoryManager_StrDup(glsl);

    bool detected = false;
    ParseVersion(version, &caps.major, &caps.minor, &detected);
    if (detected) {
        g_RunnerConsole->Output("OpenGL version - detected %d.%d\n", caps.major, caps.minor);
    } else {
        g_RunnerConsole->Output("OpenGL version - could not detect\n");
        if (std::strstr(version, "OpenGL ES-CM 1.1")) caps.major = 1, caps.minor = 1;
        if (std::strstr(version, "OpenGL ES 2.0")) caps.major = 2, caps.minor = 0;
        if (std::strstr(version, "OpenGL ES 3.2")) caps.major = 3, caps.minor = 2;
    }

    if (VersionAtLeast(caps, 1, 1)) {
        caps.vbo = true;
        g_RunnerConsole->Output("OpenGL: VBOs supported\n");
        if (caps.major >= 2) {
            caps.npot = true;
            g_RunnerConsole->Output("OpenGL: Non-power-of-two textures supported\n");
        }
    }

    const char* extensions = GLText(GL_EXTENSIONS);
    if (extensions == nullptr) extensions = "";
    if (HasExtension(extensions, "GL_OES_depth24")) {
        caps.depth24 = true;
        g_RunnerConsole->Output("OpenGL: 24bit depth supported\n");
    }
    for (int pass = 0; pass < 2; ++pass) {
        if (HasExtension(extensions, "GL_OES_packed_depth_stencil") ||
            HasExtension(extensions, "GL_EXT_packed_depth_stencil") ||
            HasExtension(extensions, "WEBGL_depth_texture")) {
            caps.packedDepthStencil = true;
            g_RunnerConsole->Output("OpenGL: packed 24bit depth/8bit stencil supported\n");
        }
    }
    // Packed depth-stencil is core from 3.0; without it depth surfaces would
    // get a depth texture plus a separate stencil buffer, which drivers may
    // refuse as a framebuffer.
    if (VersionAtLeast(caps, 3, 0)) caps.packedDepthStencil = true;
    if (VersionAtLeast(caps, 2, 0)) {
        caps.stencil8 = true;
        g_RunnerConsole->Output("OpenGL: seperate 8bit stencil supported\n");
    }
    if (VersionAtLeast(caps, 1, 4)) caps.maxMipBias = 16.0f;
    // The probe uses an enum that belongs to this extension, so it runs only when the driver lists
    // it.
    if (HasExtension(extensions, "GL_EXT_texture_filter_anisotropic")) DetectAnisotropy(caps);
    if (HasExtension(extensions, "GL_OES_texture_npot")) {
        caps.npot = true;
        g_RunnerConsole->Output("OpenGL: Non-power-of-two textures supported (through extension)\n");
    }
    // Not logged: only the application surface's copy takes it, and it
    // draws a quad without it.
    caps.framebufferBlit = VersionAtLeast(caps, 3, 0) || HasExtension(extensions, "GL_ARB_framebuffer_object") ||
                           HasExtension(extensions, "GL_EXT_framebuffer_blit");
    DetectFormatCaps(caps, extensions);
}

// Formats 9 and 10 ask for both the four-channel and the two-channel flag, 14 and 15 for the
// four-channel one only. 6 and 11 need no capability, and a number not listed is refused.
bool IsFormatSupported(int format) {
    const GLCaps& c = g_GLState.caps;
    switch (format) {
        case 6:
        case 11: return true;
        case 9: return c.rgba16f && c.rg16f;
        case 10: return c.rgba32f && c.rg32f;
        case 12:
        case 13: return c.rg8;
        case 14: return c.rgba16f;
        case 15: return c.rgba32f;
        default: return false;
    }
}

bool Init(void*, int width, int height, uint32_t options) {
    // Everything below calls through g_GL, so a table with gaps ends start-up here, before started
    // is set and before any GL call.
    if (!GLFunctions_Load()) return false;
    g_GLState.started = true;
    // A new context (a restart makes one) starts with GL's own defaults.
    g_GLState.activeStage = 0;
    // These fields mirror GL state. If they kept values from an old context, code comparing
    // against them could skip a bind the new context still needs. The stages are marked changed
    // for the same reason.
    g_GLState.currentFramebuffer = 0;
    g_GLState.glProgramInUse = 0;
    for (int stage = 0; stage < 8; ++stage)
        g_GLState.stageTexture[stage] = nullptr, g_GLState.stageChanged[stage] = true;
    g_GLState.drawToClear = g_IntelClear;
    g_GL.DepthRange(0.0, 1.0);
    g_GL.Enable(GL_SCISSOR_TEST);
    g_GL.Disable(GL_BLEND);
    g_GL.Disable(GL_CULL_FACE);
    g_GL.Disable(GL_STENCIL_TEST);
    g_GL.Disable(GL_DITHER);
    // GL starts with GL_LESS; GL_LEQUAL also lets through a fragment at the same depth as the one
    // already drawn.
    g_GL.DepthFunc(GL_LEQUAL);
    DetectCapabilities();
    // Rows are taken as tightly packed. With GL's default alignment of 4, a row of 5 one-byte
    // pixels would be read or written as 8 bytes and shift each row after it.
    g_GL.PixelStorei(GL_PACK_ALIGNMENT, 1);
    g_GL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!CreateScreen(width, height)) return false;
    g_GLState.interpolatePixels = (options & 0x08) != 0;
    KeepAspectRatio = (options & 0x10) != 0;
    // Comes last because it creates GL objects, and it is also the step that brings them back
    // after ReleaseResources.
    RestoreResources();
    return true;
}

// Serves both start-up and a window resize. In fullscreen the requested size is ignored and the
// display's size is used. It answers only true, since a failure ends the process.
bool CreateScreen(int width, int height) {
    Window_CreateBlankCursor();
    const bool fullscreen = Window_GetFullscreen() != 0;
    const int w = fullscreen ? Display_GetWidth() : width;
    const int h = fullscreen ? Display_GetHeight() : height;
    g_RunnerConsole->Output("This is where it would have set them fullscreen= %d, they are %d,%d    displaywidth/h %d,%d\n",
                            fullscreen ? 1 : 0, w, h, Display_GetWidth(), Display_GetHeight());
    g_ClientSize = {w, h};
    // The old screen is destroyed before the new one is allocated, so the two do not exist side by
    // side during a resize.
    if (g_GLState.screenTexture != nullptr) DestroyTexture(g_GLState.screenTexture);
    g_GLState.screenTexture = AllocateTexture(w, h, 1, ALLOC_RENDER_TARGET, 6);
    if (g_GLState.screenTexture == nullptr || g_GLState.screenTexture->glName == GL_NAME_NONE) {
        g_RunnerConsole->Output("Unable to create a screen that is %d x %d - please ensure settings are correct",
                                width, height);
        std::exit(-1);
    }
    return true;
}

int GetTargetOrientation() { return g_GLState.targetOrientation; }
bool IsStarted() { return g_GLState.started; }
int32_t FrameCount() { return g_GLState.frameCount; }
bool InterpolatePixels() { return g_GLState.interpolatePixels; }

void GetScreenSize(int* w, int* h) {
    if (g_GLState.screenTexture == nullptr) return;
    *w = g_GLState.screenTexture->width;
    *h = g_GLState.screenTexture->height;
}

// Does nothing when a scene is already open or graphics have not started, and still answers true,
// so the result does not tell whether a new frame began. The frame counter moves only when one
// does.
bool BeginScene() {
    if (g_GLState.inScene || !g_GLState.started) return true;
    ++g_GLState.frameCount;
    g_GLState.inScene = true;
    g_GLState.presented = false;
    // Once a frame the stream buffers are bound for real: it is then that
    // they are checked for storage a lost context took.
    ForgetBufferBindings();
    SetTexture(g_GLState.activeStage, nullptr);
    return true;
}

void EndScene() {
    if (!g_GLState.inScene) return;
    if (g_GLState.started) {
        // Vertices still waiting in the batch are drawn before the batch is reset; the other order
        // would lose them. Stage 0 is then made active, so the next frame starts from a known
        // stage.
        Flush();
        ResetBatch();
        MakeStageActive(0);
    }
    g_GLState.inScene = false;
}

// Only records that the frame was presented; no buffers are swapped here.
bool Present() {
    g_GLState.presented = true;
    return true;
}

void SetViewport(int x, int y, int w, int h) {
    // The stored values keep the caller's top-down coordinates, and only the values sent to GL are
    // flipped. Clear and GetScissor read the stored ones.
    g_GLState.viewportX = x, g_GLState.viewportY = y, g_GLState.viewportW = w, g_GLState.viewportH = h;
    const int flippedY = FlipY(y, h);
    g_GL.Enable(GL_SCISSOR_TEST);
    g_GL.Viewport(x, flippedY, w, h);
    // A new viewport also replaces the scissor box, so a narrower scissor has to be set after the
    // viewport, not before it.
    g_GLState.scissorX = x, g_GLState.scissorY = y, g_GLState.scissorW = w, g_GLState.scissorH = h;
    g_GL.Scissor(x, flippedY, w, h);
}

void SetScissor(int x, int y, int w, int h) {
    g_GLState.scissorX = x, g_GLState.scissorY = y, g_GLState.scissorW = w, g_GLState.scissorH = h;
    // Scripts can ask before graphics start; GL then has nothing to take it.
    if (!g_GLState.started) return;
    g_GL.Enable(GL_SCISSOR_TEST);
    g_GL.Scissor(x, FlipY(y, h), w, h);
}

void GetScissor(int* x, int* y, int* w, int* h) {
    *x = g_GLState.scissorX, *y = g_GLState.scissorY, *w = g_GLState.scissorW, *h = g_GLState.scissorH;
}

// The flags are bits: 1 colour, 2 depth, 4 stencil. Either path leaves the render states as the
// caller had them, through PushState and PopState.
void Clear(uint32_t colour, int stencil, int flags, float depth) {
    if (flags == 0 || !g_GLState.started) return;
    // Queued vertices belong before the clear. Drawn later, they would appear on top of the
    // cleared target.
    Flush();
    if (g_GLState.drawToClear) {
        ClearInDrawMode(colour, stencil, flags, depth);
        ++g_GLState.clearCount;
        return;
    }
    RenderStateManager& states = g_RenderStateManager;
    states.PushState();
    GLbitfield mask = 0;
    if (flags & 1) {
        g_GLState.clearColour = colour;
        // Red is the lowest byte and alpha the highest: 0x80FF0000 gives red 0, green 0, blue 1
        // and alpha 128/255, about 0.5.
        g_GL.ClearColor((colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f,
                        ((colour >> 24) & 0xFF) / 255.0f);
        // glClear obeys the write masks. Without opening them here, a channel, the depth or the
        // stencil bits masked off by earlier drawing would keep their old contents.
        states.SetRenderState(rs::COLORWRITEENABLE, 15);
        states.SetRenderState(rs::BLENDENABLE, 0);
        mask |= GL_COLOR_BUFFER_BIT;
    } else {
        states.SetRenderState(rs::COLORWRITEENABLE, 0);
    }
    if (flags & 2) {
        // Depth comes in as -1 to 1 and GL wants 0 to 1: -1 becomes 0, 0 becomes 0.5 and 1 stays
        // 1. The draw path passes the same value as z and gets the same result from the depth
        // range set in Init.
        g_GL.ClearDepth(depth * 0.5 + 0.5);
        states.SetRenderState(rs::ZWRITEENABLE, 1);
        mask |= GL_DEPTH_BUFFER_BIT;
    } else {
        states.SetRenderState(rs::ZWRITEENABLE, 0);
    }
    if (flags & 4) {
        g_GL.ClearStencil(stencil);
        states.SetRenderState(rs::STENCILWRITEMASK, 0xFFFFFFFFu);
        states.SetRenderState(rs::STENCILENABLE, 1);
        mask |= GL_STENCIL_BUFFER_BIT;
    } else {
        states.SetRenderState(rs::STENCILENABLE, 0);
    }
    // The states set above must have reached GL before glClear runs, as it works with the masks in
    // force at that moment.
    states.Flush();
    const GLBackendState& s = g_GLState;
    // Width and height may also match the other way round, so on an 800 by 600 target a 600 by 800
    // viewport at 0,0 counts as whole too.
    const bool wholeTarget = s.viewportX == 0 && s.viewportY == 0 &&
                             (s.viewportW == s.targetWidth || s.viewportH == s.targetWidth) &&
                             (s.viewportH == s.targetHeight || s.viewportW == s.targetHeight);
    // glClear ignores the viewport but is cut by the scissor. Over a whole target the test is
    // switched off, so a narrower box from SetScissor does not limit the clear; otherwise the
    // current scissor box bounds it.
    if (wholeTarget) {
        g_GL.Disable(GL_SCISSOR_TEST);
        g_GL.Clear(mask);
        g_GL.Enable(GL_SCISSOR_TEST);
    } else {
        g_GL.Clear(mask);
    }
    states.PopState(false);
    ++g_GLState.clearCount;
}

namespace {

// Clears by drawing a quad over the viewport, which the scissor still cuts. What the quad needs
// changed, meaning render states, matrices and the pending program, is saved first and put back
// after it is drawn.
void ClearInDrawMode(uint32_t colour, int stencil, int flags, float depth) {
    RenderStateManager& states = g_RenderStateManager;
    // These are copies, not references, because SetMatrices below overwrites the current matrices
    // and the old values are needed at the end.
    const Matrix44 world = GetMatrix(MATRIX_WORLD), view = GetMatrix(MATRIX_VIEW),
                   projection = GetMatrix(MATRIX_PROJECTION);
    const int32_t userProgram = g_GLState.pendingUserProgram;
    states.PushState();
    SetPendingProgram(-1);
    states.SetRenderState(rs::BLENDENABLE, 0);
    states.SetRenderState(rs::ALPHATESTENABLE, 0);
    states.SetRenderState(rs::LIGHTINGENABLE, 0);
    states.SetRenderState(rs::CULLMODE, 0);
    states.SetRenderState(rs::COLORWRITEENABLE, (flags & 1) ? 15 : 0);
    if (flags & 2) {
        states.SetRenderState(rs::ZWRITEENABLE, 1);
        // GL writes no depth while the depth test is off, so clearing depth needs the test on as
        // well as the write.
        states.SetRenderState(rs::ZTESTENABLE, 1);
        states.SetRenderState(rs::ZFUNC, 8);
    } else {
        states.SetRenderState(rs::ZTESTENABLE, 0);
        states.SetRenderState(rs::ZWRITEENABLE, 0);
    }
    if (flags & 4) {
        states.SetRenderState(rs::STENCILENABLE, 1);
        states.SetRenderState(rs::STENCILFUNC, 8);
        states.SetRenderState(rs::STENCILREADMASK, 0xFFFFFFFFu);
        states.SetRenderState(rs::STENCILWRITEMASK, 0xFFFFFFFFu);
        states.SetRenderState(rs::STENCILPASS, 3);
        states.SetRenderState(rs::STENCILREF, static_cast<uint32_t>(stencil));
    } else {
        states.SetRenderState(rs::STENCILENABLE, 0);
    }
    if (flags & 1) g_GLState.clearColour = colour;
    Matrix44 identity;
    Matrix_Identity(&identity);
    // With all three matrices at identity the corners are already clip coordinates, and -1 to 1
    // spans the viewport whatever its size.
    SetMatrices(&identity, &identity, &identity);
    struct ClearVertex {
        float x, y, z;
        uint32_t colour;
    };
    // 16 is the size of a ClearVertex, three floats and a 32-bit colour, and 4 is the number of
    // vertices. A change to the struct has to change the 16 too.
    auto* v = static_cast<ClearVertex*>(AllocVerts(PRIM_TRIANGLE_STRIP, nullptr, 16, 4));
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int i = 0; i < 4; ++i) v[i] = {corners[i][0], corners[i][1], depth, colour};
    // The quad must be drawn while the clear's states and matrices are still set; left in the
    // batch, it would be drawn with the restored ones.
    Flush();
    states.PopState(false);
    SetMatrices(&world, &view, &projection);
    SetPendingProgram(userProgram);
}

}  // namespace

// Sets the size that Clear compares the viewport with; without a screen texture the previous size
// stays.
void InitTargetSize() {
    if (g_GLState.screenTexture == nullptr) return;
    g_GLState.targetWidth = g_GLState.screenTexture->width;
    g_GLState.targetHeight = g_GLState.screenTexture->height;
}

void CheckGLError(const char* label) {
    // Each GetError call takes one recorded error and resets it, so one call here logs at most
    // one, possibly raised well before the labelled place.
    const GLenum error = g_GL.GetError();
    if (error != GL_NO_ERROR) g_RunnerConsole->Output("OpenGL Error: %s  -  0x%04X\n", label, error);
}

void SetVSync(bool on) { Window_SetVSync(on ? 1 : 0); }
bool ShadersAvailable() { return true; }
int GetFogKind() { return 1; }
void DebugHookNoOp() {}
void ResetStatesHook() {}

// Drops the GL objects but not the texture records or the program table, so RestoreResources can
// rebuild from what remains.
void ReleaseResources() {
    ReleaseStreamBuffers();
    DeletePrograms();
    DestroyWhiteTexture();
    // The next pointer is read after the release, so ReleaseTextureGL must leave the record itself
    // alive and on the list.
    for (GLTexture* t = g_GLState.textureList; t != nullptr; t = t->next) ReleaseTextureGL(t);
}

void FreePrograms() { FreeProgramTable(); }

// Runs once per start: a second call finds started false and returns. Steps that touch GL need the
// context still current.
void Shutdown() {
    if (!g_GLState.started) return;
    ReleaseBatch();
    if (g_GLState.screenTexture != nullptr) DestroyTexture(g_GLState.screenTexture);
    g_GLState.screenTexture = nullptr;
    Window_FreeCursors();
    ReleaseResources();
    // This is what sets a shutdown apart from a mere release: the program table goes too, so there
    // is nothing left to relink from.
    FreePrograms();
    MemoryManager::Free(g_GLState.caps.glslVersion);
    // The null keeps the next DetectCapabilities from freeing the same text again.
    g_GLState.caps.glslVersion = nullptr;
    g_GLState.started = false;
    g_GLState.inScene = false;
}

void RestoreResources() {
    CreateWhiteTexture();
    RelinkPrograms();
    CompileBuiltinPrograms();
}

}  // namespace Graphics

void GraphicsResetM() {
    // -1 stands for "no new size" and shows up as such in the log line below.
    const int newW = g_GraphicsResetPending ? g_RequestedSize.width : -1;
    const int newH = g_GraphicsResetPending ? g_RequestedSize.height : -1;
    g_RunnerConsole->Output(
        "GraphicsResetM called with g_NewWindowWidth=%d g_NewWindowHeight=%d g_WindowWidth=%d g_WindowHeight=%d "
        "g_ClientWidth=%d g_ClientHeight=%d\n",
        newW, newH, g_WindowedSize.width, g_WindowedSize.height, g_ClientSize.width, g_ClientSize.height);
    // A pending request is taken only when both sides are given. The flag is then cleared, so the
    // same request is not applied again at the next reset.
    if (newW != -1 && newH != -1) {
        g_WindowedSize = {newW, newH};
        g_ClientSize = {newW, newH};
        GR_WindowWidth = newW;
        GR_WindowHeight = newH;
        g_GraphicsResetPending = false;
        // Runs after g_ClientSize is set because it has the last word on it: in fullscreen it
        // replaces the requested size with the display's.
        Graphics::CreateScreen(newW, newH);
    }
    // Done on each reset, with or without a new size; it hands the window the position it already
    // reports.
    Window_SetPosition(Window_GetX(), Window_GetY());
}

void Graphics_ReleaseDevice() { Graphics::Shutdown(); }
