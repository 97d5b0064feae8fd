// The two walks over the game image: the prepass before the window exists,
// and the main pass that hands every chunk to its reader.
#include "Files/Sprite/AssetTags.h"
#include "Files/Base/Console.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Code/ErrorState.h"
#include "Files/Option/Options.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameFileContainer.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Object/Object_Class.h"
#include "Files/Particle/Particle.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"

uint8_t* GameImage = nullptr;
uint8_t* GameImageEnd = nullptr;
uint32_t GameImageSize = 0;

namespace {

void HoldImage(uint8_t* image, uint32_t size) {
    GameImage = image;
    GameImageSize = image ? size : 0;
    GameImageEnd = image ? image + size : nullptr;
}

// The container and every chunk header lie inside the file.
bool ContainerIsSound(uint8_t* image, uint32_t size) {
    if (!Container_SizeMatches(image, size)) {
        GameFile_ReportDamage("container size %u does not match the file size %u minus 8",
                              Container_DeclaredSize(image, size), size);
        return false;
    }
    return Container_ChunksFit(image, size, "game file");
}

void ResetResourceTables() {
    Sprite_Init();
    Background_Init();
    Path_Init();
    // A new game file starts with no particle types, systems or assets.
    ParticleType_FreeAll();
    ParticleAssets_Free();
    Script_Init();
    Font_Init();
    TimeLine_Init();
    Object_InitMap();
    Room_Init();
    AssetTags().Clear();
    Option_SetDefaults();
    g_CameraManager.Clear();
    Room_InitDefaultCamera();
}

// Walks the chunks; false when a tag is not in the chunk table. Stops at the
// first chunk whose reader finds the file damaged.
bool DispatchChunks(uint8_t* image, uint32_t size) {
    bool result = true;
    Container_ForEachChunk(image, size, [&](const ChunkView& chunk) {
        if (GameFile_IsDamaged()) return;
        const ChunkTagText tag = GameFile_TagText(chunk.tag);
        g_TraceConsole->Output("Process Chunk: %s   %u  (%4.2fMB)\n", tag.text, chunk.size,
                               static_cast<double>(static_cast<float>(chunk.size) * (1.0f / 1048576.0f)));
        if (chunk.size == 0) return;
        const char* rawTag = reinterpret_cast<const char*>(chunk.tag);
        switch (GameFile_MainPassDisposition(rawTag)) {
        case ChunkDisposition::Unknown:
            g_RunnerConsole->Output("unknown Chunk %s:%d\n", tag.text, ReadI32LE(chunk.tag));
            result = false;
            break;
        case ChunkDisposition::Read:
            GameFile_GetChunkReader(rawTag, ChunkPass::Main)(chunk.data, chunk.size, image);
            break;
        case ChunkDisposition::Skipped:
            break;
        }
    });
    return result;
}

} // namespace

void GameFile_Prepass(uint8_t* image, uint32_t size) {
    GameFile_ClearDamage();
    // A new load: until its main pass has read the code, errors are shown,
    // also after an earlier game of this process had its code loaded.
    Error_SetCodeLoaded(false);
    HoldImage(image, size);
    if (!image) return;
    if (!Container_SizeMatches(image, size)) {
        ErrorHook_Report("Error attempting to load wad file with unexpected size %d szFORM %d\n",
                         static_cast<int>(size), static_cast<int>(Container_DeclaredSize(image, size)));
        GameFile_MarkDamaged();
        return;
    }
    if (!Container_ChunksFit(image, size, "game file")) return;
    Container_ForEachChunk(image, size, [&](const ChunkView& chunk) {
        if (GameFile_IsDamaged() || chunk.size == 0) return;
        const char* rawTag = reinterpret_cast<const char*>(chunk.tag);
        ChunkReader reader = GameFile_GetChunkReader(rawTag, ChunkPass::Prepass);
        if (!reader) return;
        if (const char* trace = GameFile_PrepassTrace(rawTag)) g_TraceConsole->Output("%s", trace);
        reader(chunk.data, chunk.size, image);
    });
}

bool LoadGameData() {
    g_TraceConsole->Output("LoadGameData()\n");
    return GameFile_ProcessChunks(GameImage, GameImageSize);
}

// Unlike a file whose container size is wrong being read as an empty game,
// every damaged file fails the load, so that nothing runs on a half-read game.
bool GameFile_ProcessChunks(uint8_t* image, uint32_t size) {
    g_TraceConsole->Output("initialise everything! %p, %u\n", static_cast<void*>(image), size);
    ResetResourceTables();
    // Everything made while the chunks are read lives in the generation that
    // is never collected before the game ends.
    for (int32_t i = 0; i < GC_GENERATION_COUNT; ++i) GC_Generation(i)->number = i;
    GC_SetCurrentGeneration(GC_LOAD_GENERATION);
    GlobalObject_Create();
    GC_SetupRoots(GlobalObject);
    bool result = false;
    if (image) {
        HoldImage(image, size);
        if (!GameFile_IsDamaged() && ContainerIsSound(image, size)) result = DispatchChunks(image, size);
    }
    EmbeddedImages_FindFallback();
    Particle_FindShapeImages();
    Font_InitSDFShaders();
    GC_SetCurrentGeneration(0);
    result = result && !GameFile_IsDamaged();
    // From here on errors are raised as script exceptions that a try block
    // can catch (the prepass cleared this for the load).
    Error_SetCodeLoaded(result);
    return result;
}
