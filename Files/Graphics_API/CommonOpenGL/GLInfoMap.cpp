// The driver's own description of itself as a ds_map.
#include <cstdio>

#include "Files/Graphics/GLInfo.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "Files/Support/Support_DSTables.h"

namespace {

constexpr int kTextBytes = 2048;

// A missing GetString entry or a null answer gives an empty string. Longer text is cut to 2047
// characters, which leaves room for the terminator.
void CopyGLText(GLenum name, char (&out)[kTextBytes]) {
    const GLubyte* text = g_GL.GetString != nullptr ? g_GL.GetString(name) : nullptr;
    std::snprintf(out, sizeof out, "%s", text != nullptr ? reinterpret_cast<const char*>(text) : "");
}

}  // namespace

int32_t OS_GetGLInfoMap() {
    DsLockScope lock;
    char vendor[kTextBytes], renderer[kTextBytes], version[kTextBytes];
    CopyGLText(GL_VENDOR, vendor);
    CopyGLText(GL_RENDERER, renderer);
    CopyGLText(GL_VERSION, version);
    // The 3 counts groups of key, number and text; these entries are texts, so their number is
    // 0.0.
    return DS_CreateMapWithPairs(3, "gl_vendor_string", 0.0, vendor, "gl_renderer_string", 0.0, renderer,
                                 "gl_version_string", 0.0, version);
}
