// Stand-ins until the asset,
// instance, data-structure, buffer, graphics, particle and time-source tables
// can be asked whether an index exists: only the handle kinds that are always
// valid are. Delete each line here as its service becomes real.
#include "Files/Code/RefKind.h"
#include "Files/Function/CoreLibrary.h"

bool Ref_IsValid(uint32_t refKind, int32_t) {
    return refKind == REFKIND_PARTICLE_EMITTER || refKind == REFKIND_LAYER || refKind == REFKIND_FLEXPANEL;
}
