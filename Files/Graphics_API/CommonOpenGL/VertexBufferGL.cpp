// The GL side of frozen vertex buffers: each owns one GL buffer object that
// holds its vertices, drawn from there through the batch's draw path
// without copying.
#include "Files/Base/Console.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"

// Each buffer is a small record whose GL name of 0 means that no GL object exists.
// CreateVertexBufferGL has to come first, as it makes the name; UploadVertexBufferGL then fills
// the store, and DrawVertexBuffer turns a byte offset into a first vertex through the stride.
// Uploading or drawing with a name of 0 does nothing.
struct VertexBufferGL {
    int32_t layout = 0;
    int32_t stride = 1;
    int32_t capacity = 0;
    int32_t usage = 0;
    GLuint name = 0;
};

namespace Graphics {

namespace {

constexpr int kStreamUsageBit = 2;

// The result is at least 1, because DrawVertexBuffer divides by it. Without the id bit, a positive
// layout is itself the stride in bytes.
int32_t FrozenStrideOf(int32_t layout) {
    if (!(layout & VERTEX_FORMAT_ID_BIT)) return layout > 0 ? layout : 1;
    const CVertexFormat* format = VertexFormat_Find(layout);
    if (format != nullptr && format->stride > 0) return format->stride;
    g_RunnerConsole->Output("Invalid vertex format: 0x%x\n", static_cast<unsigned>(layout));
    return 1;
}

}  // namespace

bool SupportsFrozenBuffers() { return true; }

VertexBufferGL* NewVertexBufferGL() { return new VertexBufferGL; }

void FreeVertexBufferGL(VertexBufferGL* buffer) {
    if (buffer == nullptr) return;
    DeleteVertexBufferGL(buffer);
    delete buffer;
}

bool CreateVertexBufferGL(VertexBufferGL* buffer, int32_t layout, int32_t capacity, int32_t usage) {
    if (!g_GLState.started) return false;
    buffer->layout = layout;
    buffer->stride = FrozenStrideOf(layout);
    buffer->capacity = capacity;
    buffer->usage = usage;
    // Creating twice would otherwise leak the earlier GL object.
    DeleteVertexBufferGL(buffer);
    g_GL.GenBuffers(1, &buffer->name);
    return buffer->name != 0;
}

void UploadVertexBufferGL(VertexBufferGL* buffer, const void* data, int32_t bytes) {
    if (buffer->name == 0 || bytes < 0) return;
    BindArrayBuffer(buffer->name);
    g_GL.BufferData(GL_ARRAY_BUFFER, bytes, data, (buffer->usage & kStreamUsageBit) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
}

bool HasVertexBufferGL(const VertexBufferGL* buffer) { return buffer != nullptr && buffer->name != 0; }

void DeleteVertexBufferGL(VertexBufferGL* buffer) {
    if (buffer->name == 0) return;
    if (g_GLState.started) {
        g_GL.DeleteBuffers(1, &buffer->name);
        // GL may hand out a deleted name again, so no remembered binding to it may survive.
        ForgetBufferBinding(buffer->name);
    }
    buffer->name = 0;
}

void DrawVertexBuffer(int primitive, int count, int firstByteOffset, int32_t layout, GraphicsTexture* texture,
                      VertexBufferGL* buffer) {
    if (count <= 0 || !HasVertexBufferGL(buffer) || !g_GLState.started) return;
    // Vertices batched earlier must go out before the texture and buffer binding change.
    Flush();
    SetTexture(g_GLState.batchStage, texture);
    // The stride turns bytes into vertices: offset 48 with stride 24 starts at vertex 2.
    BindArrayBuffer(buffer->name);
    // With a buffer bound the attribute pointers are offsets into it.
    DrawPrimitives(primitive, count, firstByteOffset / buffer->stride, nullptr, layout);
}

}  // namespace Graphics
