// Stand-ins until the debugger, vertex-buffer and surface tables
// exist: none of their handles name anything. Delete each line here as its
// service becomes real.
#include "Files/Function/CoreLibrary.h"

int32_t g_VertexBufferCount = 0;
int32_t g_NextSurfaceId = 0;
