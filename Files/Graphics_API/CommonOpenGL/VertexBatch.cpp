// The one CPU-side vertex batch every primitive goes through. Callers reserve
// n vertices of a primitive kind, texture and layout, write them in place and
// move on; the batch is drawn with one draw call when something incompatible
// arrives or somebody flushes, from the stream buffers (StreamBufferGL.cpp):
// a list of quads as four vertices a quad over shared indices, anything else
// as it was written. Render states and matrices are applied lazily: a change
// flushes first, so a batch is drawn with the states current when its
// vertices were appended.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Graphics/GraphicsShaders.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Graphics_API/CommonOpenGL/GLProgram.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "Platform/MemoryManager.h"

namespace Graphics {

namespace {

// Vertices a batch keeps free beyond what is merged into it.
constexpr int kHeadRoom = 3;
constexpr int kMaskPosition = 1, kMaskColour = 2, kMaskTexCoord = 4, kMaskNormal = 8;

int32_t StrideOf(int32_t layout) {
    if (!(layout & VERTEX_FORMAT_ID_BIT)) return layout;
    const CVertexFormat* format = VertexFormat_Find(layout);
    if (format != nullptr) return format->stride > 0 ? format->stride : 1;
    g_RunnerConsole->Output("Invalid vertex format: 0x%x\n", static_cast<unsigned>(layout));
    return 1;
}

uint32_t NextPow2(uint64_t n) {
    uint64_t p = 1;
    while (p < n) p <<= 1;
    return static_cast<uint32_t>(p);
}

void CopyVertex(int32_t to, int32_t from) {
    const size_t stride = static_cast<size_t>(g_GLState.batch.stride);
    std::memcpy(g_GLState.batch.buffer + to * stride, g_GLState.batch.buffer + from * stride, stride);
}

void FillStripJoin() {
    const int32_t j = g_GLState.batch.joinIndex;
    if (j <= 0) return;
    CopyVertex(j, j - 1);
    if (j % 2 == 0) {
        CopyVertex(j + 1, j + 2);
    } else {
        CopyVertex(j + 1, j + 3);
        CopyVertex(j + 2, j + 3);
    }
    g_GLState.batch.joinIndex = 0;
}

GLenum ModeOf(int primitive) {
    switch (primitive) {
        case PRIM_POINTS: return GL_POINTS;
        case PRIM_LINES: return GL_LINES;
        case PRIM_LINE_STRIP: return GL_LINE_STRIP;
        case PRIM_TRIANGLE_STRIP: return GL_TRIANGLE_STRIP;
        case PRIM_TRIANGLE_FAN: return GL_TRIANGLE_FAN;
        default: return GL_TRIANGLES;
    }
}

int LayoutMask(int32_t layout) {
    if (layout == 16) return kMaskPosition | kMaskColour;
    if (layout == 24) return kMaskPosition | kMaskColour | kMaskTexCoord;
    if (!(layout & VERTEX_FORMAT_ID_BIT)) return 15;
    const CVertexFormat* format = VertexFormat_Find(layout);
    if (format == nullptr) return 0;
    int mask = 0;
    for (int i = 0; i < format->elementCount; ++i) {
        switch (format->elements[i].usage) {
            case 1: mask |= kMaskPosition; break;
            case 2: mask |= kMaskColour; break;
            case 3: mask |= kMaskNormal; break;
            case 4: mask |= kMaskTexCoord; break;
            default: break;
        }
    }
    return mask;
}

// The attribute arrays a draw reads.
struct AttributeSet {
    GLint locations[kMaxEnabledAttributes] = {};
    int count = 0;

