// The vertex buffer built-ins other than the element writers: creating,
// deleting, starting and ending buffers, submitting and freezing them, their
// sizes, and filling them from byte buffers and other vertex buffers.
#include <algorithm>
#include <cstring>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/TextureHandle.h"
#include "Files/Function/VertexBufferArgs.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/VertexFormat.h"

namespace {

// Hands the id to the script as a vertex buffer reference, the kind that VertexBufferArg asks for
// when the script passes it back. Callers test for a negative id first, so a failed creation never
// becomes a reference.
void ReturnBuffer(RValue& result, int32_t id) { RValue_InitRef(&result, REFKIND_VERTEX_BUFFER, id); }

// Gives only the id. Callers pass it to VertexFormat_Find and treat a null format as the error to
// report.
int32_t FormatArg(RValue* args, int index) {
    return Arg_GetRefValidated(args, index, REFKIND_VERTEX_FORMAT, nullptr, false, true);
}

void F_CreateBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    if (!Arg_CheckCount(argc, 0, 0, "vertex_create_buffer: Illegal argument count")) return;
    const int32_t id = VertexBuffer_Create(VERTEX_BUFFER_DEFAULT_SIZE);
    // When creation fails the result is not written here and no message is reported here.
    if (id >= 0) ReturnBuffer(result, id);
}

void F_CreateBufferExt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // A request below VERTEX_BUFFER_MIN_SIZE is raised to it; a larger one is used as given. Both
    // sides are unsigned, as std::max needs one common type.
    const int32_t id = VertexBuffer_Create(std::max(Arg_GetUint32(args, 0), VERTEX_BUFFER_MIN_SIZE));
    if (id >= 0) ReturnBuffer(result, id);
}

void F_DeleteBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The -1 stands on every path, success included, because nothing below writes the result
    // again.
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "vertex_delete_buffer: Illegal argument count")) return;
    if (!VertexBuffer_Delete(VertexBufferArg(args, 0)))
        RuntimeError_Report("vertex_delete_buffer: Invalid vertex buffer specified");
}

// Starts a run of vertex writes in the given format. Both references are resolved before
// VertexBuffer_Begin is called, so a bad format leaves the buffer as it was.
void F_Begin(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CVertexBuffer* buffer = VertexBuffer_Get(VertexBufferArg(args, 0));
    // The null test has to come first, since it keeps the frozen flag from being read through a
    // null pointer.
    if (buffer == nullptr || buffer->frozen) {
        RuntimeError_Report("Illegal vertex buffer specified");
        return;
    }
    const CVertexFormat* format = VertexFormat_Find(FormatArg(args, 1));
    if (format == nullptr) {
        RuntimeError_Report("Illegal vertex format specified");
        return;
    }
    VertexBuffer_Begin(buffer, format);
}

void F_End(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CVertexBuffer* buffer = VertexBuffer_Get(VertexBufferArg(args, 0));
    if (buffer == nullptr || buffer->frozen) {
        RuntimeError_Report("Illegal vertex buffer specified.");
        return;
    }
    // A non-zero mask means the current vertex has some of its elements but not all. With a
    // position and colour format, for example, ending after the position alone is refused, which
    // keeps half a vertex out of the finished buffer.
    if (buffer->writtenMask != 0) {
        RuntimeError_Report("Must finish writing vertex before end.");
        return;
    }
    VertexBuffer_End(buffer);
}

// Answers for frozen and unfrozen buffers alike. If the buffer is not found the message is
// reported and the result is left unset here, unlike F_GetBufferSize, which gives -1.
void F_GetNumber(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1, 1, "vertex_get_number: Illegal argument count")) return;
    const CVertexBuffer* buffer = VertexBuffer_Get(VertexBufferArg(args, 0));
    if (buffer == nullptr) {
        RuntimeError_Report("vertex_get_number: specified vertex buffer doesn't exists");
        return;
    }
    RValue_InitReal(&result, buffer->vertexCount);
}

void F_GetBufferSize(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Set before the lookup so that the error path below returns -1.
    RValue_InitReal(&result, -1);
    const CVertexBuffer* buffer = VertexBuffer_Get(VertexBufferArg(args, 0));
    if (buffer == nullptr) {
        RuntimeError_Report("Vertex Buffer index is out of range");
        return;
    }
    // This is the capacity and not writeOffset, so it does not tell how many bytes have been
    // written.
    RValue_InitReal(&result, buffer->capacity);
}

