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

// Each keeps the script copy and hands the light to the back end. The index
// is 0..7 (callers check it); colours have red in the low byte.
void Light_SetAmbient(uint32_t colour);
// The light shines along (dx, dy, dz); its copy keeps the negated unit
// direction with w = 1. A zero direction is not guarded.
void Light_DefineDirection(int index, float dx, float dy, float dz, uint32_t colour);
void Light_DefinePoint(int index, float x, float y, float z, float range, uint32_t colour);
void Light_Enable(int index, bool on);
void Light_SetLighting(bool on);
// The light's colour copy as a colour word: each component x 255 truncated,
// red in the low byte, alpha on top.
uint32_t Light_ColourWord(const ScriptLight& light);
