#pragma once
// Everything the OpenGL back end keeps from one call to the next, in one
// record with one instance (g_GLState). Its units read and write the fields
// directly: a field of a global record costs what a global variable costs,
// so the batch's inner loop pays no indirection for living here. Nothing
// outside Files/Graphics_API includes it.
#include <cstdint>

#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics_API/CommonOpenGL/GLFunctions.h"
#include "Files/Graphics_API/CommonOpenGL/GLTexture.h"

struct GLProgram;

// What the driver offers, detected at start-up.
struct GLCaps {
    int32_t major = 1;
    int32_t minor = 0;
    int32_t maxTextureSize = 2048;
    char* glslVersion = nullptr;
    bool vbo = true;
    bool npot = true;
    bool depth24 = true;
    bool depthTexture = true;
    bool minMaxBlend = true;
    bool packedDepthStencil = false;
    bool stencil8 = false;
    float maxMipBias = 4.0f;
    bool anisotropy = false;
    int32_t maxAnisotropy = 1;
    bool rgba16f = false;
    bool rg16f = false;
    bool rgba32f = false;
    bool rg32f = false;
    bool rg8 = false;
    bool sizedHalfFloat = false;
    bool sizedFloat = false;
    bool sizedRG8 = false;
    bool lodControl = true;
    bool framebufferBlit = false;  // glBlitFramebuffer between framebuffers
};

