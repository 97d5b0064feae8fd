/*
 * Looks up each OpenGL entry point in the shared list by name through GLX, stores the pointers in
 * one global table and remembers the outcome.
 */
#include "Files/Graphics_API/CommonOpenGL/GLFunctions.h"

#include <GL/glx.h>

#include "Files/Base/Console.h"

GLFunctionTable g_GL;

namespace {

int s_loadResult = -1;  // -1 not tried yet, else 0 or 1

template <typename F>
bool LoadEntry(F& slot, const char* name) {
    slot = reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
    if (slot != nullptr) return true;
    g_RunnerConsole->Output("OpenGL: missing entry point %s\n", name);
    return false;
}

}  // namespace

bool GLFunctions_Load() {
    if (s_loadResult >= 0) return s_loadResult == 1;
    bool all = true;
// LoadEntry stands left of && so that a missing entry does not keep the later ones from being
// looked up.
#define QX_GL_LOAD(name) all = LoadEntry(g_GL.name, "gl" #name) && all;
    QX_GL_FUNCTIONS(QX_GL_LOAD)
#undef QX_GL_LOAD
    s_loadResult = all ? 1 : 0;
    return all;
}
