// Batches of textured triangles that go on across texture changes. Sprites
// whose images lie on different texture pages would otherwise be a draw
// each, and a software rasteriser pays for every draw that changes the
// texture far more than for the fragments of a small sprite. Up to
// kMaxBatchPages textures join one batch when every stage they are bound
// on samples alike; each vertex keeps the page it was written for, and the
// batch is drawn by the paged built-in program, which picks the texel of
// the vertex's page. The triangles are drawn in the order they were
// written, so blending gives the same pixels as one draw a texture.
#include <cstdlib>
#include <cstring>

#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Graphics_API/CommonOpenGL/GLProgram.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "Platform/MemoryManager.h"

namespace Graphics {

namespace {

// The stage samples as stage 0 does: same filters, addressing and mipmaps.
bool SamplesAsBase(int stage) {
    return g_GLState.stageSamplers[stage] == g_GLState.stageSamplers[0] &&
           g_RenderStateManager.GetAppliedSamplerState(stage, rs::MIPENABLE) ==
               g_RenderStateManager.GetAppliedSamplerState(0, rs::MIPENABLE);
}

// A texture that can be a page: uploaded the way the stages sample it, and
// not a render target (which the single-texture path refuses to bind while
// it is being drawn into).
bool Pageable(const GLTexture* t) {
    return t != nullptr && t->framebuffer == GL_NAME_NONE &&
           !NeedsReupload(t, g_RenderStateManager.GetAppliedSamplerState(0, rs::MIPENABLE));
}

bool PagedProgramsReady() {
    return GetProgram(PagedProgramId(false)) != nullptr && GetProgram(PagedProgramId(true)) != nullptr;
}

// The page a sampler of the paged program reads: 0 for the base texture,
// n for qx_Page<n>, -1 for anything else.
int PageOfSampler(const char* name) {
    if (name == nullptr) return -1;
    if (std::strcmp(name, "qx_BaseTexture") == 0) return 0;
    if (std::strncmp(name, "qx_Page", 7) != 0) return -1;
    const int page = std::atoi(name + 7);
    return page > 0 && page < kMaxBatchPages ? page : -1;
}

}  // namespace

int JoinBatchPage(GLTexture* texture, int n) {
    VertexBatch& b = g_GLState.batch;
    // Whole triangles only, so that no triangle takes its corners from two pages.
    if (b.primitive != PRIM_TRIANGLES || b.layout != static_cast<int32_t>(sizeof(SplashVertex)) || n % 3 != 0 ||
        b.count % 3 != 0 || b.pageCount < 1)
        return -1;
    for (int i = 0; i < b.pageCount; ++i)
        if (b.pages[i] == texture) return i;
    if (b.pageCount >= kMaxBatchPages || g_GLState.batchStage != 0 || g_GLState.fog || g_GLState.alphaTest ||
        CurrentUserProgram() != nullptr || !PagedProgramsReady() || !Pageable(b.pages[0]) || !Pageable(texture))
        return -1;
    for (int stage = 1; stage < kMaxBatchPages; ++stage)
        if (!SamplesAsBase(stage)) return -1;
    if (b.vertexPagesCapacity < b.capacityVerts) {
        auto* grown = static_cast<uint8_t*>(
            MemoryManager::ReAlloc(b.vertexPages, static_cast<uint64_t>(b.capacityVerts), __FILE__, __LINE__));
        if (grown == nullptr) return -1;
        b.vertexPages = grown;
        b.vertexPagesCapacity = b.capacityVerts;
    }
    // The vertices written so far are all of the first page.
    if (b.pageCount == 1) std::memset(b.vertexPages, 0, static_cast<size_t>(b.count));
    b.pages[b.pageCount] = texture;
    return b.pageCount++;
}

int BindPageStages(const GLProgram* p, const VertexBatch& b, GLTexture* saved[kMaxBatchPages]) {
    int bound = 0;
    for (int i = 0; i < p->samplerCount; ++i) {
        const GLSamplerEntry& s = p->samplers[i];
        const int page = PageOfSampler(s.name);
        // Stage 0 holds the first page already; a page the batch does not
        // use gets the first page too, never a texture being drawn into.
        if (page <= 0 || s.stage <= 0 || s.stage >= kMaxBatchPages) continue;
        if (!(bound & (1 << s.stage))) saved[s.stage] = g_RenderStateManager.GetStageTexture(s.stage);
        bound |= 1 << s.stage;
        SetTexture(s.stage, page < b.pageCount ? b.pages[page] : b.pages[0]);
        g_GLState.stageChanged[s.stage] = false;
    }
    return bound;
}

void RestorePageStages(GLTexture* const saved[kMaxBatchPages], int bound) {
    // The stages keep the pages bound in GL until a draw samples them again,
    // which binds what the stages were given.
    for (int stage = 1; stage < kMaxBatchPages; ++stage) {
        if (!(bound & (1 << stage))) continue;
        g_RenderStateManager.SetStageTexture(stage, saved[stage]);
        g_GLState.stageChanged[stage] = true;
    }
}

bool BatchUsesTexture(const GLTexture* texture) {
    const VertexBatch& b = g_GLState.batch;
    if (b.texture == texture) return true;
    if (b.primitive < 0) return false;
    for (int i = 1; i < b.pageCount; ++i)
        if (b.pages[i] == texture) return true;
    return false;
}

void FreeBatchPages() {
    MemoryManager::Free(g_GLState.batch.vertexPages);
    g_GLState.batch.vertexPages = nullptr;
    g_GLState.batch.vertexPagesCapacity = 0;
    g_GLState.batch.pageCount = 0;
}

}  // namespace Graphics