// ---- Filled from byte buffers and other vertex buffers ----

// A finished buffer of `bytes` bytes of `format`, copied by `fill`; -1
// after the creation message.
template <typename Fill>
int32_t CreateFilled(const CVertexFormat* format, uint32_t bytes, uint32_t vertices, const char* failMessage,
                     Fill fill) {
    // The id goes to VertexBuffer_Get untested, and the null check below stands for a failed
    // creation as well.
    const int32_t id = VertexBuffer_Create(bytes);
    CVertexBuffer* buffer = VertexBuffer_Get(id);
    if (buffer == nullptr) {
        RuntimeError_Report("%s", failMessage);
        return -1;
    }
    // The callback gets only the start of the data, so it must itself keep to the number of bytes
    // asked for above.
    fill(buffer->data);
    // These fields make the buffer a finished one without vertex_begin and vertex_end. CheckSubmit
    // takes a negative format as unfinished, so a buffer without this line could not be submitted.
    buffer->format = format->id;
    // The offset counts all copied bytes and may run past the last whole vertex: 50 bytes at a
    // stride of 20 give an offset of 50 but 2 vertices.
    buffer->writeOffset = bytes;
    buffer->vertexCount = vertices;
    buffer->elementsPerVertex = static_cast<uint32_t>(format->elementCount);
    return id;
}

// Copies the used part of a byte buffer into a new vertex buffer of the given format. The bytes
// are taken as they are, so the script must have laid them out to match the format.
void F_CreateFromBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2, 2, "vertex_create_buffer_from_buffer: Illegal argument count")) return;
    const IBuffer* source = Buffer_Get(Arg_GetRefTyped(args, 0, REFKIND_BUFFER, true));
    if (source == nullptr) {
        RuntimeError_Report("vertex_create_buffer_from_buffer: specified buffer doesn't exists");
        return;
    }
    const CVertexFormat* format = VertexFormat_Find(FormatArg(args, 1));
    // The stride is a divisor below, so a format with a stride of 0 has to be turned away here.
    if (format == nullptr || format->stride <= 0) {
        RuntimeError_Report("vertex_create_buffer_from_buffer: specified vertex format doesn't exist");
        return;
    }
    // Keeps the copy inside the source's memory. A used size of 50 in a buffer of 40 gives 40, and
    // at a stride of 12 that makes 3 vertices with 4 bytes left over, which are copied but not
    // counted.
    const auto used = static_cast<uint32_t>(std::clamp(source->m_UsedSize, 0, source->m_Size));
    // The callback captures locals by reference; that holds because CreateFilled runs it before
    // returning and does not keep it.
    const int32_t id = CreateFilled(format, used, used / static_cast<uint32_t>(format->stride),
                                    "vertex_create_buffer_from_buffer: could not create vertex buffer",
                                    [&](uint8_t* to) { std::memcpy(to, source->m_pData, used); });
    if (id >= 0) ReturnBuffer(result, id);
}

