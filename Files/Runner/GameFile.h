#pragma once
// The game file: locating and reading it, the prepass and the main pass over
// its chunks, the header values, the string and code tables, the lists the
// runner keeps from it, and the release at shutdown. Chunk readers of other
// subsystems register through GameFileChunks.h.
#include "Files/Runner/GameImage.h"

#include <cstdint>

class IniFile;

// ---- Loader state (read directly by the other subsystems) ----

extern uint32_t GameImageMemorySize;      // image size + 128, for the memory display
extern char* GameFilePath;                // the path the game file was read from
extern char* OptionsFilePath;             // "<dir>/options.ini" beside it, or null
extern bool GameFileFromBundle;           // read from the bundle (else the save area)
extern IniFile* OptionsIni;               // the options file, or null

// Header. Defaults hold until a header is read.
extern uint8_t* GameHeader;               // the header chunk's data
extern bool DebuggingDisabled;            // byte 0
extern int BytecodeVersion;               // byte 1
extern bool NewBytecodeFormat;            // version above 14
extern char* GameConfigName;              // copy; "Default" when absent
extern char* GameProjectName;             // copy; "" when absent
extern char* GameDisplayName;             // copy; "Made with Quoxel" by default
extern uint32_t GameId;
extern uint32_t GameLastInstanceId;       // first id counter (handed to the rooms)
extern uint32_t GameLastTileId;           // second id counter (kept for saves)
extern uint8_t GameHeaderGuid[16];        // header 0x18, kept
extern uint32_t GameHeaderField48;        // kept
extern uint8_t GameHeaderField4C[16];     // kept
extern uint64_t GameHeaderField5C;        // kept
extern int GameHeaderWindowWidth;         // 800
extern int GameHeaderWindowHeight;        // 480
extern uint32_t GameHeaderFlags;          // information flags, 2 (vertical sync)
extern uint64_t GameFunctionMask;
extern uint32_t DebuggerPort;             // 6502
extern double GameSpeed;                  // frames per second; 0 until a version-14 header sets it
extern bool HeaderExtensionFlag;          // information flag bit 16, for native extensions

// Information flag bits the runner reads.
constexpr uint32_t kInfoFlagFullscreen = 0x1;
constexpr uint32_t kInfoFlagVsync = 0x2;
constexpr uint32_t kInfoFlagResizable = 0x40;
constexpr uint32_t kInfoFlagF11Fullscreen = 0x80;
constexpr uint32_t kInfoFlagPlatformStore = 0x1000;
constexpr uint32_t kInfoFlagExtensions = 0x10000;

// Code table (CODE, prepass) and string table (STRG, prepass).
extern bool CodePresent;
extern uint32_t CodeCount;
extern uint8_t* CodeOffsets;              // CodeCount u32 file offsets of code records
extern uint32_t StringCount;
extern uint8_t* StringOffsets;            // StringCount u32 file offsets of string entries
extern uint32_t StringTableGeneration;    // changes whenever the string table is read or let go of

// Lists kept from the main pass, pointers into the image.
extern uint32_t GlobalScriptCount;        // GLOB: i32 code indices
extern uint8_t* GlobalScriptList;
extern uint32_t GameEndScriptCount;       // QXEN: i32 code indices
extern uint8_t* GameEndScriptList;
extern uint32_t FeatureCount;             // FEAT: feature names
extern const char** FeatureNames;
extern uint8_t* TexturePageChunk;         // TPAG data, for the texture chunk reader
extern uint32_t TexturePageChunkSize;
extern int32_t TextureCount;              // TXTR record count
extern int32_t* TextureIndexMap;          // texture id per TXTR index (null when none)

// ---- Queries ----

// Text of string-table entry i (the entry's offset + 4), or null when i is
// out of range.
const char* GameFile_GetString(int index);
// Offset of code record i from the file start, or 0 when i is out of range.
uint32_t GameFile_GetCodeOffset(int index);
uint32_t GameFile_GetInfoFlags();
const char* GameFile_GetDisplayName();

// ---- Start-up steps ----

// Locates the game file, reads the options file and the debug-information
// file, then the game file itself. Ends the process with status 1 when there
// is no game file.
int RunnerLoadGame();
// First pass: header, code and string tables, variables, extensions, and the
// registration of every built-in function.
void GameFile_Prepass(uint8_t* image, uint32_t size);
// Second pass over the held image.
bool LoadGameData();
// Resets the resource tables, then hands every chunk to its reader. False
// for a null image, a damaged file or a chunk the table does not know.
bool GameFile_ProcessChunks(uint8_t* image, uint32_t size);
// The header reader of the main pass.
bool GEN8_Load(uint8_t* data, uint32_t size);
// The texture chunk reader: creates the textures and points the texture-page
// entries at them.
bool Texture_Load(uint8_t* data, uint32_t size);
bool Runner_InitGraphics();
bool PrepareGame();
// Releases the image, the debug image and the tables built from them.
void FreeGameData();
