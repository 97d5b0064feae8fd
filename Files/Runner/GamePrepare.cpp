// What follows the two passes: the graphics start-up after the prepass, the
// game preparation after the main pass, and the release at shutdown.
#include "Files/Sprite/AssetTags.h"
#include "Files/Base/Console.h"
#include "Files/Code/VM_ConstantStrings.h"
#include "Files/Extension/NativeFunctions.h"
#include "Files/Language/Language_Manager.h"
#include "Files/Option/Options.h"
#include "Files/Runner/DebugInfo.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameFileReaders.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/Shader.h"
#include "Files/IO/IO.h"
#include "Files/Instance/TimeSource.h"
#include "Files/Object/Object_Class.h"
#include "Files/Particle/Particle.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sound/Sound.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_IniFile.h"
#include "Linux/Dialog.h"
#include "Linux/LinuxWindow.h"
#include "Platform/MemoryManager.h"

bool Runner_InitGraphics() {
    g_TraceConsole->Output("GR_D3D_Init()\n");
    if (!GR_D3D_Init(GraphicsDeviceRecord, GameHeaderWindowWidth, GameHeaderWindowHeight, GameHeaderFlags)) {
        return false;
    }
    g_TraceConsole->Output("Tileset_InitTextures()\n");
    Tileset_InitTextures();
    g_TraceConsole->Output("Sprite_InitTextures()\n");
    Sprite_InitTextures();
    return true;
}

bool PrepareGame() {
    g_RunnerConsole->Output("Audio_Init()\n");
    Audio_Init();
    LinuxGamepad_Init();
    g_RunnerConsole->Output("Game_Prepare()\n");
    Game_Prepare();
    g_RunnerConsole->Output("Script_Prepare() \n");
    if (!Script_Prepare()) {
        ShowMessage("Failed to compile the scripts.");
        return false;
    }
    g_RunnerConsole->Output("TimeLine_Prepare() \n");
    if (!TimeLine_Prepare()) {
        ShowMessage("Failed to compile the actions in the time lines.");
        return false;
    }
    g_RunnerConsole->Output("Object_Prepare() \n");
    Object_Prepare();
    g_RunnerConsole->Output("Room_Prepare() \n");
    Room_Prepare();
    if (!Sequence_Prepare()) {
        ShowMessage("Failed to prepare Sequences");
        return false;
    }
    RenderState_PushState();
    g_RunnerConsole->Output("Finished PrepareGame() \n");
    return true;
}

// Everything that points into the image is forgotten with it, and the
// header values go back to their defaults for the next game.
void FreeGameData() {
    TimeSource_FreeAll();
    Path_FreeAll();
    TimeLine_FreeAll();
    Language_Free();
    Option_Text = nullptr;
    VM_ConstantStrings_Free();
    GameFile_FreeLists();
    GameFile_ResetHeader();
    Extension_ForgetGameTables();
    // Group names point into the image; a game file without groups must not
    // find the last image's groups.
    TextureGroups_Free();
    // Shader names and sources point into the image too, and so do tag names.
    Shader_Free();
    AssetTags().Clear();
    MemoryManager::Free(GameImage);
    GameImage = GameImageEnd = nullptr;
    GameImageSize = 0;
    DebugInfo_Free();
    delete OptionsIni;
    OptionsIni = nullptr;
    GameFile_ClearDamage();
}
