// The GL description of each element of a vertex format, built when the
// format is finished and read by the batch when it sets attribute pointers.
#include "Files/Graphics/VertexFormat.h"
#include "Files/Graphics_API/CommonOpenGL/GLFunctions.h"

namespace Graphics {

void BuildFormatAttributes(CVertexFormat* format) {
    FreeFormatAttributes(format);
    if (format->elementCount <= 0) return;
    format->attributes = new VertexFormatGLAttribute[format->elementCount];
    for (int i = 0; i < format->elementCount; ++i) {
        const int32_t type = format->elements[i].type;
        VertexFormatGLAttribute& a = format->attributes[i];
        a.glType = GL_FLOAT, a.components = 4, a.normalised = false;
        if (type >= 1 && type <= 4) a.components = type;
        if (type == 5 || type == 6) a.glType = GL_UNSIGNED_BYTE, a.normalised = type == 5;
        a.usageIndex = 0;
        for (int k = 0; k < i; ++k)
            if (format->elements[k].usage == format->elements[i].usage) ++a.usageIndex;
    }
}

void FreeFormatAttributes(CVertexFormat* format) {
    delete[] format->attributes;
    format->attributes = nullptr;
}

}  // namespace Graphics
