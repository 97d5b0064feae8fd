// Whether a handle names something that exists (handle_parse and the JSON
// reader).
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RefKind.h"
#include "Files/Debug/DbgRef.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Object/Object_Class.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_DSTables.h"

namespace {
// ds_exists with the handle and the table's type number.
bool DsExists(uint32_t refKind, int32_t index) {
    // The lock is held until the function returns, so the lookup and its null test see one state
    // of the table.
    DsLockScope lock;
    switch (refKind) {
    case REFKIND_DS_LIST: return g_DsLists.Get(index) != nullptr;
    case REFKIND_DS_MAP: return g_DsMaps.Get(index) != nullptr;
    case REFKIND_DS_GRID: return g_DsGrids.Get(index) != nullptr;
    case REFKIND_DS_QUEUE: return g_DsQueues.Get(index) != nullptr;
    case REFKIND_DS_STACK: return g_DsStacks.Get(index) != nullptr;
    case REFKIND_DS_PRIORITY: return g_DsPriorities.Get(index) != nullptr;
    default: return false;
    }
}

// The end is exclusive: with end 3, indices 0 to 2 pass, while -1 and 3 fail.
bool Below(int32_t index, int32_t end) { return index >= 0 && index < end; }
}  // namespace

// The top byte of the kind picks the family. For 0x01 the low 24 bits are the asset type, so
// 0x01000005 asks for a name under type 5.
bool Ref_IsValid(uint32_t refKind, int32_t index) {
    if ((refKind >> 24) == 0x01) return Asset_GetName(index, refKind & 0xFFFFFFu) != nullptr;
    if ((refKind >> 24) == 0x02) return DsExists(refKind, index);
    switch (refKind) {
    // This bound is itself an id, so it is included, unlike the counts given to Below.
    case REFKIND_INSTANCE: return index >= 0 && index <= Room_GetLastInstanceId();
    case REFKIND_DBGREF: return Below(index, DbgRef_Count());
    case REFKIND_PARTICLE_SYSTEM_INSTANCE: return Below(index, ParticleSystem_Count());
    case REFKIND_PARTICLE_TYPE: return Below(index, ParticleType_Count());
    // The bound is the slot count written through the second argument, so what a slot below it
    // holds is not looked at.
    case REFKIND_BUFFER: {
        int32_t slots = 0;
        Buffer_CountLive(nullptr, &slots);
        return Below(index, slots);
    }
    case REFKIND_VERTEX_BUFFER: return Below(index, g_VertexBufferCount);
    case REFKIND_VERTEX_FORMAT: return Below(index, VertexFormat_Count());
    case REFKIND_SURFACE: return Below(index, g_NextSurfaceId);
    case REFKIND_TIME_SOURCE: return TimeSource_Exists(index);
    // A kind without a test of its own counts as valid, whereas DsExists answers false for a kind
    // it does not list.
    default: return true;
    }
}