    void Add(GLint location) {
        if (location >= 0 && count < kMaxEnabledAttributes) locations[count++] = location;
    }
    bool Has(GLint location) const {
        for (int i = 0; i < count; ++i)
            if (locations[i] == location) return true;
        return false;
    }
};

// Enables the arrays of `wanted` and disables the others: arrays stay
// enabled from draw to draw, so a run of draws of one layout sends nothing.
void ApplyAttributeArrays(const AttributeSet& wanted) {
    AttributeSet enabled;
    for (int i = 0; i < g_GLState.enabledAttributeCount; ++i) enabled.Add(g_GLState.enabledAttributes[i]);
    for (int i = 0; i < enabled.count; ++i)
        if (!wanted.Has(enabled.locations[i])) g_GL.DisableVertexAttribArray(static_cast<GLuint>(enabled.locations[i]));
    for (int i = 0; i < wanted.count; ++i) {
        if (!enabled.Has(wanted.locations[i])) g_GL.EnableVertexAttribArray(static_cast<GLuint>(wanted.locations[i]));
        g_GLState.enabledAttributes[i] = wanted.locations[i];
    }
    g_GLState.enabledAttributeCount = wanted.count;
}

// `base` is null when a GL buffer is bound: the offsets then point into it,
// so the address is formed as a number.
void Pointer(GLint location, GLint size, GLenum type, bool normalised, int32_t stride, const uint8_t* base,
             int32_t offset) {
    if (location < 0) return;
    const auto at = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + static_cast<uintptr_t>(offset));
    g_GL.VertexAttribPointer(static_cast<GLuint>(location), size, type, normalised ? GL_TRUE : GL_FALSE, stride, at);
}

// The element of a format that feeds declared attribute `a`, or -1.
int MatchingElement(const CVertexFormat* format, const GLDeclaredAttribute& a) {
    for (int e = 0; e < format->elementCount; ++e)
        if (format->elements[e].usage == a.usage && format->attributes[e].usageIndex == a.usageIndex) return e;
    return -1;
}

bool HasDeclaredList(const GLProgram* p) { return p->declaredCount > 0 && p->declared != nullptr; }

void SetPointers(GLProgram* p, int32_t layout, const uint8_t* base) {
    if (!(layout & VERTEX_FORMAT_ID_BIT)) {
        const int32_t stride = layout == 16 || layout == 24 ? layout : 36;
        if (stride == 16) {
            Pointer(p->attribPosition, 3, GL_FLOAT, false, 16, base, 0);
            Pointer(p->attribColour, 4, GL_UNSIGNED_BYTE, true, 16, base, 12);
        } else if (stride == 24) {
            Pointer(p->attribTexCoord, 2, GL_FLOAT, false, 24, base, 0);
            Pointer(p->attribColour, 4, GL_UNSIGNED_BYTE, true, 24, base, 8);
            Pointer(p->attribPosition, 3, GL_FLOAT, false, 24, base, 12);
        } else {
            Pointer(p->attribPosition, 3, GL_FLOAT, false, 36, base, 0);
            Pointer(p->attribNormal, 3, GL_FLOAT, false, 36, base, 12);
            Pointer(p->attribColour, 4, GL_UNSIGNED_BYTE, true, 36, base, 24);
            Pointer(p->attribTexCoord, 2, GL_FLOAT, false, 36, base, 28);
        }
        return;
    }
    const CVertexFormat* format = VertexFormat_Find(layout);
    if (format == nullptr || format->attributes == nullptr) return;
    auto feed = [&](GLint location, int e) {
        const VertexFormatGLAttribute& a = format->attributes[e];
        Pointer(location, a.components, a.glType, a.normalised, format->stride, base, format->elements[e].offset);
    };
    if (!HasDeclaredList(p)) {
        for (int e = format->elementCount - 1; e >= 0; --e) {
            switch (format->elements[e].usage) {
                case 1: feed(p->attribPosition, e); break;
                case 2: feed(p->attribColour, e); break;
                case 3: feed(p->attribNormal, e); break;
                case 4: feed(p->attribTexCoord, e); break;
                default: break;
            }
        }
    } else {
        for (int i = 0; i < p->declaredCount; ++i) {
            const int e = MatchingElement(format, p->declared[i]);
            if (e >= 0) feed(p->declared[i].location, e);
        }
    }
}

}  // namespace