// Like F_CreateFromBuffer, but with a start offset in bytes and a count in vertices. The size of
// the new buffer follows from the count, even when the source has fewer bytes to give.
void F_CreateFromBufferExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 4, 4, "vertex_create_buffer_from_buffer_ext: Illegal argument count")) return;
    const IBuffer* source = Buffer_Get(Arg_GetRefTyped(args, 0, REFKIND_BUFFER, true));
    if (source == nullptr) {
        RuntimeError_Report("vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists");
        return;
    }
    const CVertexFormat* format = VertexFormat_Find(FormatArg(args, 1));
    if (format == nullptr || format->stride <= 0) {
        RuntimeError_Report("vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist");
        return;
    }
    const int32_t offset = Arg_GetInt32(args, 2), count = Arg_GetInt32(args, 3);
    // A negative size becomes 0, because std::clamp below needs its upper bound to be no less than
    // its lower one.
    const int32_t size = std::max(source->m_Size, 0);
    // Held in 64 bits so that vertices times stride is worked out without wrapping at 32 bits.
    const auto stride = static_cast<uint64_t>(format->stride);
    uint64_t bytes;
    uint32_t vertices;
    // Offset 0 with a negative count means the whole used part: 100 used bytes at a stride of 12
    // give 100 bytes and 8 vertices. A negative count with another offset falls to the other
    // branch and gives an empty buffer.
    if (offset == 0 && count < 0) {
        bytes = static_cast<uint32_t>(std::clamp(source->m_UsedSize, 0, size));
        vertices = static_cast<uint32_t>(bytes / stride);
    } else {
        // A negative count or an offset outside the buffer copies nothing.
        vertices = count > 0 && offset >= 0 && offset < size ? static_cast<uint32_t>(count) : 0;
        bytes = vertices * stride;
    }
    // Must come before the cast to 32 bits. A count of 400000000 at a stride of 12 needs
    // 4800000000 bytes, which the cast would cut to 505032704 while the copy loop still ran to the
    // full figure.
    if (bytes > 0x7FFFFFFFu) {
        RuntimeError_Report("vertex_create_buffer_from_buffer_ext: could not create vertex buffer");
        return;
    }
    const bool wraps = source->m_Type == BUFFER_WRAP;
    const int32_t id = CreateFilled(
        format, static_cast<uint32_t>(bytes), vertices, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer",
        [&](uint8_t* to) {
            // Past the end a wrap buffer reads on from its start; any other stops there.
            uint64_t done = 0, at = static_cast<uint64_t>(std::max(offset, 0));
            // The size test keeps an empty wrap source from looping forever on copies of 0 bytes.
            // The byte count worked out above is also 0 in that case.
            while (done < bytes && size > 0) {
                // Take a source of 100 bytes, offset 90 and 36 bytes wanted. The first pass copies
                // 10 bytes; a wrap source then goes back to 0 and gives the other 26, while any
                // other type ends after the 10.
                if (at >= static_cast<uint64_t>(size)) {
                    if (!wraps) break;
                    at = 0;
                }
                // Takes the smaller of what is still wanted and what is left before the end of the
                // source, so neither side is overrun.
                const uint64_t take = std::min(bytes - done, static_cast<uint64_t>(size) - at);
                std::memcpy(to + done, source->m_pData + at, take);
                done += take, at += take;
            }
        });
    if (id >= 0) ReturnBuffer(result, id);
}

// Whether a byte position of a vertex falls on one of its elements' 4-byte
// components (every element is made of them, laid end to end).
bool OnElement(uint64_t position, int32_t stride) { return (position % static_cast<uint64_t>(stride)) % 4 == 0; }

// Copies bytes over part of an existing vertex buffer. Offsets and size are in bytes, and the last
// two arguments, source offset and size, are optional. Every check comes before the copy, so a
// reported error leaves the destination unchanged.
void F_UpdateFromBuffer(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    constexpr const char* kName = "vertex_update_buffer_from_buffer";
    if (!Arg_CheckCount(argc, 3, 5, "vertex_update_buffer_from_buffer: Illegal argument count")) return;
    CVertexBuffer* buffer = VertexBuffer_Get(VertexBufferArg(args, 0));
    if (buffer == nullptr) {
        RuntimeError_Report("%s: Vertex Buffer index is out of range", kName);
        return;
    }
    const int32_t destination = Arg_GetInt32(args, 1);
    if (destination < 0) {
        RuntimeError_Report("%s: destination offset must be a positive number", kName);
        return;
    }
    const IBuffer* source = Buffer_Get(Arg_GetRefTyped(args, 2, REFKIND_BUFFER, true));
    if (source == nullptr) {
        RuntimeError_Report("%s: specified buffer doesn't exists", kName);
        return;
    }
    const int32_t sourceOffset = argc >= 4 ? Arg_GetInt32(args, 3) : 0;
    if (sourceOffset < 0) {
        RuntimeError_Report("%s: source offset must be a positive number", kName);
        return;
    }
    if (buffer->frozen) {
        RuntimeError_Report("%s: cannot update a frozen vertex buffer", kName);
        return;
    }
    // The buffer must already have a format, since the alignment tests need its stride.
    // F_UpdateFromVertex is looser and lets a destination without one use the source's.
    const CVertexFormat* format = VertexFormat_Find(buffer->format);
    if (format == nullptr || format->stride <= 0) {
        RuntimeError_Report("%s: unknown vertex buffer format", kName);
        return;
    }
    // Signed 64 bits let the subtraction below go negative when the source offset lies past the
    // used bytes, instead of wrapping to a huge length.
    const int64_t used = std::clamp(source->m_UsedSize, 0, std::max(source->m_Size, 0));
    // A missing size and a negative one mean the same: everything used from the source offset on.
    int64_t size = argc >= 5 ? Arg_GetInt32(args, 4) : -1;
    if (size < 0) size = used;
    // With 100 used bytes, a source offset of 40 and a size of 80, only 60 bytes remain and 60 are
    // copied.
    const int64_t length = std::min(used - sourceOffset, size);
    // An empty copy ends quietly, ahead of the alignment tests, so a misaligned destination is not
    // reported when there is nothing to write.
    if (length <= 0) return;
    // At a stride of 20, offset 24 is 4 bytes into the second vertex and passes; offset 22 is 2
    // bytes in and is refused.
    if (!OnElement(static_cast<uint64_t>(destination), format->stride)) {
        RuntimeError_Report("%s: destination offset must be aligned to a vertex element", kName);
        return;
    }
    // Tests where the copy ends, not its length alone. At a stride of 20, offset 8 with 10 bytes
    // ends at 18, which is not a multiple of 4, and is refused.
    if (!OnElement(static_cast<uint64_t>(destination) + static_cast<uint64_t>(length), format->stride)) {
        RuntimeError_Report("%s: destination size must be aligned to a vertex element", kName);
        return;
    }
    // The read stays inside the source, because the source offset plus the length is at most the
    // used size.
    VertexBuffer_CopyIn(buffer, format, static_cast<uint64_t>(destination), source->m_pData + sourceOffset,
                        static_cast<uint64_t>(length));
}