namespace Graphics {

constexpr int kTextureStages = 8;
constexpr int kMaxTargetDepth = 100;
constexpr int kMaxColourSlots = 4;
constexpr int kMaxLights = 8;
// Built-in program families (position/colour, + texture, + normal, lit,
// texture alone, and the last two over several textures) and the most
// variants one family has.
constexpr int kBuiltinFamilies = 7;
constexpr int kMaxBuiltinVariants = 16;
// Textures one batch of textured triangles draws from at most, each on a
// stage of its own (0 to kMaxBatchPages - 1).
constexpr int kMaxBatchPages = 4;
// Vertex attribute arrays one draw enables at most.
constexpr int kMaxEnabledAttributes = 16;

// One entry of the render-target stack.
struct TargetEntry {
    uint32_t framebuffer = 0;  // 0: the back buffer
    int32_t reserved = 0;
    uint32_t colour[kMaxColourSlots - 1] = {};  // GL names on attachments 1..3, 0 = none
    int32_t format[kMaxColourSlots] = {6, 6, 6, 6};
    int32_t width = -1;
    int32_t height = -1;
};

// The render-target stack: entry 0 is the window's back buffer.
struct TargetStack {
    bool ready = false;  // set up at the first use after start-up
    TargetEntry entries[kMaxTargetDepth + 1];
    int32_t usableSlots = 1;              // colour attachments the driver draws into at once
    GLint initialDrawBuffer = GL_BACK;    // the draw buffer of the back buffer
};

// The sampler values a stage was last given; sent to a texture when bound.
struct StageSamplers {
    int32_t magFilter = 1, minFilter = 1, mipFilter = 1, addressU = 1, addressV = 1, maxAniso = 1;
    float minLod = 0.0f, lodBias = 0.0f, maxLod = 16.0f;
    bool operator==(const StageSamplers&) const = default;
};

// One light of the built-in lit programs.
struct Light {
    int32_t type = 0;  // 0 directional, 1 point
    float colour[4] = {0, 0, 0, 1};
    float vector[4] = {0, 0, 0, 0};  // direction or position
    float range = 0;
};

// The CPU-side vertex batch.
struct VertexBatch {
    int32_t primitive = -1;  // PRIM_*, -1: empty
    GLTexture* texture = nullptr;
    int32_t layout = 0;  // vertex size in bytes, or a vertex format id
    int32_t stride = 1;
    uint8_t* buffer = nullptr;
    int32_t capacityBytes = 0;
    int32_t capacityVerts = 0;
    int32_t count = 0;
    int32_t joinIndex = 0;  // first filler vertex of a strip join still to fill, 0: none
    int32_t largest = 0;    // statistics: largest batch drawn
    int32_t frameVertices = 0;  // vertices drawn this frame (lines excepted)
    int32_t flushes = 0;
    // The textures of a batch of textured triangles that spans several
    // (pages[0] is `texture`), and the page of each vertex, kept only once
    // a second texture joined.
    GLTexture* pages[kMaxBatchPages] = {};
    int32_t pageCount = 0;
    uint8_t* vertexPages = nullptr;
    int32_t vertexPagesCapacity = 0;
};

// A buffer binding the back end does not know (bound by nothing it tracks).
constexpr uint32_t kBindingUnknown = 0xFFFFFFFFu;

// The GL buffers batches are drawn from. Vertices go into a ring that is
// orphaned when it is full, so no upload waits for a draw still reading the
// ring; quad lists are drawn four vertices a quad over one shared index
// buffer. Both are made at the first draw and again after a release.
// The vertex rings the stream buffers take in turn.
constexpr int kStreamRings = 3;

struct StreamBuffers {
    uint32_t vertices = 0;   // the GL_ARRAY_BUFFER ring in use, 0: none yet
    // Every ring, `vertices` at `ringIndex`; 0 for one not made yet.
    uint32_t rings[kStreamRings] = {};
    int32_t ringIndex = 0;
    int32_t capacity = 0;    // its size in bytes
    int32_t used = 0;        // bytes written since it was last orphaned
    uint32_t quadIndices = 0;  // the GL_ELEMENT_ARRAY_BUFFER of the quad indices, 0: none yet
    uint32_t alone = 0;  // the GL_ARRAY_BUFFER of uploads larger than the ring, 0: none yet
    // The GL_ELEMENT_ARRAY_BUFFER ring of indexed lists' indices in use, 0:
    // none yet, with its size and the bytes written into it; taken in turn
    // with the others of `indexRings` as the vertex rings are.
    uint32_t indexRing = 0;
    int32_t indexCapacity = 0, indexUsed = 0;
    uint32_t indexRings[kStreamRings] = {};
    int32_t indexRingIndex = 0;
    // The frames in which the buffers were last found to hold their storage.
    int32_t ringCheckedFrame = -1, indicesCheckedFrame = -1, indexRingCheckedFrame = -1;
    uint8_t* packed = nullptr;  // a quad list packed to four vertices a quad
    int32_t packedBytes = 0;
    // The buffers GL has bound, so that batch after batch binds nothing
    // again; kBindingUnknown until the first bind of a frame, which is always
    // sent (a buffer the context lost comes back empty when its name is bound).
    uint32_t boundArray = kBindingUnknown, boundElements = kBindingUnknown;
};

struct GLBackendState {
    // ---- Device ----
    GLCaps caps;
    bool started = false;  // between a successful Init and Shutdown
    bool inScene = false;  // between BeginScene and EndScene
    int32_t frameCount = 0;  // scenes begun
    bool presented = true;   // the last scene was presented
    // The viewport and scissor last set, in target coordinates (top down).
    int32_t viewportX = 0, viewportY = 0, viewportW = 0, viewportH = 0;
    int32_t scissorX = 0, scissorY = 0, scissorW = 0, scissorH = 0;
    // The size of the current render target.
    int32_t targetWidth = 0, targetHeight = 0;
    // +1 drawing to the back buffer, -1 to a texture render target.
    int32_t targetOrientation = 1;
    GLTexture* screenTexture = nullptr;  // the back buffer's size and format
    uint32_t clearColour = 0;  // the colour of the last colour clear
    int32_t clearCount = 0;    // clears done
    bool drawToClear = false;  // clears draw a quad instead of calling glClear
    bool interpolatePixels = false;  // the start-up option