GLProgram* SelectProgram(int32_t layout) {
    const int mask = LayoutMask(layout);
    GLProgram* p = CurrentUserProgram();
    const bool builtin = p == nullptr;
    int lights = 0;
    if (builtin) {
        p = ChooseBuiltinProgram(mask, &lights);
        if (p == nullptr) return nullptr;
        UseGLProgram(p->program);
    }
    UploadMatrices(p);
    UploadPerDrawUniforms(p, builtin, lights);
    const CVertexFormat* format = (layout & VERTEX_FORMAT_ID_BIT) ? VertexFormat_Find(layout) : nullptr;
    AttributeSet wanted;
    if (format != nullptr && HasDeclaredList(p)) {
        for (int i = 0; i < p->declaredCount; ++i)
            if (format->attributes != nullptr && MatchingElement(format, p->declared[i]) >= 0)
                wanted.Add(p->declared[i].location);
    } else {
        if (mask & kMaskPosition) wanted.Add(p->attribPosition);
        if (mask & kMaskNormal) wanted.Add(p->attribNormal);
        if (mask & kMaskColour) wanted.Add(p->attribColour);
        if (mask & kMaskTexCoord) wanted.Add(p->attribTexCoord);
        if (g_GLState.batchPaged) wanted.Add(p->attribPage);
    }
    ApplyAttributeArrays(wanted);
    return p;
}

namespace {

// Binds the stage textures the program samples that changed since its last draw.
void BindChangedStages(const GLProgram* p) {
    for (int stage = 0; stage < p->samplerCount && stage < 8; ++stage) {
        if (!g_GLState.stageChanged[stage]) continue;
        g_GLState.bindingInDraw = true;
        SetTexture(stage, g_RenderStateManager.GetStageTexture(stage));
        g_GLState.bindingInDraw = false;
        g_GLState.stageChanged[stage] = false;
    }
}

// Everything of a draw but the draw call: the statistics, the program, the
// attribute pointers and the stage textures; false when nothing is to be drawn.
bool PrepareDraw(GLenum mode, int count, const void* base, int layout) {
    if (mode != GL_LINES && mode != GL_LINE_STRIP) g_GLState.batch.frameVertices += count;
    GLProgram* p = SelectProgram(layout);
    if (p == nullptr) return false;
    SetPointers(p, layout, static_cast<const uint8_t*>(base));
    if (g_GLState.batchPaged)
        Pointer(p->attribPage, 1, GL_UNSIGNED_BYTE, false, 1, nullptr, static_cast<int32_t>(g_GLState.batchPageOffset));
    BindChangedStages(p);
    return true;
}

// Packs a triangle list made only of quads, six vertices each with the
// fourth repeating the third and the sixth the first (the layout every quad
// writer uses), into four vertices a quad: 0 1 2 and 4 of each six. The
// shared indices 0 1 2 2 3 0 then name the same triangles in the same order,
// so the pixels do not change. A batch over several pages gets the page of
// each packed vertex after the vertices, a byte each, and packs only when
// both triangles of every quad are of one page. Answers the number of quads,
// 0 when the batch is anything else (or there is no room to pack it).
int PackQuads(const VertexBatch& b) {
    if (b.primitive != PRIM_TRIANGLES || b.count < 6 || b.count % 6 != 0) return 0;
    const size_t stride = static_cast<size_t>(b.stride);
    const int quads = b.count / 6;
    const bool paged = b.pageCount > 1;
    const uint64_t bytes = static_cast<uint64_t>(quads) * 4 * (stride + (paged ? 1 : 0));
    StreamBuffers& s = g_GLState.stream;
    if (bytes > static_cast<uint64_t>(s.packedBytes)) {
        const uint64_t room = NextPow2(bytes);
        auto* grown = room <= 0x7FFFFFFFu ? static_cast<uint8_t*>(MemoryManager::ReAlloc(s.packed, room, __FILE__, __LINE__))
                                          : nullptr;
        if (grown == nullptr) return 0;
        s.packed = grown;
        s.packedBytes = static_cast<int32_t>(room);
    }
    const uint8_t* from = b.buffer;
    uint8_t* to = s.packed;
    for (int q = 0; q < quads; ++q, from += 6 * stride, to += 4 * stride) {
        if (std::memcmp(from + 3 * stride, from + 2 * stride, stride) != 0 ||
            std::memcmp(from + 5 * stride, from, stride) != 0)
            return 0;
        std::memcpy(to, from, 3 * stride);
        std::memcpy(to + 3 * stride, from + 4 * stride, stride);
    }
    if (paged) {
        uint8_t* pages = s.packed + static_cast<size_t>(quads) * 4 * stride;
        for (int q = 0; q < quads; ++q, pages += 4) {
            const uint8_t page = b.vertexPages[q * 6];
            if (b.vertexPages[q * 6 + 3] != page) return 0;
            std::memset(pages, page, 4);
        }
    }
    return quads;
}

// Draws packed quads from the stream ring over the shared indices, at most
// kMaxStreamQuads a draw; false when the buffers are missing and nothing was drawn.
bool DrawPackedQuads(const VertexBatch& b, int quads) {
    const int64_t stride = b.stride;
    const int64_t pageBytes = g_GLState.batchPaged ? quads * 4 : 0;
    const int64_t offset = StreamVertices(g_GLState.stream.packed, static_cast<int32_t>(quads * 4 * stride + pageBytes));
    if (offset < 0) return false;
    if (!BindQuadIndices()) return false;
    for (int first = 0; first < quads; first += kMaxStreamQuads) {
        const int n = quads - first < kMaxStreamQuads ? quads - first : kMaxStreamQuads;
        const auto base = reinterpret_cast<const void*>(static_cast<uintptr_t>(offset + first * 4 * stride));
        g_GLState.batchPageOffset = static_cast<uintptr_t>(offset + quads * 4 * stride + first * 4);
        if (!PrepareDraw(GL_TRIANGLES, n * 6, base, b.layout)) break;
        g_GL.DrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, nullptr);
    }
    return true;
}

