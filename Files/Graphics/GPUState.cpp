/*
 * Translates between what scripts pass for render and sampler states and the 32-bit words held by
 * g_RenderStateManager. The setters turn modes, factors, equations, fog values and switches into
 * SetRenderState or SetSamplerState calls, and the getter reads the same manager back, so no copy
 * of the state is kept here. Two key tables tie ds_map key names to state ids; GPU_CreateStateMap
 * and GPU_ApplyStateMap both walk them, which is why a map made by the one can be applied by the
 * other. States that are floats travel as their bit pattern and go through GPU_FloatBits and
 * GPU_BitsFloat.
 */
#include "Files/Graphics/GPUState.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Code/RValue.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/SharedString.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"

namespace {

// One map key and the state behind it. isFloat says that the 32-bit word is a float's bit pattern,
// so it must be reinterpreted and not converted as a number.
struct StateKey {
    const char* name;
    int id;
    bool isFloat;
};

// The map's keys: render states, then the sampler states that carry the stage number.
constexpr StateKey kRenderKeys[] = {
    {"blendenable", rs::BLENDENABLE, false},       {"ztestenable", rs::ZTESTENABLE, false},
    {"zfunc", rs::ZFUNC, false},                   {"zwriteenable", rs::ZWRITEENABLE, false},
    {"fogenable", rs::FOGENABLE, false},           {"fogcolor", rs::FOGCOLOR, false},
    {"fogstart", rs::FOGSTART, true},              {"fogend", rs::FOGEND, true},
    {"cullmode", rs::CULLMODE, false},             {"srcblend", rs::SRCBLEND, false},
    {"destblend", rs::DESTBLEND, false},           {"srcblendalpha", rs::SRCBLENDALPHA, false},
    {"destblendalpha", rs::DESTBLENDALPHA, false}, {"sepalphaenable", rs::SEPALPHAENABLE, false},
    {"colorwriteenable", rs::COLORWRITEENABLE, false}, {"alphatestenable", rs::ALPHATESTENABLE, false},
    {"alphatestref", rs::ALPHATESTREF, false},     {"alphatestfunc", rs::ALPHATESTFUNC, false},
    {"stencilenable", rs::STENCILENABLE, false},   {"stencilfunc", rs::STENCILFUNC, false},
    {"stencilref", rs::STENCILREF, false},         {"stencilreadmask", rs::STENCILREADMASK, false},
    {"stencilwritemask", rs::STENCILWRITEMASK, false}, {"stencilfail", rs::STENCILFAIL, false},
    {"stencilzfail", rs::STENCILZFAIL, false},     {"stencilpass", rs::STENCILPASS, false},
};
// GPU_ApplyStateMap matches these names as prefixes and stops at the first hit, so no name may
// begin with another name of this table.
constexpr StateKey kSamplerKeys[] = {
    {"magfilter", rs::MAGFILTER, false}, {"minfilter", rs::MINFILTER, false}, {"mipfilter", rs::MIPFILTER, false},
    {"addressu", rs::ADDRESSU, false},   {"addressv", rs::ADDRESSV, false},   {"mipmip", rs::MIPMIP, true},
    {"maxmip", rs::MAXMIP, true},        {"mipbias", rs::MIPBIAS, true},      {"maxaniso", rs::MAXANISO, false},
    {"mipenable", rs::MIPENABLE, false},
};

// The two tables undo each other and must change together: script 2 gives code 4, and entry 4 of
// the second table gives 2 again.
constexpr uint32_t kEquationFromScript[6] = {0, 0, 4, 1, 3, 2};  // index = script value; 0 unused
constexpr int32_t kEquationToScript[5] = {1, 3, 5, 4, 2};         // index = manager code

// A double holds every 32-bit integer exactly, so a mask of 0xFFFFFFFF reaches the map as
// 4294967295 without loss.
double KeyValue(const StateKey& key, uint32_t bits) {
    return key.isFloat ? static_cast<double>(GPU_BitsFloat(bits)) : static_cast<double>(bits);
}

uint32_t ValueBits(const StateKey& key, const RValue* value) {
    const double number = RValue_ToReal(value);
    if (key.isFloat) return GPU_FloatBits(static_cast<float>(number));
    // Going through int64_t keeps the low 32 bits of a negative number: -1 becomes 0xFFFFFFFF. A
    // direct cast of a negative double to an unsigned type is undefined.
    return static_cast<uint32_t>(static_cast<int64_t>(number));
}

}  // namespace

