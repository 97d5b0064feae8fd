/*
 * Keeps vertex buffers in a growable pointer table and takes them through filling, freezing and
 * drawing. Begin sets the building format and resets the counters; writers then reserve room, get
 * a pointer for an element and store into it, and End turns the building format into the finished
 * one that drawing uses. Validating writers track the current vertex with a bit mask, fast writers
 * with an element counter, and both advance the same write offset and vertex count. Submit draws
 * frozen buffers from their GL copy where supported, and otherwise sends the kept bytes through
 * the batch, split into pieces when they are too large.
 */
#include "Files/Buffer/Buffer_Vertex.h"

#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/VertexFormat.h"
#include "Platform/MemoryManager.h"

namespace {

// Indexed by buffer id; a null entry is a free slot that VertexBuffer_Create can reuse.
CVertexBuffer** s_buffers = nullptr;
int32_t s_bufferCount = 0;

constexpr int32_t kFirstTableSize = 32;

bool GrowTable() {
    const int32_t count = s_bufferCount == 0 ? kFirstTableSize : s_bufferCount * 2;
    auto* grown = static_cast<CVertexBuffer**>(
        MemoryManager::ReAlloc(s_buffers, sizeof(CVertexBuffer*) * static_cast<uint64_t>(count), __FILE__, __LINE__));
    // The old table and count are still in place on failure, since both are replaced only after
    // the allocation succeeded.
    if (grown == nullptr) return false;
    // New entries must be null before the count covers them, because lookups and the free-slot
    // search take null to mean empty.
    std::fill(grown + s_bufferCount, grown + count, nullptr);
    s_buffers = grown;
    s_bufferCount = count;
    return true;
}

void Destroy(CVertexBuffer* buffer) {
    // The GL copy is null for a buffer that was never frozen or whose copy was released.
    Graphics::FreeVertexBufferGL(buffer->gl);
    MemoryManager::Free(buffer->data);
    delete buffer;
}

// Vertices per piece of a primitive type, for splitting a large submit.
int PieceUnit(int primitive) {
    switch (primitive) {
        case PRIM_POINTS: return 1;
        case PRIM_LINES: return 2;
        case PRIM_TRIANGLES: return 3;
        default: return 0;  // strips and fans cannot be split
    }
}

void CopyIntoBatch(const CVertexBuffer* b, int primitive, GraphicsTexture* texture, uint32_t first, uint32_t n,
                   uint32_t stride) {
    // A null result from the batch drops the draw without a report.
    void* at = Graphics::AllocVerts(primitive, texture, b->format, static_cast<int>(n));
    if (at != nullptr) std::memcpy(at, b->data + static_cast<size_t>(first) * stride, static_cast<size_t>(n) * stride);
}

}  // namespace

int32_t VertexBuffer_Create(uint32_t capacity) {
    // Takes the lowest free slot, so an id becomes valid again for a different buffer after a
    // delete.
    int32_t slot = 0;
    while (slot < s_bufferCount && s_buffers[slot] != nullptr) ++slot;
    if (slot == s_bufferCount && !GrowTable()) return -1;
    auto* data = static_cast<uint8_t*>(MemoryManager::Alloc(capacity, __FILE__, __LINE__, true));
    // Null data is accepted for a capacity of 0; the first write then grows the block.
    if (data == nullptr && capacity > 0) return -1;
    auto* buffer = new CVertexBuffer;
    buffer->data = data;
    buffer->capacity = capacity;
    // The slot is filled last, so a failed allocation above leaves it free.
    s_buffers[slot] = buffer;
    return slot;
}

CVertexBuffer* VertexBuffer_Get(int32_t id) { return id >= 0 && id < s_bufferCount ? s_buffers[id] : nullptr; }

bool VertexBuffer_Delete(int32_t id) {
    CVertexBuffer* buffer = VertexBuffer_Get(id);
    if (buffer == nullptr) return false;
    Destroy(buffer);
    s_buffers[id] = nullptr;
    return true;
}

void VertexBuffer_DeleteAll() {
    for (int32_t id = 0; id < s_bufferCount; ++id) VertexBuffer_Delete(id);
}