// True when every one of `count` vertices of the 24-byte textured layout
// has the colour 0xFFFFFFFF: texel x colour is then the texel itself.
bool AllOpaqueWhite(const uint8_t* vertices, int count, int32_t layout) {
    if (layout != static_cast<int32_t>(sizeof(SplashVertex))) return false;
    constexpr size_t kColourOffset = offsetof(SplashVertex, colour);
    for (int i = 0; i < count; ++i) {
        uint32_t colour;
        std::memcpy(&colour, vertices + static_cast<size_t>(i) * sizeof(SplashVertex) + kColourOffset, sizeof colour);
        if (colour != 0xFFFFFFFFu) return false;
    }
    return true;
}

// Draws the open batch from the stream buffers, quad lists (`quads` of them
// packed) as four vertices a quad; from the batch's own memory when the
// driver gives no buffer.
void DrawBatchVertices(const VertexBatch& b, int quads) {
    if (quads > 0 && DrawPackedQuads(b, quads)) return;
    const int64_t offset = StreamVertices(b.buffer, static_cast<int32_t>(static_cast<int64_t>(b.count) * b.stride));
    if (offset < 0) {
        BindArrayBuffer(0);
        DrawPrimitives(b.primitive, b.count, 0, b.buffer, b.layout);
        return;
    }
    DrawPrimitives(b.primitive, b.count, 0, reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)), b.layout);
}

void DrawBatch(const VertexBatch& b);

// A batch over several pages drawn a run of one page at a time, each run as
// a batch of its own: where the paged program cannot draw it.
void DrawBatchByPages(const VertexBatch& b) {
    VertexBatch run = b;
    run.pageCount = 1;
    for (int first = 0; first < b.count;) {
        const uint8_t page = b.vertexPages[first];
        int end = first + 1;
        while (end < b.count && b.vertexPages[end] == page) ++end;
        run.buffer = b.buffer + static_cast<size_t>(first) * b.stride;
        run.count = end - first;
        run.texture = b.pages[page];
        SetTexture(g_GLState.batchStage, run.texture);
        DrawBatch(run);
        first = end;
    }
}

