#pragma once
// Type codes of typed handles: the high 32 bits of a KIND_REF payload.
#include <cstdint>

struct RValue;

enum RefKind : uint32_t {
    REFKIND_INSTANCE = 0x4000001,
    REFKIND_DS_LIST = 0x2000001,
    REFKIND_DS_MAP = 0x2000002,
    REFKIND_DS_GRID = 0x2000004,
    REFKIND_DS_QUEUE = 0x2000008,
    REFKIND_DS_STACK = 0x2000010,
    REFKIND_DS_PRIORITY = 0x2000020,
    REFKIND_OBJECT = 0x1000000,
    REFKIND_SPRITE = 0x1000001,
    REFKIND_SOUND = 0x1000002,
    REFKIND_ROOM = 0x1000003,
    REFKIND_PATH = 0x1000004,
    REFKIND_SCRIPT = 0x1000005,
    REFKIND_FONT = 0x1000006,
    REFKIND_TIMELINE = 0x1000007,
    REFKIND_SHADER = 0x1000008,
    REFKIND_SEQUENCE = 0x1000009,
    REFKIND_ANIMCURVE = 0x100000A,
    REFKIND_PARTICLE_SYSTEM_RESOURCE = 0x100000B,
    REFKIND_DBGREF = 0x4000002,
    REFKIND_PARTICLE_SYSTEM_INSTANCE = 0x4000004,
    REFKIND_PARTICLE_EMITTER = 0x4000008,
    REFKIND_PARTICLE_TYPE = 0x4000010,
    REFKIND_BUFFER = 0x8000001,
    REFKIND_VERTEX_BUFFER = 0x8000002,
    REFKIND_VERTEX_FORMAT = 0x8000003,
    REFKIND_SURFACE = 0x8000004,
    REFKIND_TIME_SOURCE = 0x8000005,
    REFKIND_LAYER = 0x8000006,
    REFKIND_FLEXPANEL = 0x8000007,
    REFKIND_TILEMAP = 0x100000C,
    REFKIND_TILESET = 0x100000D,
};

// Asset handles: 0x1000000 plus the AssetKind.
constexpr uint32_t REFKIND_ASSET_BASE = 0x1000000;

// Name of the first table row with that code, "unknown" if none.
const char* RefKind_GetName(uint32_t code);
// Code of the first row whose name equals the text, -1 if none.
int64_t RefKind_FromName(const char* name);
// True and a KIND_REF asset handle when an asset has that name, else false
// with the number -1 (flags untouched).
bool Asset_RefFromName(const char* name, RValue* out);
