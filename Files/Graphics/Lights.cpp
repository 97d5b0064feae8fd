// The script-visible light table, all lights black and off at start.
#include "Files/Graphics/Lights.h"

#include <cmath>

#include "Files/Graphics/GraphicsShaders.h"
#include "Files/Graphics/RenderStateManager.h"

ScriptLight g_ScriptLights[SCRIPT_LIGHT_COUNT];
uint32_t g_ScriptAmbientColour = 0;
bool g_ScriptLightingEnabled = false;

namespace {

// About 1/255, so a byte of 255 becomes 1.0.
constexpr float kByteToUnit = 0.003921569f;

// Bits 24 to 31 of the word are ignored: the copy's fourth component becomes 1 whatever alpha the
// caller passes.
void SetColour(ScriptLight& light, uint32_t colour) {
    light.colour[0] = static_cast<float>(colour & 0xFF) * kByteToUnit;
    light.colour[1] = static_cast<float>((colour >> 8) & 0xFF) * kByteToUnit;
    light.colour[2] = static_cast<float>((colour >> 16) & 0xFF) * kByteToUnit;
    light.colour[3] = 1.0f;
}

}  // namespace

void Light_SetAmbient(uint32_t colour) {
    g_ScriptAmbientColour = colour;
    Graphics::SetAmbientLight(colour);
}

void Light_DefineDirection(int index, float dx, float dy, float dz, uint32_t colour) {
    ScriptLight& light = g_ScriptLights[index];
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float x = dx / length, y = dy / length, z = dz / length;
    // Only the script copy is negated; the back end gets the unit direction as it points. For (0,
    // 0, 2) the copy holds z = -1 and the back end receives z = 1.
    light.direction[0] = -x, light.direction[1] = -y, light.direction[2] = -z, light.direction[3] = 1.0f;
    // A slot may have held a point light before, so its old position and range are cleared.
    light.posRange[0] = light.posRange[1] = light.posRange[2] = light.posRange[3] = 0.0f;
    SetColour(light, colour);
    light.type = 0;
    Graphics::DefineDirectionalLight(index, colour | 0xFF000000u, x, y, z);
}

void Light_DefinePoint(int index, float x, float y, float z, float range, uint32_t colour) {
    ScriptLight& light = g_ScriptLights[index];
    light.direction[0] = light.direction[1] = light.direction[2] = light.direction[3] = 0.0f;
    light.posRange[0] = x, light.posRange[1] = y, light.posRange[2] = z, light.posRange[3] = range;
    SetColour(light, colour);
    light.type = 1;
    Graphics::DefinePointLight(index, colour | 0xFF000000u, x, y, z, range);
}

void Light_Enable(int index, bool on) {
    g_ScriptLights[index].enabled = on ? 1.0f : 0.0f;
    Graphics::EnableLight(index, on);
}

void Light_SetLighting(bool on) {
    g_ScriptLightingEnabled = on;
    GR_SetLighting(on);
}

// A light that was never defined gives 0, alpha included, because SetColour is what sets the
// fourth component to 1. A component of 0.5 gives 127.5, truncated to 127.
uint32_t Light_ColourWord(const ScriptLight& light) {
    uint32_t word = 0;
    for (int c = 0; c < 4; ++c)
        word |= (static_cast<uint32_t>(static_cast<int64_t>(light.colour[c] * 255.0f)) & 0xFFu) << (8 * c);
    return word;
}
