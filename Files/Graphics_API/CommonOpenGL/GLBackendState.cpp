/*
 * Gives the OpenGL back end's one shared state record its storage.
 */
#include "Files/Graphics_API/CommonOpenGL/GLBackendState.h"

namespace Graphics {

// constinit makes the defaults stand before any static constructor runs.
constinit GLBackendState g_GLState;

}  // namespace Graphics
