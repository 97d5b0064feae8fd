#pragma once
// Vertex formats: ordered element lists (type and usage each) that describe
// one vertex of a user vertex buffer. Their ids carry bit 0x1000000, which is
// how the batch tells them from its fixed layouts; ids are never reused.
#include <cstdint>

constexpr int32_t VERTEX_FORMAT_ID_BIT = 0x1000000;

struct VertexFormatElement {
    int32_t offset;
    int32_t type;
    int32_t usage;
    int32_t bit;
};

struct VertexFormatGLAttribute {
    uint32_t glType;
    int32_t components;
    bool normalised;
    int32_t usageIndex;
};

struct CVertexFormat {
    int32_t id = 0;
    int32_t elementCount = 0;
    VertexFormatElement* elements = nullptr;
    VertexFormatGLAttribute* attributes = nullptr;
    int32_t bitMask = 0;
    int32_t stride = 0;
    int32_t usageMask = 0;
};

CVertexFormat* VertexFormat_Find(int32_t id);
bool VertexFormat_Equal(const CVertexFormat* a, const CVertexFormat* b);
void VertexFormat_SwapByteOrder(const CVertexFormat* format, uint8_t* buffer, int32_t count, int32_t offset,
                                int32_t size, bool wrap);
int32_t VertexFormat_TypeSize(int32_t type);
int32_t VertexFormat_TypeUnits(int32_t type);
// Gives the format a fresh id and puts it in the table.
CVertexFormat* VertexFormat_Register(CVertexFormat* format);
void VertexFormat_Delete(CVertexFormat* format);
void VertexFormat_FreeAll();
// VertexFormat_FreeAll plus a cleared builder.
void VertexFormat_Reset();
// Appends an element with the builder's next element bit and doubles that bit.
void VertexFormat_AddElement(CVertexFormat* format, int32_t type, int32_t usage);
int32_t VertexFormat_Count();

// The builder of the vertex_format_* built-ins: the format under
// construction (null: none) and the bit of the next element (0 once 32
// elements are in).
extern CVertexFormat* VertexFormat_Building;
extern int32_t VertexFormat_NextBit;

namespace Graphics {
void BuildFormatAttributes(CVertexFormat* format);
void FreeFormatAttributes(CVertexFormat* format);
}  // namespace Graphics