void VertexBuffer_ReleaseAllGL() {
    for (int32_t id = 0; id < s_bufferCount; ++id) {
        CVertexBuffer* buffer = s_buffers[id];
        if (buffer == nullptr || buffer->gl == nullptr) continue;
        Graphics::FreeVertexBufferGL(buffer->gl);
        // The frozen flag stays set, and that flag with no GL buffer is what makes the next
        // VertexBuffer_Submit freeze the buffer again.
        buffer->gl = nullptr;
    }
}

// Resets only the building state: the finished format stays as it was until VertexBuffer_End, and
// the block is reused without a new allocation.
void VertexBuffer_Begin(CVertexBuffer* buffer, const CVertexFormat* format) {
    buffer->writtenMask = 0;
    buffer->buildingFormat = format->id;
    buffer->buildingStride = static_cast<uint32_t>(format->stride);
    buffer->elementsPerVertex = static_cast<uint32_t>(format->elementCount);
    buffer->writeOffset = 0;
    buffer->vertexCount = 0;
    buffer->elementCounter = 0;
}

void VertexBuffer_End(CVertexBuffer* buffer) {
    buffer->writtenMask = 0;
    buffer->format = buffer->buildingFormat;
    // With -1 here VertexBuffer_FastSlot refuses further writes until the next begin.
    buffer->buildingFormat = -1;
}

bool VertexBuffer_Grow(CVertexBuffer* buffer, uint64_t bytes) {
    if (bytes <= buffer->capacity) return true;
    // Half as much again plus what was asked, so appends stay amortised.
    uint64_t capacity = buffer->capacity + buffer->capacity / 2 + buffer->buildingStride;
    // The larger of the two sizes wins. At capacity 256 and stride 20 the growth step gives 256 +
    // 128 + 20 = 404, so a request for 276 bytes gets 404 and one for 1000 gets 1000.
    if (capacity < bytes) capacity = bytes;
    // Sizes stay within a signed 32-bit integer, since the write offset is later passed to GL as
    // int32_t.
    if (capacity > 0x7FFFFFFFu) return false;
    auto* grown = static_cast<uint8_t*>(MemoryManager::ReAlloc(buffer->data, capacity, __FILE__, __LINE__));
    if (grown == nullptr) return false;
    // The block may have moved, so element pointers handed out before a growth must not be used
    // after it.
    buffer->data = grown;
    buffer->capacity = static_cast<uint32_t>(capacity);
    return true;
}

bool VertexBuffer_CopyIn(CVertexBuffer* buffer, const CVertexFormat* format, uint64_t offset, const uint8_t* bytes,
                         uint64_t length) {
    const uint64_t end = offset + length;
    // Everything is checked before the first change, and a positive stride is needed for the
    // division that counts the vertices.
    if (end > 0x7FFFFFFFu || format == nullptr || format->stride <= 0) return false;
    if (end > buffer->capacity) {
        auto* grown = static_cast<uint8_t*>(MemoryManager::ReAlloc(buffer->data, end, __FILE__, __LINE__));
        if (grown == nullptr) return false;
        // Clears the added bytes, so a gap between the old end and the offset holds zeros and not
        // leftover memory.
        std::memset(grown + buffer->capacity, 0, end - buffer->capacity);
        buffer->data = grown;
        buffer->capacity = static_cast<uint32_t>(end);
    }
    std::memmove(buffer->data + offset, bytes, length);
    // Drops any vertex that was half built; the buffer counts as finished from here, as after
    // VertexBuffer_End.
    buffer->writtenMask = 0;
    buffer->buildingFormat = -1;
    buffer->buildingStride = 0;
    buffer->elementCounter = 0;
    buffer->format = format->id;
    buffer->elementsPerVertex = static_cast<uint32_t>(format->elementCount);
    // Taking the maximum keeps contents beyond the copy: overwriting the start of a longer buffer
    // does not shorten it.
    buffer->writeOffset = std::max(buffer->writeOffset, static_cast<uint32_t>(end));
    // Only whole vertices count: an end at byte 50 with stride 20 gives 2.
    buffer->vertexCount = std::max(buffer->vertexCount, static_cast<uint32_t>(end / static_cast<uint64_t>(format->stride)));
    return true;
}

bool VertexBuffer_ReserveVertex(CVertexBuffer* buffer) {
    // A set mask means a vertex is under way, and its full stride was reserved when it began.
    if (buffer->writtenMask != 0) return true;
    return VertexBuffer_Grow(buffer, static_cast<uint64_t>(buffer->writeOffset) + buffer->buildingStride);
}

