// The registration of every built-in function, group by group, and the
// release-mode switch that re-registers the mode-dependent ones.
#include "Quoxel.h"
#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Code/JSBuiltins.h"
#include "Files/Extension/Extension.h"
#include "Files/Function/Function_Video.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Function/Function_Game.h"
#include "Files/Graphics/Graphics.h"
#include "Files/IO/IO.h"
#include "Files/Networking/Networking.h"
#include "Files/Particle/Particle.h"
#include "Files/Physics/Physics.h"
#include "Files/Room/Layer.h"
#include "Files/Run/Highscore.h"
#include "Files/Sound/Sound.h"
#include "Files/Sprite/Sprite.h"
#include "multiplayer/Rollback.h"

void InitQXNFunctions() {
    g_TraceConsole->Output("HighScore..");
    Highscore_Load();
    RegisterQXNBuiltins();
}

void RegisterQXNBuiltins() {
    g_TraceConsole->Output("Game..");
    Function_Game_Register();
    g_TraceConsole->Output("Math..");
    InitMathFunctions();
    g_TraceConsole->Output("Graphic..");
    Graphics_RegisterBuiltins();
    g_TraceConsole->Output("File..");
    InitFileFunctions();
    Json_RegisterBuiltins();
    g_TraceConsole->Output("Resource..");
    Resource_RegisterBuiltins();
    g_TraceConsole->Output("Interaction..");
    InputQuery_Builtins();
    g_TraceConsole->Output("3D..");
    Matrix_RegisterBuiltins();
    g_TraceConsole->Output("Particle..");
    Particle_RegisterBuiltins();
    g_TraceConsole->Output("Misc..");
    InitMiscFunctions();
    g_TraceConsole->Output("Time..");
    TimeSource_RegisterBuiltins();
    g_TraceConsole->Output("DS..");
    InitDataStructureFunctions();
    g_TraceConsole->Output("Sound..");
    Audio_RegisterBuiltins();
    g_TraceConsole->Output("Physics..");
    Physics_RegisterBuiltins();
    g_TraceConsole->Output("Gamepad..");
    Gamepad_RegisterBuiltins();
    g_TraceConsole->Output("Buffers..");
    InitBufferFunctions();
    VertexBuffer_RegisterFunctions();
    g_TraceConsole->Output("Networking..");
    Network_RegisterBuiltins();
    g_TraceConsole->Output("Shaders..");
    Shader_RegisterBuiltins();
    VertexFormat_RegisterBuiltins();
    g_TraceConsole->Output("Zizi..");
    OSServices_RegisterBuiltins();
    PlatformExtras_RegisterBuiltins();
    Video_RegisterBuiltins();
    // The object model's internal built-ins close this group.
    JSRuntime_RegisterBuiltins();
    Layer_RegisterFunctions();
    g_TraceConsole->Output("Multiplayer..");
    Rollback_RegisterBuiltins();
    Wallpaper_RegisterBuiltins();
    g_TraceConsole->Output("Fini\n");
}

void SetReleaseMode(uint8_t mode) {
    g_ReleaseMode = mode;
    DS_SetGridBoundsChecking(mode);
    VertexBuffer_RegisterWriters(mode);
}