// The counterpart of F_UpdateFromBuffer between two vertex buffers. Its positions and count are in
// whole vertices, so it needs no alignment test, but both buffers must share a format.
void F_UpdateFromVertex(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    constexpr const char* kName = "vertex_update_buffer_from_vertex";
    if (!Arg_CheckCount(argc, 3, 5, "vertex_update_buffer_from_vertex: Illegal argument count")) return;
    const int32_t destinationId = VertexBufferArg(args, 0);
    CVertexBuffer* destination = VertexBuffer_Get(destinationId);
    if (destination == nullptr) {
        RuntimeError_Report("%s: destination vertex buffer index is out of range", kName);
        return;
    }
    const int32_t destinationVertex = Arg_GetInt32(args, 1);
    if (destinationVertex < 0) {
        RuntimeError_Report("%s: destination vertex cannot be negative", kName);
        return;
    }
    const int32_t sourceId = VertexBufferArg(args, 2);
    const CVertexBuffer* source = VertexBuffer_Get(sourceId);
    if (source == nullptr) {
        RuntimeError_Report("%s: source vertex buffer index is out of range", kName);
        return;
    }
    // With one buffer on both sides, the bytes being read and those being written could overlap.
    if (sourceId == destinationId) {
        RuntimeError_Report("%s: source and destination cannot be the same vertex buffer", kName);
        return;
    }
    if (destination->frozen) {
        RuntimeError_Report("%s: destination vertex buffer cannot be frozen", kName);
        return;
    }
    if (source->frozen) {
        RuntimeError_Report("%s: source vertex buffer cannot be frozen", kName);
        return;
    }
    const CVertexFormat* format = VertexFormat_Find(source->format);
    if (format == nullptr || format->stride <= 0) {
        RuntimeError_Report("%s: unknown source vertex buffer format", kName);
        return;
    }
    // A format of -1 means the destination has none yet, so the source's stands in and the
    // comparison passes. Otherwise the two formats are compared by VertexFormat_Equal and not by
    // id. A destination format that is no longer found gives null and is refused.
    const CVertexFormat* own = destination->format == -1 ? format : VertexFormat_Find(destination->format);
    if (own == nullptr || !VertexFormat_Equal(own, format)) {
        RuntimeError_Report("%s: source and destination vertex buffers must use the same vertex format", kName);
        return;
    }
    const int32_t sourceVertex = argc >= 4 ? Arg_GetInt32(args, 3) : 0;
    if (sourceVertex < 0) {
        RuntimeError_Report("%s: source vertex cannot be negative", kName);
        return;
    }
    const int64_t stride = format->stride;
    const int64_t count = argc >= 5 ? Arg_GetInt32(args, 4) : -1;
    // Bytes from the first source vertex to the last. The count is widened to a signed type first,
    // so a start past the end gives a negative length and not a huge one.
    int64_t length = stride * (static_cast<int64_t>(source->vertexCount) - sourceVertex);
    // A negative count stands for all vertices and is then cut by the line above. With a stride of
    // 20, 10 vertices, start 4 and count 3, the length goes from 120 to 60.
    length = std::min(length, (count < 0 ? static_cast<int64_t>(source->vertexCount) : count) * stride);
    // Never past the bytes the source holds.
    length = std::min(length, static_cast<int64_t>(source->capacity) - sourceVertex * stride);
    // A count of 0, a start at or past the end, or a source without data ends quietly with nothing
    // copied.
    if (length <= 0 || source->data == nullptr) return;
    VertexBuffer_CopyIn(destination, own, static_cast<uint64_t>(destinationVertex) * static_cast<uint64_t>(stride),
                        source->data + sourceVertex * stride, static_cast<uint64_t>(length));
}

}  // namespace