// A batch over several pages in one draw, four vertices a quad over the
// shared indices, each vertex with its page; false when nothing was drawn
// (not all quads, or no stream buffers).
bool DrawPagedBatch(const VertexBatch& b) {
    const int quads = PackQuads(b);
    if (quads == 0) return false;
    const bool opaqueWhite = AllOpaqueWhite(g_GLState.stream.packed, quads * 4, b.layout);
    const GLProgram* p = GetProgram(PagedProgramId(opaqueWhite));
    if (p == nullptr) return false;
    GLTexture* saved[kMaxBatchPages] = {};
    const int bound = BindPageStages(p, b, saved);
    g_GLState.batchOpaqueWhite = opaqueWhite;
    g_GLState.batchPaged = true;
    const bool drawn = DrawPackedQuads(b, quads);
    g_GLState.batchPaged = false;
    g_GLState.batchOpaqueWhite = false;
    RestorePageStages(saved, bound);
    return drawn;
}

// A batch of opaque white vertices is drawn by the built-ins without the
// colour product (the same pixels, less work for every fragment).
void DrawBatch(const VertexBatch& b) {
    if (b.pageCount > 1) {
        if (!DrawPagedBatch(b)) DrawBatchByPages(b);
        return;
    }
    const int quads = PackQuads(b);
    g_GLState.batchOpaqueWhite = quads > 0 ? AllOpaqueWhite(g_GLState.stream.packed, quads * 4, b.layout)
                                           : AllOpaqueWhite(b.buffer, b.count, b.layout);
    DrawBatchVertices(b, quads);
    g_GLState.batchOpaqueWhite = false;
}

}  // namespace

void DrawPrimitives(int primitive, int count, int first, const void* base, int layout) {
    const GLenum mode = ModeOf(primitive);
    if (!PrepareDraw(mode, count, base, layout)) return;
    g_GL.DrawArrays(mode, first, count);
}

void DrawVerticesInPieces(int primitive, int count, int piece, int32_t layout, GLTexture* texture, const void* data) {
    if (count <= 0 || piece <= 0 || !g_GLState.started) return;
    Flush();
    SetTexture(g_GLState.batchStage, texture);
    const int64_t stride = StrideOf(layout);
    const int64_t bytes = count * stride;
    const int64_t offset = bytes <= 0x7FFFFFFF ? StreamVertices(data, static_cast<int32_t>(bytes)) : -1;
    if (offset < 0) {
        // No stream buffer: each piece is drawn from the caller's memory.
        BindArrayBuffer(0);
        for (int done = 0; done < count; done += piece)
            DrawPrimitives(primitive, count - done < piece ? count - done : piece, 0,
                           static_cast<const uint8_t*>(data) + done * stride, layout);
        return;
    }
    // One program and one set of attribute pointers serve every piece.
    const GLenum mode = ModeOf(primitive);
    if (PrepareDraw(mode, count, reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)), layout)) {
        for (int done = 0; done < count; done += piece) g_GL.DrawArrays(mode, done, count - done < piece ? count - done : piece);
    }
}

namespace {

// True when the draw's indices and first vertex lie inside the arrays.
bool IndexedDrawInside(const IndexedDraw& d, int32_t vertexCount, int32_t indexCount) {
    return d.indexCount > 0 && static_cast<uint64_t>(d.firstIndex) + d.indexCount <= static_cast<uint64_t>(indexCount) &&
           d.firstVertex < static_cast<uint32_t>(vertexCount);
}

// The attribute pointers of the indexed layout, its vertices from `at` on.
void SetIndexedPointers(const GLProgram* p, uintptr_t at) {
    constexpr int32_t kStride = sizeof(IndexedVertex);
    const auto* base = reinterpret_cast<const uint8_t*>(at);
    Pointer(p->attribPosition, 2, GL_FLOAT, false, kStride, base, offsetof(IndexedVertex, x));
    Pointer(p->attribTexCoord, 2, GL_FLOAT, false, kStride, base, offsetof(IndexedVertex, u));
    Pointer(p->attribColour, 4, GL_UNSIGNED_BYTE, true, kStride, base, offsetof(IndexedVertex, colour));
}

}  // namespace