    // ---- Render targets ----
    uint32_t currentFramebuffer = 0;  // the framebuffer bound last (GL_NAME_NONE: none)
    int32_t targetStackDepth = 0;     // 0: drawing to the back buffer
    TargetStack targets;

    // ---- Textures ----
    GLTexture* textureList = nullptr;  // every texture, newest first
    GLTexture* whiteTexture = nullptr;  // bound where no texture is set
    int32_t activeStage = 0;            // the stage glActiveTexture names
    GLTexture* stageTexture[kTextureStages] = {};  // what each stage has bound in GL
    // A stage whose binding must be checked again at the next draw.
    bool stageChanged[kTextureStages] = {true, true, true, true, true, true, true, true};
    int32_t textureBinds = 0;     // statistics: texture binds done
    bool bindingInDraw = false;   // a draw rebinds: the same texture is bound again

    // ---- Render states ----
    // The states the programs receive as uniforms, and the cull mode that a
    // change of target orientation sends again.
    bool depthTest = false, alphaTest = false, fog = false, lighting = false;
    int32_t cullMode = 0, alphaRef = 0;
    float fogColour[4] = {0, 0, 0, 1};
    float fogStart = 0, fogEnd = 1;
    // Bumped at every sampler-state change: a texture whose copy differs
    // compares its sampler values at its next bind.
    int32_t samplerVersion = 0;
    StageSamplers stageSamplers[kTextureStages];
    // Blend factors and equations, sent in pairs.
    GLenum srcColour = GL_SRC_ALPHA, destColour = GL_ONE_MINUS_SRC_ALPHA;
    GLenum srcAlpha = GL_SRC_ALPHA, destAlpha = GL_ONE_MINUS_SRC_ALPHA;
    GLenum equationColour = GL_FUNC_ADD, equationAlpha = GL_FUNC_ADD;
    // Stencil function and operations (the states' own values), sent as a set.
    uint32_t stencilFunc = 8, stencilRef = 0, stencilReadMask = 0xFFFFFFFFu;
    uint32_t stencilFail = 1, stencilZFail = 1, stencilPass = 1;

    // ---- Programs ----
    int32_t currentUserProgram = -1;  // the user shader drawing, -1: the built-ins
    int32_t pendingUserProgram = -1;  // current after the next flush
    bool programChangePending = false;
    uint32_t glProgramInUse = 0;  // the program glUseProgram names
    GLProgram** programs = nullptr;  // the program table, addressed by id
    int32_t programCount = 0;
    // Program ids of the built-in families' variants (-1: not compiled).
    int32_t builtinIds[kBuiltinFamilies][kMaxBuiltinVariants] = {};
    bool builtinIdsReset = false;  // builtinIds holds -1s, not zeros
    Light lights[kMaxLights];
    uint32_t lightMask = 0;         // enabled lights
    int32_t lightTableIndex = 0;    // max(directional, point) enabled
    float ambient[4] = {0, 0, 0, 1};

    // ---- Matrices ----
    // View, projection, world, world-view, world-view-projection.
    Matrix44 matrices[MATRIX_COUNT] = {};
    int32_t matrixVersion = 0;  // bumped at every change; programs keep the one they got

    // ---- Batch ----
    VertexBatch batch;
    StreamBuffers stream;
    int32_t batchStage = 0;  // the stage the batch's texture is bound on
    // Every vertex of the batch being drawn is opaque white: the built-in
    // textured programs may leave the colour product out.
    bool batchOpaqueWhite = false;
    // The batch being drawn spans several textures; the page of each of its
    // vertices, a byte a vertex, is at this offset of the bound ring.
    bool batchPaged = false;
    uintptr_t batchPageOffset = 0;
    // The attribute arrays enabled in GL; they stay enabled from one draw to
    // the next and a draw enables and disables only the difference.
    GLint enabledAttributes[kMaxEnabledAttributes] = {};
    int32_t enabledAttributeCount = 0;
};

extern GLBackendState g_GLState;

}  // namespace Graphics
