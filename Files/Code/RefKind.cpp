/*
 * Translates between the type codes of typed handles and their names by walking one constant
 * table, and builds asset handles from asset names. An asset's index and kind come from the lookup
 * in g_ValueRoutines, so until one is installed no asset name is found.
 */
#include "Files/Code/RefKind.h"

#include <cstring>

#include "Files/Code/RValue.h"
#include "Files/Code/RValueRoutines.h"

namespace {
struct RefKindRow {
    const char* name;
    uint32_t code;
};

// Fixed order: lookups walk it from the first row.
constexpr RefKindRow REF_KINDS[] = {
    {"instance", REFKIND_INSTANCE},
    {"ds_list", REFKIND_DS_LIST},
    {"ds_map", REFKIND_DS_MAP},
    {"ds_grid", REFKIND_DS_GRID},
    {"ds_queue", REFKIND_DS_QUEUE},
    {"ds_stack", REFKIND_DS_STACK},
    {"ds_priority", REFKIND_DS_PRIORITY},
    {"object", REFKIND_OBJECT},
    {"sprite", REFKIND_SPRITE},
    {"sound", REFKIND_SOUND},
    {"room", REFKIND_ROOM},
    {"path", REFKIND_PATH},
    {"script", REFKIND_SCRIPT},
    {"font", REFKIND_FONT},
    {"timeline", REFKIND_TIMELINE},
    {"shader", REFKIND_SHADER},
    {"sequence", REFKIND_SEQUENCE},
    {"animcurve", REFKIND_ANIMCURVE},
    {"particle_system_resource", REFKIND_PARTICLE_SYSTEM_RESOURCE},
    {"dbgref", REFKIND_DBGREF},
    {"particle_system_instance", REFKIND_PARTICLE_SYSTEM_INSTANCE},
    {"particle_emitter", REFKIND_PARTICLE_EMITTER},
    {"particle_type", REFKIND_PARTICLE_TYPE},
    {"buffer", REFKIND_BUFFER},
    {"vertex_buffer", REFKIND_VERTEX_BUFFER},
    {"vertex_format", REFKIND_VERTEX_FORMAT},
    {"surface", REFKIND_SURFACE},
    {"time_source", REFKIND_TIME_SOURCE},
    {"layer", REFKIND_LAYER},
    {"flexpanel", REFKIND_FLEXPANEL},
    {"tilemap", REFKIND_TILEMAP},
    {"tileset", REFKIND_TILESET},
};
}  // namespace

// The result is a string literal, which the caller must not free.
const char* RefKind_GetName(uint32_t code) {
    for (const RefKindRow& row : REF_KINDS)
        if (row.code == code) return row.name;
    return "unknown";
}

// Returns 64 bits so that -1 stays distinct from every 32-bit code. Upper and lower case differ in
// the comparison.
int64_t RefKind_FromName(const char* name) {
    if (!name) return -1;
    for (const RefKindRow& row : REF_KINDS)
        if (std::strcmp(row.name, name) == 0) return row.code;
    return -1;
}

bool Asset_RefFromName(const char* name, RValue* out) {
    // Written first, so a failed lookup leaves a plain number. The old content is overwritten
    // without being freed, so out must not own anything.
    out->real = -1.0;
    out->kind = KIND_NUMBER;
    int assetKind = 0;
    int index = g_ValueRoutines.assetIndex(name, &assetKind);
    if (index < 0) return false;
    // The code is widened before the shift, as shifting a 32-bit value by 32 is undefined. Asset
    // kind 1 with index 5 gives 0x0100000100000005.
    out->v64 = static_cast<int64_t>((static_cast<uint64_t>(REFKIND_ASSET_BASE | static_cast<uint32_t>(assetKind)) << 32) |
                                    static_cast<uint32_t>(index));
    out->kind = KIND_REF;
    return true;
}
