#pragma once
// The script-visible copies of the eight vertex lights, the ambient colour
// and the lighting switch (the back end keeps its own for the built-in
// programs). User shaders receive these when they become current.
#include <cstdint>

struct ScriptLight {
    float direction[4] = {0, 0, 0, 0};
    float posRange[4] = {0, 0, 0, 0};
    float colour[4] = {0, 0, 0, 0};
    float enabled = 0;  // 0 or 1
    int32_t type = 0;   // 0 directional, 1 point
};

constexpr int SCRIPT_LIGHT_COUNT = 8;
extern ScriptLight g_ScriptLights[SCRIPT_LIGHT_COUNT];
extern uint32_t g_ScriptAmbientColour;
extern bool g_ScriptLightingEnabled;
