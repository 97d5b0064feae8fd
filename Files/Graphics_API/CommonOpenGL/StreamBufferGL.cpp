// The buffers batches are drawn from. Vertices are copied into a ring
// buffer at increasing offsets; when the ring is full the next of three is
// written from its start again. Its storage was last drawn from two whole
// rings of vertices ago, which the driver has long finished with, so the
// write neither waits nor needs fresh storage: orphaning a full ring instead
// (glBufferData without data) has a driver that clears and faults in new
// memory pay for a ring's worth at every turn. More vertices than
// the ring holds go alone into a buffer given fresh storage with them. Quad
// lists share one index buffer, made once; indexed lists stream their own
// indices through index rings taken in turn the same way. All need only GL 1.5. The
// bindings are tracked, so consecutive batches bind nothing again.
#include <cstdint>
#include <vector>

#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "Platform/MemoryManager.h"

namespace Graphics {

namespace {

// Room for several frames of a busy scene between two orphanings.
constexpr int32_t kRingBytes = 4 << 20;
// Indices are a tenth of an indexed list's bytes or less.
constexpr int32_t kIndexRingBytes = 1 << 20;
// Offsets into the ring are kept aligned for every attribute type.
constexpr int32_t kRingAlign = 16;

// Binds `name` on `target` unless GL has it there already.
void Bind(GLenum target, uint32_t* bound, uint32_t name) {
    if (*bound == name) return;
    g_GL.BindBuffer(target, name);
    *bound = name;
}

void BindElements(uint32_t name) { Bind(GL_ELEMENT_ARRAY_BUFFER, &g_GLState.stream.boundElements, name); }

// Deleting a bound buffer unbinds it in GL.
void DeleteBuffer(uint32_t* name) {
    g_GL.DeleteBuffers(1, name);
    ForgetBufferBinding(*name);
    *name = 0;
}

// Gives the ring storage of `bytes`; the old storage stays with the draws
// that read it.
void Orphan(int32_t bytes) {
    StreamBuffers& s = g_GLState.stream;
    g_GL.BufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    s.capacity = bytes;
    s.used = 0;
}

// A new ring buffer in place of one the context no longer has, or of one
// not made yet.
bool MakeRing(int32_t bytes) {
    StreamBuffers& s = g_GLState.stream;
    if (s.vertices != 0) DeleteBuffer(&s.vertices);
    g_GL.GenBuffers(1, &s.vertices);
    s.rings[s.ringIndex] = s.vertices;
    if (s.vertices == 0) return false;
    BindArrayBuffer(s.vertices);
    Orphan(bytes);
    s.ringCheckedFrame = g_GLState.frameCount;
    return true;
}

// True when the buffer bound on `target` has `bytes` of storage.
bool Holds(GLenum target, int32_t bytes) {
    GLint size = 0;
    g_GL.GetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    return size == bytes;
}

// True when the buffer bound on `target` still has the `bytes` of storage it
// was given: a context can lose a buffer, and binding a lost name gives an
// empty one. Asked once a frame, as a query can make a threaded driver wait.
bool StillHolds(GLenum target, int32_t bytes, int32_t* checkedFrame) {
    if (*checkedFrame == g_GLState.frameCount) return true;
    *checkedFrame = g_GLState.frameCount;
    return Holds(target, bytes);
}

// Moves on to the next ring, bound and written from its start; false when
// there is none (a ring the context lost is made again).
bool NextRing() {
    StreamBuffers& s = g_GLState.stream;
    s.ringIndex = (s.ringIndex + 1) % kStreamRings;
    s.vertices = s.rings[s.ringIndex];
    if (s.vertices == 0) return MakeRing(kRingBytes);
    BindArrayBuffer(s.vertices);
    if (!Holds(GL_ARRAY_BUFFER, kRingBytes)) return MakeRing(kRingBytes);
    s.capacity = kRingBytes;
    s.used = 0;
    s.ringCheckedFrame = g_GLState.frameCount;
    return true;
}

constexpr int32_t kQuadIndexBytes = kMaxStreamQuads * 6 * static_cast<int32_t>(sizeof(uint16_t));

bool MakeQuadIndices() {
    StreamBuffers& s = g_GLState.stream;
    if (s.quadIndices != 0) DeleteBuffer(&s.quadIndices);
    g_GL.GenBuffers(1, &s.quadIndices);
    if (s.quadIndices == 0) return false;
    std::vector<uint16_t> indices(static_cast<size_t>(kMaxStreamQuads) * 6);
    for (int q = 0; q < kMaxStreamQuads; ++q) {
        const auto first = static_cast<uint16_t>(q * 4);
        uint16_t* at = &indices[static_cast<size_t>(q) * 6];
        at[0] = first, at[1] = first + 1, at[2] = first + 2;
        at[3] = first + 2, at[4] = first + 3, at[5] = first;
    }
    BindElements(s.quadIndices);
    g_GL.BufferData(GL_ELEMENT_ARRAY_BUFFER, kQuadIndexBytes, indices.data(), GL_STATIC_DRAW);
    s.indicesCheckedFrame = g_GLState.frameCount;
    return true;
}

int32_t RoundUp(int64_t bytes, int64_t step) { return static_cast<int32_t>((bytes + step - 1) / step * step); }

// Storage given with the data is filled by the driver in one copy; a ring
// grown to hold them would be orphaned empty and then written, twice the work.
// Each upload makes new storage, which a driver short of memory leaves
// unmade: it is checked every time (an upload this large outweighs the
// query), and without it the caller draws from its own memory, as it does
// when the ring cannot be made.
int64_t UploadAlone(const void* data, int32_t bytes) {
    StreamBuffers& s = g_GLState.stream;
    if (s.alone == 0) g_GL.GenBuffers(1, &s.alone);
    if (s.alone == 0) return -1;
    g_GL.BindBuffer(GL_ARRAY_BUFFER, s.alone);
    g_GL.BufferData(GL_ARRAY_BUFFER, bytes, data, GL_STREAM_DRAW);
    if (Holds(GL_ARRAY_BUFFER, bytes)) return 0;
    // Bound, the empty buffer would turn the caller's pointers into offsets.
    g_GL.BindBuffer(GL_ARRAY_BUFFER, 0);
    return -1;
}

// A new index ring at the current turn, bound, in place of one the context
// lost or one not made yet; false when the driver gives none (nothing bound).
bool MakeIndexRing() {
    StreamBuffers& s = g_GLState.stream;
    if (s.indexRing != 0) DeleteBuffer(&s.indexRing);
    g_GL.GenBuffers(1, &s.indexRing);
    s.indexRings[s.indexRingIndex] = s.indexRing;
    if (s.indexRing == 0) {
        BindElements(0);
        return false;
    }
    BindElements(s.indexRing);
    g_GL.BufferData(GL_ELEMENT_ARRAY_BUFFER, kIndexRingBytes, nullptr, GL_STREAM_DRAW);
    s.indexCapacity = kIndexRingBytes;
    s.indexUsed = 0;
    s.indexRingCheckedFrame = g_GLState.frameCount;
    return true;
}

// Moves on to the next index ring, bound and written from its start.
bool NextIndexRing() {
    StreamBuffers& s = g_GLState.stream;
    s.indexRingIndex = (s.indexRingIndex + 1) % kStreamRings;
    s.indexRing = s.indexRings[s.indexRingIndex];
    if (s.indexRing == 0) return MakeIndexRing();
    BindElements(s.indexRing);
    if (!Holds(GL_ELEMENT_ARRAY_BUFFER, kIndexRingBytes)) return MakeIndexRing();
    s.indexCapacity = kIndexRingBytes;
    s.indexUsed = 0;
    s.indexRingCheckedFrame = g_GLState.frameCount;
    return true;
}

}  // namespace

int64_t StreamVertices(const void* data, int32_t bytes) {
    StreamBuffers& s = g_GLState.stream;
    if (bytes <= 0) return -1;
    if (bytes > kRingBytes) {
        s.boundArray = kBindingUnknown;
        return UploadAlone(data, bytes);
    }
    if (s.vertices == 0) {
        if (!MakeRing(kRingBytes)) return -1;
    } else {
        BindArrayBuffer(s.vertices);
        if (!StillHolds(GL_ARRAY_BUFFER, s.capacity, &s.ringCheckedFrame)) {
            if (!MakeRing(kRingBytes)) return -1;
        } else if (static_cast<int64_t>(s.used) + bytes > s.capacity) {
            if (!NextRing()) return -1;
        }
    }
    const int64_t offset = s.used;
    g_GL.BufferSubData(GL_ARRAY_BUFFER, offset, bytes, data);
    s.used = RoundUp(offset + bytes, kRingAlign);
    return offset;
}

int64_t StreamIndices(const void* data, int64_t bytes) {
    StreamBuffers& s = g_GLState.stream;
    if (bytes <= 0 || bytes > kIndexRingBytes) {
        BindElements(0);
        return -1;
    }
    if (s.indexRing == 0) {
        if (!MakeIndexRing()) return -1;
    } else {
        BindElements(s.indexRing);
        if (!StillHolds(GL_ELEMENT_ARRAY_BUFFER, s.indexCapacity, &s.indexRingCheckedFrame)) {
            if (!MakeIndexRing()) return -1;
        } else if (static_cast<int64_t>(s.indexUsed) + bytes > s.indexCapacity) {
            if (!NextIndexRing()) return -1;
        }
    }
    const int64_t offset = s.indexUsed;
    g_GL.BufferSubData(GL_ELEMENT_ARRAY_BUFFER, offset, static_cast<GLsizeiptr>(bytes), data);
    s.indexUsed = RoundUp(offset + bytes, kRingAlign);
    return offset;
}

bool BindQuadIndices() {
    StreamBuffers& s = g_GLState.stream;
    if (s.quadIndices == 0) return MakeQuadIndices();
    BindElements(s.quadIndices);
    return StillHolds(GL_ELEMENT_ARRAY_BUFFER, kQuadIndexBytes, &s.indicesCheckedFrame) || MakeQuadIndices();
}

void BindArrayBuffer(uint32_t name) { Bind(GL_ARRAY_BUFFER, &g_GLState.stream.boundArray, name); }

void ForgetBufferBinding(uint32_t name) {
    StreamBuffers& s = g_GLState.stream;
    if (s.boundArray == name) s.boundArray = 0;
    if (s.boundElements == name) s.boundElements = 0;
}

void ForgetBufferBindings() { g_GLState.stream.boundArray = g_GLState.stream.boundElements = kBindingUnknown; }

void ReleaseStreamBuffers() {
    StreamBuffers& s = g_GLState.stream;
    if (g_GLState.started) {
        for (uint32_t& ring : s.rings)
            if (ring != 0 && ring != s.vertices) g_GL.DeleteBuffers(1, &ring);
        for (uint32_t& ring : s.indexRings)
            if (ring != 0 && ring != s.indexRing) g_GL.DeleteBuffers(1, &ring);
        if (s.vertices != 0) g_GL.DeleteBuffers(1, &s.vertices);
        if (s.quadIndices != 0) g_GL.DeleteBuffers(1, &s.quadIndices);
        if (s.alone != 0) g_GL.DeleteBuffers(1, &s.alone);
        if (s.indexRing != 0) g_GL.DeleteBuffers(1, &s.indexRing);
    }
    s.vertices = s.quadIndices = s.alone = s.indexRing = 0;
    for (uint32_t& ring : s.rings) ring = 0;
    for (uint32_t& ring : s.indexRings) ring = 0;
    s.ringIndex = s.indexRingIndex = 0;
    ForgetBufferBindings();
    s.capacity = s.used = 0;
    s.indexCapacity = s.indexUsed = 0;
    MemoryManager::Free(s.packed);
    s.packed = nullptr;
    s.packedBytes = 0;
}

}  // namespace Graphics
