// Byte buffers made from, or filled with, the vertices of a vertex buffer.
// The bytes are copied unchanged (no byte order to swap on this platform).
#include <algorithm>
#include <cstring>

#include "Files/Buffer/Buffer_Copy.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_Buffer.h"
#include "Files/Function/VertexBufferArgs.h"
#include "Files/Graphics/VertexFormat.h"

namespace {

// The finished, unfrozen vertex buffer of argument 0 and its stride; null
// after the message `prefix` + what is wrong.
const CVertexBuffer* SourceVertices(RValue* args, const char* prefix, const char* missing, const char* verb,
                                    uint32_t* stride) {
    const CVertexBuffer* vb = VertexBuffer_Get(VertexBufferArg(args, 0));
    if (vb == nullptr) {
        RuntimeError_Report("%s%s", prefix, missing);
        return nullptr;
    }
    // Tested before emptiness, so a frozen buffer without vertices gets the frozen message.
    if (vb->frozen) {
        RuntimeError_Report("%sCan't %s frozen vertex buffer.", prefix, verb);
        return nullptr;
    }
    const CVertexFormat* format = VertexFormat_Find(vb->format);
    // A buffer with a negative format is reported as empty too, whatever its vertex count.
    if (vb->vertexCount == 0 || vb->format < 0) {
        RuntimeError_Report("%sCan't %s empty vertex buffer.", prefix, verb);
        return nullptr;
    }
    *stride = format != nullptr ? static_cast<uint32_t>(std::max(format->stride, 0)) : 0;
    // The stride is 0 when the format is unknown or has no positive stride. That is not an error
    // here, so each caller has to refuse 0 itself.
    return vb;
}

// Start and count of a range: false after the message.
bool VertexRange(const CVertexBuffer* vb, int32_t start, int32_t count, uint32_t stride, const char* prefix,
                 uint32_t* cut) {
    if (count < 1) {
        RuntimeError_Report("%sSpecified number of verts invalid.", prefix);
        return false;
    }
    // The sign is tested first, so the cast can't turn a negative start into a large valid-looking
    // one.
    if (start < 0 || static_cast<uint32_t>(start) >= vb->vertexCount) {
        RuntimeError_Report("%sSpecified start vertex out of range.", prefix);
        return false;
    }
    if (stride == 0) {
        RuntimeError_Report("%svertex format is invalid.", prefix);
        return false;
    }
    *cut = std::min(static_cast<uint32_t>(count), vb->vertexCount - static_cast<uint32_t>(start));
    // A count that runs past the end is cut without a message: with 100 vertices, start 90 and
    // count 50 give 10. As start lies below the vertex count, at least 1 remains. On a false
    // return the cut is left unset.
    return true;
}

// A buffer of the bytes of `count` vertices from `start`; -1 after the message.
int32_t CreateFrom(const CVertexBuffer* vb, int32_t type, int32_t alignment, uint32_t start, uint32_t count,
                   uint32_t stride, const char* prefix) {
    if (alignment < 1 || alignment > 1024) {
        RuntimeError_Report("%sIllegal alignment size", prefix);
        return -1;
    }
    // Both products are made in 64 bits, since 200,000,000 vertices of 24 bytes are 4,800,000,000
    // bytes, more than 32 bits hold.
    const uint64_t bytes = static_cast<uint64_t>(count) * stride;
    const uint64_t from = static_cast<uint64_t>(start) * stride;
    // The first test keeps the size within the int32_t that Buffer_Create takes, the second keeps
    // the copy inside the vertex storage. Start 10, count 5 and stride 20 read 100 bytes from byte
    // 200, so the capacity must be at least 300.
    if (bytes > 0x7FFFFFFFu || from + bytes > vb->capacity) {
        RuntimeError_Report("buffer_create_from_vertex_buffer: Error occurred created buffer");
        return -1;
    }
    const int32_t index = Buffer_Create(static_cast<int32_t>(bytes), type, alignment);
    IBuffer* buffer = Buffer_Get(index);
    // A failed creation is noticed through this lookup, not by testing the index.
    if (buffer == nullptr) {
        RuntimeError_Report("buffer_create_from_vertex_buffer: Error occurred created buffer");
        return -1;
    }
    std::memcpy(buffer->m_pData, vb->data + from, bytes);
    // The memcpy goes round the buffer's own methods, so the used size has to be set by hand.
    buffer->m_UsedSize = static_cast<int32_t>(bytes);
    return index;
}

}  // namespace

void F_BufferCreateFromVertexBuffer(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    constexpr const char* prefix = "buffer_create_from_vertex_buffer: ";
    uint32_t stride;
    const CVertexBuffer* vb = SourceVertices(args, prefix, "Specified vertex buffer doesn't exist.", "create buffer from", &stride);
    if (vb == nullptr) return;
    // The whole buffer is taken, so VertexRange is not called and its stride test is repeated
    // here.
    if (stride == 0) {
        RuntimeError_Report("%svertex format is invalid.", prefix);
        return;
    }
    const int32_t index =
        CreateFrom(vb, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), 0, vb->vertexCount, stride, prefix);
    if (index >= 0) Buffer_SetHandleResult(result, index);
}

void F_BufferCreateFromVertexBufferExt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    constexpr const char* prefix = "buffer_create_from_vertex_buffer_ext: ";
    uint32_t stride, count;
    const CVertexBuffer* vb = SourceVertices(args, prefix, "Specified vertex buffer doesn't exist.", "create buffer from", &stride);
    if (vb == nullptr) return;
    const int32_t type = Arg_GetInt32(args, 1), alignment = Arg_GetInt32(args, 2);
    const int32_t start = Arg_GetInt32(args, 3);
    // Only a true return sets count, so it must not be read on the early exit.
    if (!VertexRange(vb, start, Arg_GetInt32(args, 4), stride, prefix, &count)) return;
    const int32_t index = CreateFrom(vb, type, alignment, static_cast<uint32_t>(start), count, stride, prefix);
    if (index >= 0) Buffer_SetHandleResult(result, index);
}

void F_BufferCopyFromVertexBuffer(RValue&, CInstance*, CInstance*, int, RValue* args) {
    constexpr const char* prefix = "buffer_copy_from_vertex_buffer: ";
    uint32_t stride, count;
    const CVertexBuffer* vb = SourceVertices(args, prefix, "Illegal Vertex Buffer Index", "copy from", &stride);
    if (vb == nullptr) return;
    const int32_t start = Arg_GetInt32(args, 1);
    if (!VertexRange(vb, start, Arg_GetInt32(args, 2), stride, prefix, &count)) return;
    // Resolved last, so a fault in the source or its range is reported before a bad destination.
    IBuffer* buffer = BufferArg(args, 3, "buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index");
    if (buffer == nullptr) return;
    // This is the length of all the vertices, not of the chosen range; the range follows as its
    // own offset and size.
    const uint64_t length = static_cast<uint64_t>(vb->vertexCount) * stride;
    if (length > std::min<uint64_t>(vb->capacity, 0x7FFFFFFFu)) return;
    // With 100 vertices of 20 bytes, start 10 and count 5 pass length 2000, offset 200 and size
    // 100. The range lies inside the length, which fits an int, so neither product can overflow.
    // The two type tests tell the copy whether the destination may grow or wraps round.
    Buffer_CopyMemoryIn(buffer, vb->data, static_cast<int>(length), static_cast<int>(start * stride),
                        static_cast<int>(count * stride), Arg_GetInt32(args, 4), buffer->m_Type == BUFFER_GROW,
                        buffer->m_Type == BUFFER_WRAP, false);
}