// The texture argument of a submit: -1 is the white texture; a number that
// names no resident texture is an error.
bool VertexBuffer_TextureArg(RValue* args, int index, const char* name, GraphicsTexture** texture) {
    // Read in 64 bits because the argument may be a pointer as well as a number.
    const int64_t handle = Arg_GetPtrOrInt(args, index);
    *texture = nullptr;
    if (handle == -1) return true;
    bool none;
    const TexturePage* entry = TextureHandle_Resolve(handle, &none);
    // Returning false tells the caller that the error is already reported and nothing may be
    // submitted. The output is null by then.
    if (entry == nullptr) {
        RuntimeError_Report("%s: trying to use a texture that does not exist", name);
        return false;
    }
    *texture = entry->texture;
    return true;
}

// Shared with the validating writers, which is why it stands outside the unnamed namespace. It
// gives an id only; whether the buffer is there and may be written is for the caller to check.
int32_t VertexBufferArg(RValue* args, int index) {
    return Arg_GetRefValidated(args, index, REFKIND_VERTEX_BUFFER, nullptr, false, true);
}

namespace {

// The writer names start out with the validating routines, and VertexBuffer_RegisterWriters swaps
// them by name. The number is the argument count, buffer included: vertex_position has 3 for the
// buffer, x and y. The two update functions have -1 because they take 3 to 5 arguments and check
// the count themselves.
constexpr BuiltinTableEntry kVertexBufferBuiltins[] = {
    {"vertex_create_buffer", F_CreateBuffer, 0},
    {"vertex_create_buffer_ext", F_CreateBufferExt, 1},
    {"vertex_delete_buffer", F_DeleteBuffer, 1},
    {"vertex_begin", F_Begin, 2},
    {"vertex_end", F_End, 1},
    {"vertex_position", VertexWriter_Position, 3},
    {"vertex_position_3d", VertexWriter_Position3d, 4},
    {"vertex_colour", VertexWriter_Colour, 3},
    {"vertex_color", VertexWriter_Colour, 3},
    {"vertex_argb", VertexWriter_Argb, 2},
    {"vertex_texcoord", VertexWriter_Texcoord, 3},
    {"vertex_normal", VertexWriter_Normal, 4},
    {"vertex_float1", VertexWriter_Float1, 2},
    {"vertex_float2", VertexWriter_Float2, 3},
    {"vertex_float3", VertexWriter_Float3, 4},
    {"vertex_float4", VertexWriter_Float4, 5},
    {"vertex_ubyte4", VertexWriter_Ubyte4, 5},
    {"vertex_submit", VertexWriter_Submit, 3},
    {"vertex_submit_ext", VertexWriter_SubmitExt, 5},
    {"vertex_freeze", VertexWriter_Freeze, 1},
    {"vertex_get_number", F_GetNumber, 1},
    {"vertex_get_buffer_size", F_GetBufferSize, 1},
    {"vertex_create_buffer_from_buffer", F_CreateFromBuffer, 2},
    {"vertex_create_buffer_from_buffer_ext", F_CreateFromBufferExt, 4},
    {"vertex_update_buffer_from_buffer", F_UpdateFromBuffer, -1},
    {"vertex_update_buffer_from_vertex", F_UpdateFromVertex, -1},
};

}  // namespace

// Has to run before VertexBuffer_RegisterWriters, which replaces routines under names entered
// here.
void VertexBuffer_RegisterFunctions() { Builtin_RegisterTable(kVertexBufferBuiltins); }
