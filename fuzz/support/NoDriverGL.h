#pragma once
// A GL table whose every entry does nothing and answers zero. The fuzz
// targets run a game's code without a window or a driver; the runner loads
// the real table before any code runs, so a built-in that draws, reads
// pixels or makes a texture must only find callable entries here.
#include "Files/Graphics_API/CommonOpenGL/GLFunctions.h"

namespace fuzz_detail {

template <typename F>
struct NoDriver;
template <typename R, typename... A>
struct NoDriver<R (*)(A...)> {
    static R Call(A...) { return R(); }
};

inline void InstallNoDriverGL() {
#define QX_GL_NO_DRIVER(name) g_GL.name = &NoDriver<decltype(&::gl##name)>::Call;
    QX_GL_FUNCTIONS(QX_GL_NO_DRIVER)
#undef QX_GL_NO_DRIVER
}

}  // namespace fuzz_detail
