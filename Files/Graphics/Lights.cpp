// The script-visible light table, all lights black and off at start.
#include "Files/Graphics/Lights.h"

ScriptLight g_ScriptLights[SCRIPT_LIGHT_COUNT];
uint32_t g_ScriptAmbientColour = 0;
bool g_ScriptLightingEnabled = false;