void DrawIndexedTriangles(const IndexedVertex* vertices, int32_t vertexCount, const uint16_t* indices,
                          int32_t indexCount, const IndexedDraw* draws, int32_t drawCount) {
    if (!g_GLState.started || vertices == nullptr || indices == nullptr || vertexCount <= 0 || indexCount <= 0) return;
    Flush();
    const int64_t vertexBytes = static_cast<int64_t>(vertexCount) * static_cast<int64_t>(sizeof(IndexedVertex));
    const int64_t vertexOffset = vertexBytes <= 0x7FFFFFFF ? StreamVertices(vertices, static_cast<int32_t>(vertexBytes)) : -1;
    // Without a stream buffer the arrays are drawn from the caller's memory.
    if (vertexOffset < 0) BindArrayBuffer(0);
    const uintptr_t vertexBase = vertexOffset < 0 ? reinterpret_cast<uintptr_t>(vertices) : static_cast<uintptr_t>(vertexOffset);
    const int64_t indexOffset = StreamIndices(indices, static_cast<int64_t>(indexCount) * 2);
    const uintptr_t indexBase = indexOffset < 0 ? reinterpret_cast<uintptr_t>(indices) : static_cast<uintptr_t>(indexOffset);
    bool scissorSet = false;
    int scissor[4] = {};
    for (int32_t k = 0; k < drawCount; ++k) {
        const IndexedDraw& d = draws[k];
        if (!IndexedDrawInside(d, vertexCount, indexCount)) continue;
        if (!scissorSet || std::memcmp(scissor, d.scissor, sizeof scissor) != 0) {
            SetScissor(d.scissor[0], d.scissor[1], d.scissor[2], d.scissor[3]);
            std::memcpy(scissor, d.scissor, sizeof scissor);
            scissorSet = true;
        }
        SetTexture(g_GLState.batchStage, d.texture);
        g_GLState.batch.frameVertices += static_cast<int32_t>(d.indexCount);
        // The textured layout's program: position, colour and texture coordinates.
        GLProgram* p = SelectProgram(static_cast<int32_t>(sizeof(SplashVertex)));
        if (p == nullptr) continue;
        SetIndexedPointers(p, vertexBase + static_cast<uintptr_t>(d.firstVertex) * sizeof(IndexedVertex));
        BindChangedStages(p);
        g_GL.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.indexCount), GL_UNSIGNED_SHORT,
                          reinterpret_cast<const void*>(indexBase + static_cast<uintptr_t>(d.firstIndex) * 2));
        ++g_GLState.batch.flushes;
    }
}

void* AllocVerts(int primitive, GLTexture* texture, int layout, int n) {
    if (n < 0) return nullptr;
    VertexBatch& b = g_GLState.batch;
    const int32_t c = b.count;
    bool compatible = primitive == b.primitive && layout == b.layout && primitive != PRIM_LINE_STRIP &&
                      primitive != PRIM_TRIANGLE_FAN && static_cast<int64_t>(c) + n <= b.capacityVerts - kHeadRoom &&
                      g_RenderStateManager.AnyDirty() == 0 && !g_GLState.programChangePending;
    int page = 0;
    if (compatible && texture != b.texture) {
        page = JoinBatchPage(texture, n);
        compatible = page >= 0;
    }
    int64_t g = c;
    if (!compatible) {
        Flush();
        page = 0;
        b.primitive = primitive;
        b.texture = texture;
        b.pages[0] = texture;
        b.pageCount = 1;
        b.layout = layout;
        b.stride = StrideOf(layout);
        b.capacityVerts = b.capacityBytes / b.stride;
        // A batch that ran out of room makes the next buffer large enough for
        // it plus the new vertices. Room means the merge test's room: with the
        // three head-room vertices left out, a buffer that fits old + new
        // exactly would still flush at every reservation and never grow.
        const int64_t wanted = static_cast<int64_t>(c) + n;
        g = wanted > b.capacityVerts - kHeadRoom && wanted <= MaxBatchVertices() ? c : 0;
    }
    if (b.primitive == PRIM_TRIANGLE_STRIP) {
        FillStripJoin();
        if (b.count > 0) {
            b.joinIndex = b.count;
            const int fillers = b.count % 2 == 0 ? 2 : 3;
            b.count += fillers;
            g += fillers;
        }
    }
    const uint64_t need = static_cast<uint64_t>(g + n + kHeadRoom) * static_cast<uint64_t>(b.stride);
    if (need > static_cast<uint64_t>(b.capacityBytes)) {
        const uint64_t bytes = NextPow2(need);
        auto* grown = bytes <= 0x7FFFFFFFu ? static_cast<uint8_t*>(MemoryManager::ReAlloc(b.buffer, bytes, __FILE__, __LINE__))
                                           : nullptr;
        if (grown == nullptr) {
            // Nothing can be reserved: the batch stays as it was, without this strip's fillers.
            if (b.joinIndex > 0) b.count = b.joinIndex, b.joinIndex = 0;
            return nullptr;
        }
        b.buffer = grown;
        b.capacityBytes = static_cast<int32_t>(bytes);
        b.capacityVerts = b.capacityBytes / b.stride;
    }
    uint8_t* at = b.buffer + static_cast<size_t>(b.count) * b.stride;
    if (b.pageCount > 1) std::memset(b.vertexPages + b.count, page, static_cast<size_t>(n));
    b.count += n;
    return at;
}