uint32_t GPU_FloatBits(float value) {
    // Copying the bytes is the defined way to reinterpret them: 1.0f becomes 0x3F800000, whereas a
    // cast would give 1.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float GPU_BitsFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Factors are the manager's own codes and are stored untranslated. The blend equations keep
// whatever was set before.
void GPU_SetBlendFactors(uint32_t src, uint32_t dest, uint32_t srcAlpha, uint32_t destAlpha, bool separateAlpha) {
    RenderStateManager& m = g_RenderStateManager;
    m.SetRenderState(rs::SRCBLEND, src);
    m.SetRenderState(rs::DESTBLEND, dest);
    m.SetRenderState(rs::SRCBLENDALPHA, srcAlpha);
    m.SetRenderState(rs::DESTBLENDALPHA, destAlpha);
    m.SetRenderState(rs::SEPALPHAENABLE, separateAlpha ? 1 : 0);
}

void GPU_SetBlendMode(int mode) {
    // These are the values of mode 0, and each case changes just what differs. Mode 5, for
    // example, keeps src 5 and sets dest 2 with op 2.
    uint32_t src = 5, dest = 6, op = 0;
    switch (mode) {
        case 1: dest = 2; break;
        case 2: dest = 4; break;
        case 3: src = 1, dest = 4; break;
        case 4: src = 2, dest = 2, op = 3; break;
        case 5: dest = 2, op = 2; break;
        default: break;
    }
    RenderStateManager& m = g_RenderStateManager;
    m.SetRenderState(rs::SRCBLEND, src);
    m.SetRenderState(rs::DESTBLEND, dest);
    m.SetRenderState(rs::BLENDOP, op);
    m.SetRenderState(rs::SRCBLENDALPHA, src);
    m.SetRenderState(rs::DESTBLENDALPHA, dest);
    m.SetRenderState(rs::BLENDOPALPHA, op);
    m.SetRenderState(rs::SEPALPHAENABLE, 0);
}

int GPU_GetBlendMode() {
    const RenderStateManager& m = g_RenderStateManager;
    const uint32_t src = m.GetRenderState(rs::SRCBLEND), dest = m.GetRenderState(rs::DESTBLEND);
    // The alpha factors are compared even while separate alpha is off. GPU_SetBlendMode writes
    // both pairs alike, so its modes pass this test.
    if (src != m.GetRenderState(rs::SRCBLENDALPHA) || dest != m.GetRenderState(rs::DESTBLENDALPHA)) return -1;
    if (src == 1) return dest == 4 ? 3 : -1;
    // Mode 4 sets src 2 and so reads back as -1; mode 5 shares its factors with mode 1 and reads
    // back as 1.
    if (src != 5) return -1;
    switch (dest) {
        case 2: return 1;
        case 4: return 2;
        case 6: return 0;
        default: return -1;
    }
}

uint32_t GPU_BlendEquationFromScript(int32_t value) { return value >= 1 && value <= 5 ? kEquationFromScript[value] : 0; }

int32_t GPU_BlendEquationToScript(uint32_t code) { return code < 5 ? kEquationToScript[code] : 1; }

void GPU_SetBlendEquations(int32_t colour, int32_t alpha, bool separateAlpha) {
    RenderStateManager& m = g_RenderStateManager;
    m.SetRenderState(rs::BLENDOP, GPU_BlendEquationFromScript(colour));
    m.SetRenderState(rs::BLENDOPALPHA, GPU_BlendEquationFromScript(alpha));
    m.SetRenderState(rs::SEPALPHAENABLE, separateAlpha ? 1 : 0);
}

void GPU_SetFog(int32_t enable, uint32_t colour, float start, float end) {
    RenderStateManager& m = g_RenderStateManager;
    m.SetRenderState(rs::FOGENABLE, static_cast<uint32_t>(enable));
    // Switching fog off leaves the pending colour and distances as they were, so they are still
    // there for a later reader of the state.
    if (enable == 0) return;
    m.SetRenderState(rs::FOGCOLOR, colour | 0xFF000000u);
    m.SetRenderState(rs::FOGSTART, GPU_FloatBits(start));
    m.SetRenderState(rs::FOGEND, GPU_FloatBits(end));
}

void GPU_SetColourWrite(bool red, bool green, bool blue, bool alpha) {
    // Red and alpha alone, for example, give 1 + 8 = 9.
    const uint32_t mask = (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u);
    g_RenderStateManager.SetRenderState(rs::COLORWRITEENABLE, mask);
}

void GPU_SetSamplerState(int stage, int state, uint32_t value) {
    // Any negative stage, not just -1, falls through to the loop over all stages.
    if (stage >= 0) {
        g_RenderStateManager.SetSamplerState(stage, state, value);
        return;
    }
    for (int s = 0; s < rs::STAGE_COUNT; ++s) g_RenderStateManager.SetSamplerState(s, state, value);
}

int32_t GPU_CreateStateMap() {
    // Held until return, so the map is created, looked up and filled under one lock.
    DsLockScope lock;
    const int32_t index = DS_CreateMapWithPairs(0);
    CDS_Map* map = DS_GetMap(index);
    if (map == nullptr) return index;
    const RenderStateManager& m = g_RenderStateManager;
    for (const StateKey& key : kRenderKeys) map->AddValue(key.name, nullptr, KeyValue(key, m.GetRenderState(key.id)));
    char name[32];
    for (const StateKey& key : kSamplerKeys) {
        for (int stage = 0; stage < rs::STAGE_COUNT; ++stage) {
            // The longest names have 9 letters, which with one stage digit and the terminator take
            // 11 of the 32 bytes.
            std::snprintf(name, sizeof name, "%s%d", key.name, stage);
            map->AddValue(name, nullptr, KeyValue(key, m.GetSamplerState(stage, key.id)));
        }
    }
    return index;
}

// The map must not be null and must stay unchanged during the walk, as no lock is taken here. Keys
// are applied in the map's own order.
void GPU_ApplyStateMap(const CDS_Map* map) {
    RenderStateManager& m = g_RenderStateManager;
    for (DsMapNode* node = map->FindFirst(); node != nullptr; node = map->Next(node)) {
        if (!RValue_IsString(&node->key) || node->key.str == nullptr) continue;
        const char* text = SharedString_Text(node->key.str);
        bool matched = false;
        // Render state names must match in full, and they are tried before the looser prefix test
        // below.
        for (const StateKey& key : kRenderKeys) {
            if (std::strcmp(text, key.name) != 0) continue;
            m.SetRenderState(key.id, ValueBits(key, &node->value));
            matched = true;
            break;
        }
        if (matched) continue;
        for (const StateKey& key : kSamplerKeys) {
            const size_t length = std::strlen(key.name);
            if (std::strncmp(text, key.name, length) != 0) continue;
            // The stage is read like atoi: no digits is stage 0, a stage
            // outside 0..7 is dropped by the manager.
            const long stage = std::strtol(text + length, nullptr, 10);
            // "magfilter3" sets stage 3, while "magfilter9" changes nothing. Either way the search
            // ends here, since the name was recognised.
            if (stage >= 0 && stage < rs::STAGE_COUNT)
                m.SetSamplerState(static_cast<int>(stage), key.id, ValueBits(key, &node->value));
            break;
        }
    }
}