namespace {

// Finds where the next element goes and marks it written before the caller has stored anything, so
// the caller must fill the returned address. A null name means a search by type alone, with usage
// ignored and no order warning.
uint8_t* Locate(CVertexBuffer* buffer, int32_t usage, int32_t type, const char* name) {
    const CVertexFormat* format = VertexFormat_Find(buffer->buildingFormat);
    if (format == nullptr) {
        ErrorHook_Report("VERTEX BUILDER: vertex format invalid\n\n");
        return nullptr;
    }
    bool writtenMatch = false;
    for (int e = 0; e < format->elementCount; ++e) {
        const VertexFormatElement& element = format->elements[e];
        if (element.type != type || (name != nullptr && element.usage != usage)) continue;
        const uint32_t bit = static_cast<uint32_t>(element.bit);
        // An element already written is passed over, which lets a format with two elements of the
        // same type and usage be filled by two calls in turn.
        if (buffer->writtenMask & bit) {
            writtenMatch = true;
            continue;
        }
        if (static_cast<uint64_t>(buffer->writeOffset) + element.offset + VertexFormat_TypeSize(type) > buffer->capacity)
            return nullptr;  // the vertex's room was not reserved
        if (name != nullptr && e > 0) {
            // Checks each lower bit of the mask. For bit 4 with only bit 1 written, bit 2 is
            // missing and one warning is printed; the write still goes ahead.
            for (uint32_t lower = 1; lower < bit; lower <<= 1)
                if (!(buffer->writtenMask & lower))
                    g_RunnerConsole->Output(
                        "warning - %s - vertex buffer is being filled out of order, should be filled in same order as "
                        "format declaration\n",
                        name);
        }
        buffer->writtenMask |= bit;
        // Computed before the offset can advance below, so the last element still lands in its own
        // vertex.
        uint8_t* slot = buffer->data + buffer->writeOffset + element.offset;
        // The vertex is complete once all the format's bits are set, in whatever order they came;
        // the cleared mask starts the next one.
        if (buffer->writtenMask == static_cast<uint32_t>(format->bitMask)) {
            buffer->writtenMask = 0;
            buffer->writeOffset += static_cast<uint32_t>(format->stride);
            ++buffer->vertexCount;
        }
        return slot;
    }
    // Getting here means nothing was free: either the matching elements are all written and the
    // vertex still lacks others, or the format has no match.
    ErrorHook_Report(writtenMatch ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                                  : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
    return nullptr;
}

}  // namespace

uint8_t* VertexBuffer_LocateElement(CVertexBuffer* buffer, int32_t usage, int32_t type, const char* name) {
    return Locate(buffer, usage, type, name);
}

uint8_t* VertexBuffer_LocateElementByType(CVertexBuffer* buffer, int32_t type) {
    return Locate(buffer, 0, type, nullptr);
}

uint8_t* VertexBuffer_FastSlot(int32_t id, uint32_t size, CVertexBuffer** out) {
    CVertexBuffer* buffer = VertexBuffer_Get(id);
    if (buffer == nullptr || buffer->buildingFormat < 0 || buffer->frozen) return nullptr;
    // Asks for at least a whole stride, so room is normally made once at the start of a vertex and
    // not for each element.
    const uint64_t end = static_cast<uint64_t>(buffer->writeOffset) + std::max(size, buffer->buildingStride);
    if (end > buffer->capacity && !VertexBuffer_Grow(buffer, end)) return nullptr;
    *out = buffer;
    // The offset is not moved here; the writer stores its bytes and then calls
    // VertexBuffer_FastWritten.
    return buffer->data + buffer->writeOffset;
}

// Builds and fills the new GL buffer before the old one is freed. On failure the frozen flag is
// cleared, so later submits draw from the kept bytes.
int VertexBuffer_Freeze(CVertexBuffer* buffer) {
    VertexBufferGL* gl = Graphics::NewVertexBufferGL();
    if (!Graphics::CreateVertexBufferGL(gl, buffer->format, static_cast<int32_t>(buffer->vertexCount), 0)) {
        Graphics::FreeVertexBufferGL(gl);
        buffer->frozen = false;
        return -1;
    }
    // Uploads the bytes up to the write offset, not the whole capacity.
    Graphics::UploadVertexBufferGL(gl, buffer->data, static_cast<int32_t>(buffer->writeOffset));
    Graphics::FreeVertexBufferGL(buffer->gl);
    buffer->gl = gl;
    buffer->frozen = true;
    return 0;
}

void VertexBuffer_Submit(int32_t id, int primitive, GraphicsTexture* texture, int32_t first, int32_t count) {
    if (id < 0 || id >= s_bufferCount) {
        ErrorHook_Report("Vertex Submit being passed an invalid buffer index");
        return;
    }
    CVertexBuffer* b = s_buffers[id];
    if (b == nullptr || first < 0 || primitive < PRIM_POINTS || primitive > PRIM_TRIANGLE_FAN) return;
    const uint32_t total = b->vertexCount;
    if (static_cast<uint32_t>(first) >= total) return;
    uint32_t n = count < 0 ? total : static_cast<uint32_t>(count);
    // Clamps to what is left after first. With 10 vertices, first 4 and count -1, n starts at 10
    // and becomes 6.
    n = std::min(n, total - static_cast<uint32_t>(first));
    if (n < 1) return;
    const CVertexFormat* format = VertexFormat_Find(b->format);
    if (b->frozen && Graphics::SupportsFrozenBuffers()) {
        // The GL buffer is missing after a graphics shutdown and is made again here; if that
        // fails, this submit draws nothing.
        if (!Graphics::HasVertexBufferGL(b->gl) && VertexBuffer_Freeze(b) != 0) return;
        if (format == nullptr) return;
        // Vertices already waiting in the batch must be drawn before this direct draw to keep the
        // drawing order.
        Graphics::Flush();
        Graphics::DrawVertexBuffer(primitive, static_cast<int>(n), first * format->stride, b->format, texture, b->gl);
        return;
    }
    if (format == nullptr || format->stride <= 0) {
        ErrorHook_Report("vertex_submit: vertex format invalid");
        return;
    }
    const auto stride = static_cast<uint32_t>(format->stride);
    // Only vertices wholly inside the block are drawn.
    if (static_cast<uint64_t>(first + n) * stride > b->capacity) return;
    // Both limits apply, on vertices and on bytes, and a submit that reaches either one exactly
    // goes on to the split below.
    if (n < static_cast<uint32_t>(Graphics::MaxBatchVertices()) &&
        static_cast<uint64_t>(n) * stride < static_cast<uint64_t>(Graphics::MaxBatchBytes())) {
        CopyIntoBatch(b, primitive, texture, static_cast<uint32_t>(first), n, stride);
        return;
    }
    const int unit = PieceUnit(primitive);
    if (unit == 0) {
        g_RunnerConsole->Output("vertex_submit()::size exceeds maximum allowable size\n");
        return;
    }
    uint32_t piece = std::min<uint32_t>(Graphics::MaxBatchVertices(), Graphics::MaxBatchBytes() / stride);
    // Rounds down to whole primitives so that none is cut between pieces: a limit of 100 vertices
    // gives 99 for triangles.
    piece -= piece % static_cast<uint32_t>(unit);
    // Happens when not even one primitive fits the batch limits; it also keeps the division by
    // piece below from dividing by zero.
    if (piece == 0) return;
    // Each piece is a draw of its own, so no draw exceeds what one piece
    // holds. The first and the last go through the batch as a small submit
    // does (the first may join what was batched before, the last what comes
    // after); the whole pieces between are drawn straight from the buffer's
    // bytes, uploaded once, instead of copied into the batch one by one.
    uint32_t done = std::min(piece, n);
    CopyIntoBatch(b, primitive, texture, static_cast<uint32_t>(first), done, stride);
    if (n - done > piece) {
        // With piece 99 and n 300, the first piece leaves 201, between is 200 / 99 * 99 = 198, and
        // 3 vertices remain. The minus 1 keeps an exact multiple from leaving an empty last piece.
        const uint32_t between = (n - done - 1) / piece * piece;  // leaves a last piece of 1 to piece vertices
        Graphics::DrawVerticesInPieces(primitive, static_cast<int>(between), static_cast<int>(piece), b->format, texture,
                                       b->data + static_cast<size_t>(first + done) * stride);
        done += between;
    }
    if (done < n) {
        // Starts an empty batch so that the last piece cannot join earlier vertices and exceed one
        // draw.
        Graphics::Flush();
        CopyIntoBatch(b, primitive, texture, static_cast<uint32_t>(first) + done, n - done, stride);
    }
}