void SetBatchStage(int32_t stage) { g_GLState.batchStage = stage; }

void ReturnVerts(int n) {
    if (n <= 0) return;
    g_GLState.batch.count = n > g_GLState.batch.count ? 0 : g_GLState.batch.count - n;
}

void Flush() {
    VertexBatch& b = g_GLState.batch;
    if (!g_GLState.started) {
        // Nothing reaches GL before graphics start: what was batched is dropped.
        b.primitive = -1;
        b.count = 0;
        b.joinIndex = 0;
        return;
    }
    if (b.primitive >= 0) {
        if (b.count > b.largest) b.largest = b.count;
        if (b.primitive == PRIM_TRIANGLE_STRIP) FillStripJoin();
        SetTexture(g_GLState.batchStage, b.texture);
        if (b.count > 0) DrawBatch(b);
        b.primitive = -1;
        b.count = 0;
        b.joinIndex = 0;
        ++b.flushes;
    }
    g_RenderStateManager.Flush();
    ApplyPendingProgram();
}

void ResetBatch() {
    g_GLState.batch.primitive = -1;
    g_GLState.batch.count = 0;
    g_GLState.batch.joinIndex = 0;
    g_GLState.batch.frameVertices = 0;
}

void ReleaseBatch() {
    Flush();
    FreeBatchPages();
    // A context made later starts with every attribute array disabled.
    if (g_GLState.started) ApplyAttributeArrays(AttributeSet{});
    g_GLState.enabledAttributeCount = 0;
    MemoryManager::Free(g_GLState.batch.buffer);
    g_GLState.batch.buffer = nullptr;
    g_GLState.batch.capacityBytes = 0;
    g_GLState.batch.capacityVerts = 0;
}

void ForgetBatchTexture(GLTexture* texture) {
    if (!BatchUsesTexture(texture)) return;
    // Quads already batched were drawn with this texture: they show it, not
    // the white texture a forgotten one leaves.
    if (g_GLState.batch.count > 0) Flush();
    g_GLState.batch.texture = nullptr;
    // An empty batch keeps no page either: nothing joins it but a new batch.
    g_GLState.batch.pages[0] = nullptr;
    g_GLState.batch.pageCount = 1;
}

void DrawTexturedQuad(GLTexture* texture, uint32_t colour, float left, float top, float right, float bottom,
                      float texLeft, float texTop, float texRight, float texBottom) {
    auto* v = static_cast<SplashVertex*>(AllocVerts(PRIM_TRIANGLES, texture, sizeof(SplashVertex), 6));
    if (v == nullptr) return;
    v[0] = {texLeft, texTop, colour, left, top, 0};
    v[1] = {texRight, texTop, colour, right, top, 0};
    v[2] = {texRight, texBottom, colour, right, bottom, 0};
    v[3] = v[2];
    v[4] = {texLeft, texBottom, colour, left, bottom, 0};
    v[5] = v[0];
}

int32_t BatchLargest() { return g_GLState.batch.largest; }
int32_t BatchFrameVertices() { return g_GLState.batch.frameVertices; }
int32_t BatchFlushCount() { return g_GLState.batch.flushes; }
int32_t BatchCapacityBytes() { return g_GLState.batch.capacityBytes; }

}  // namespace Graphics
