// The shutdown steps of a pass, in the order the subsystems depend on.
#include "Quoxel.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Code/Builtin.h"
#include "Files/IO/IO.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugOverlayWindowPlaces.h"
#include "Files/Debug/ProfilerReport.h"
#include "Files/Base/Profiler.h"
#include "Files/Extension/Extension.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Shader.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/Instance/CInstance.h"
#include "Files/Networking/Networking.h"
#include "Files/Object/Object_Class.h"
#include "Files/Particle/Particle.h"
#include "Files/Physics/Physics.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Highscore.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sound/Sound.h"
#include "Files/Sprite/GifWriter.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Linux/LinuxWindow.h"

// The three steps share one try block, so a ZZQXNException from one of them skips those after it:
// if IO_Shutdown throws, the profiler dump is not made. Call this before Runner_Shutdown, which
// frees the profiler.
void Runner_EndIOAndDebugger() {
    try {
        DebugOverlay_SaveWindowPlacesAtExit();
        IO_Shutdown();
        Profiler_DumpAtExit();
    } catch (const ZZQXNException& exception) {
        // The exception is reported and not passed on, so the caller can still go on to
        // Runner_Shutdown. Exceptions of other types are not caught here.
        VM_ReportUnhandledException(exception);
    }
}

// One try block covers the whole list, so a ZZQXNException leaves every later step undone, the
// collector and the nursery included. Before moving or adding a step, check what the steps after
// it still use.
void Runner_Shutdown() {
    try {
        Gesture_ClearAll();
        OSServices_Shutdown();
        Network_FreeAllSockets();
        Sequence_FreeAll();
        Highscore_Save();
        Builtin_FreeTable();
        Code_Shutdown();
        Variable_Shutdown();
        MotionGrid_FreeAll();
        Room_Shutdown();
        Physics_FreeAll();
        Layer_FreePools();
        Run_FreePersistentLists();
        // Instances go while their objects still exist; Object_FreeAll follows three steps later.
        Instance_DeleteAll();
        Run_FreePendingLists();
        ObjectLists_Free();
        Object_FreeAll();
        Particle_FreeAll();
        Sprite_Free();
        File_RemoveTempDirectory();
        VertexFormat_FreeAll();
        GR_D3D_Finish();
        Graphics_ReleaseDevice();
        Background_Free();
        Texture_FreeAll();
        Script_FreeAll();
        Variable_BuiltIn_Free();
        Font_Free();
        Text_ResetFonts();
        Shader_Free();
        FileText_CloseAll();
        FreeGameData();
        Profiler::Free();
        Audio_Shutdown();
        RenderState_Shutdown();
        // Linux has no device-release hook; only the record is forgotten.
        GraphicsDeviceRecord = nullptr;
        Http_Shutdown();
        VMDebug_Shutdown();
        Gif_FreeAll();
        Buffer_FreeAll();
        VertexBuffer_DeleteAll();
        // The collector comes down near the end, so the steps above still run with it in place.
        // Data structures are freed between the release and the final collection, and the nursery
        // goes after the collector's reset.
        GC_ReleaseAll();
        DS_FreeAll();
        GC_Collect();
        GC_DisposeAndReset();
        Nursery_Free();
    } catch (const ZZQXNException& exception) {
        VM_ReportUnhandledException(exception);
    }
}
