#pragma once
// Vertex buffers scripts fill element by element: a table of buffers (an
// id is its slot), each a growing block of vertices in one vertex format.
// A buffer is empty after creation, building between begin and end,
// finished after end, and frozen once its vertices live in a GL buffer of
// their own. A frozen buffer keeps its bytes so that its GL buffer can be
// made again after graphics restart.
#include <cstdint>

struct CVertexFormat;
struct GraphicsTexture;
struct VertexBufferGL;

struct CVertexBuffer {
    uint8_t* data = nullptr;
    uint32_t capacity = 0;          // bytes of data
    uint32_t writeOffset = 0;       // bytes written so far (next vertex or element)
    uint32_t elementCounter = 0;    // elements of the current vertex (fast writers)
    uint32_t elementsPerVertex = 0;
    uint32_t writtenMask = 0;       // element bits of the current vertex (validating writers)
    uint32_t vertexCount = 0;
    bool frozen = false;
    int32_t buildingFormat = -1;    // between begin and end, else -1
    int32_t format = -1;            // of the finished contents, -1 before the first end
    uint32_t buildingStride = 0;    // the building format's stride
    VertexBufferGL* gl = nullptr;   // while frozen
};

constexpr uint32_t VERTEX_BUFFER_DEFAULT_SIZE = 32768;
constexpr uint32_t VERTEX_BUFFER_MIN_SIZE = 256;

// A new buffer of that capacity (bytes, cleared); -1 when no memory.
int32_t VertexBuffer_Create(uint32_t capacity);
// Null for an id outside the table or an empty slot.
CVertexBuffer* VertexBuffer_Get(int32_t id);
bool VertexBuffer_Delete(int32_t id);
// Every buffer goes (a game restart).
void VertexBuffer_DeleteAll();
// At graphics shutdown: each frozen buffer's GL buffer is dropped; the next
// submit makes it again from the bytes the buffer kept.
void VertexBuffer_ReleaseAllGL();

// Restarts the buffer on a format (the capacity and old bytes stay).
void VertexBuffer_Begin(CVertexBuffer* buffer, const CVertexFormat* format);
void VertexBuffer_End(CVertexBuffer* buffer);
// Room for one more vertex when a new one starts; false when no memory.
bool VertexBuffer_ReserveVertex(CVertexBuffer* buffer);
// Grows to hold at least `bytes`; false when no memory.
bool VertexBuffer_Grow(CVertexBuffer* buffer, uint64_t bytes);

// The validating writers' element search. Locate finds the first unwritten
// element of that usage and type (warning on the console, with the writer's
// name, for each earlier element still unwritten); LocateByType the first
// unwritten one of the type. Null after reporting the writer's error.
uint8_t* VertexBuffer_LocateElement(CVertexBuffer* buffer, int32_t usage, int32_t type, const char* name);
uint8_t* VertexBuffer_LocateElementByType(CVertexBuffer* buffer, int32_t type);

// The fast writers' slot: `size` bytes at the write position of a buffer
// that is building and not frozen, grown when needed; null otherwise (the
// call is then ignored). VertexBuffer_FastWritten moves past the element.
uint8_t* VertexBuffer_FastSlot(int32_t id, uint32_t size, CVertexBuffer** buffer);
inline void VertexBuffer_FastWritten(CVertexBuffer* buffer, uint32_t size) {
    buffer->writeOffset += size;
    if (++buffer->elementCounter >= buffer->elementsPerVertex) {
        buffer->elementCounter = 0;
        ++buffer->vertexCount;
    }
}

// Copies `length` bytes to byte `offset` of a buffer that is not frozen,
// growing its block to exactly the end when it is smaller, and leaves it
// finished in `format` with its bytes and vertices covering the copy. False
// (nothing changed) when the end cannot be held.
bool VertexBuffer_CopyIn(CVertexBuffer* buffer, const CVertexFormat* format, uint64_t offset, const uint8_t* bytes,
                         uint64_t length);

// 0 when frozen, -1 when the GL buffer could not be made.
int VertexBuffer_Freeze(CVertexBuffer* buffer);
// Draws `count` vertices (-1: all) from `first` on as primitive type 1..6:
// frozen buffers from their GL buffer, others through the batch in pieces
// the batch takes. Strips and fans too large for one piece are refused on
// the console. texture: null for the white texture.
void VertexBuffer_Submit(int32_t id, int primitive, GraphicsTexture* texture, int32_t first, int32_t count);
