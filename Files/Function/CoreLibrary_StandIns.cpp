// Stand-ins until the debugger, particle, vertex-buffer and surface tables
// exist: none of their handles name anything. Delete each line here as its
// service becomes real.
#include "Files/Function/CoreLibrary.h"

int32_t g_DebugRefCount = 0;
int32_t g_VertexBufferCount = 0;
int32_t g_NextSurfaceId = 0;
int32_t ParticleSystem_Count() { return 0; }
int32_t ParticleType_Count() { return 0; }
