// The header chunk: its checks, the prepass reader (everything the start-up
// needs before the window exists, then the registration of every built-in)
// and the main-pass reader GEN8_Load.
#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameFileReaders.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "QuoxelCommandLine.h"

#include <cmath>
#include <cstring>

uint8_t* GameHeader = nullptr;
bool DebuggingDisabled = false;
int BytecodeVersion = 0;
bool NewBytecodeFormat = false;
char* GameConfigName = nullptr;
char* GameProjectName = nullptr;
char* GameDisplayName = nullptr;
uint32_t GameId = 0;
uint32_t GameLastInstanceId = 0;
uint32_t GameLastTileId = 0;
uint8_t GameHeaderGuid[16] = {};
uint32_t GameHeaderField48 = 0;
uint8_t GameHeaderField4C[16] = {};
uint64_t GameHeaderField5C = 0;
int GameHeaderWindowWidth = 800;
int GameHeaderWindowHeight = 480;
uint32_t GameHeaderFlags = kInfoFlagVsync;
uint64_t GameFunctionMask = ~0ull;
uint32_t DebuggerPort = 6502;
double GameSpeed = 0.0;
bool HeaderExtensionFlag = false;

namespace {

constexpr uint32_t kRoomCountOffset = 0x80;
constexpr uint32_t kRoomOrderOffset = 0x84;
constexpr uint32_t kIntegrityWords = 5;
constexpr uint32_t kMaxWindowSide = 16384;
constexpr uint32_t kMaxPort = 65535;
const char kDefaultDisplayName[] = "Made with Quoxel";

// Offset of the game speed, behind the room order and the integrity block.
uint64_t GameSpeedOffset(uint32_t roomCount) { return kRoomOrderOffset + 4ull * roomCount + 8ull * kIntegrityWords; }

bool CheckText(const uint8_t* data, uint32_t at, const char* field, const char** out) {
    if (GameImage_Text(ReadU32LE(data + at), out)) return true;
    GameFile_ReportDamage("header %s reference %u does not name a text inside the file", field, ReadU32LE(data + at));
    return false;
}

// Everything the header readers rely on: the header holds every field its
// version has, its texts lie inside the file, and the values the runner acts
// on are in range.
bool CheckHeader(const uint8_t* data, uint32_t size) {
    if (size < kRoomOrderOffset) {
        GameFile_ReportDamage("header chunk of %u bytes is too short (at least %u)", size, kRoomOrderOffset);
        return false;
    }
    const int version = data[1];
    const uint32_t rooms = ReadU32LE(data + kRoomCountOffset);
    if (kRoomOrderOffset + 4ull * rooms > size) {
        GameFile_ReportDamage("header room order of %u rooms runs past the header (%u bytes)", rooms, size);
        return false;
    }
    if (version >= 14 && GameSpeedOffset(rooms) + 4 > size) {
        GameFile_ReportDamage("header of %u bytes ends before its game speed", size);
        return false;
    }
    const char* text;
    if (!CheckText(data, 0x08, "configuration name", &text)) return false;
    if (version >= 10 && !CheckText(data, 0x64, "display name", &text)) return false;
    if (!CheckText(data, 0x28, "project name", &text)) return false;
    if (text && *text && !LoadSave_IsUsableDirectoryName(text)) {
        GameFile_ReportDamage("header project name \"%s\" cannot name a directory", text);
        return false;
    }
    if (version >= 8) {
        const uint32_t width = ReadU32LE(data + 0x3C);
        const uint32_t height = ReadU32LE(data + 0x40);
        if (width < 1 || width > kMaxWindowSide || height < 1 || height > kMaxWindowSide) {
            GameFile_ReportDamage("header window size %ux%u out of range (1 to %u)", width, height, kMaxWindowSide);
            return false;
        }
    }
    if (version >= 14) {
        const uint32_t port = ReadU32LE(data + 0x7C);
        if (port > kMaxPort) {
            GameFile_ReportDamage("header debugger port %u out of range (0 to %u)", port, kMaxPort);
            return false;
        }
        const float speed = ReadF32LE(data + GameSpeedOffset(rooms));
        if (!std::isfinite(speed) || speed <= 0.0f) {
            GameFile_ReportDamage("header game speed %g out of range (above 0)", static_cast<double>(speed));
            return false;
        }
    }
    return true;
}

void ReplaceCopy(char** slot, const char* text) {
    MemoryManager::Free(*slot);
    *slot = MemoryManager_StrDup(text);
}

void ReadWindowFields(const uint8_t* data) {
    GameHeaderWindowWidth = static_cast<int>(ReadU32LE(data + 0x3C));
    GameHeaderWindowHeight = static_cast<int>(ReadU32LE(data + 0x40));
    GameHeaderFlags = ReadU32LE(data + 0x44);
    if (g_InAWindow) GameHeaderFlags &= ~kInfoFlagFullscreen;
}

} // namespace

bool GameFile_ReadHeaderPrepass(uint8_t* data, uint32_t size, uint8_t*) {
    g_TraceConsole->Output("Get Header Information\n");
    if (!CheckHeader(data, size)) return false;
    GameHeader = data;
    const int version = data[1];
    DebuggingDisabled = data[0] != 0;
    const char* text;
    GameImage_Text(ReadU32LE(data + 0x08), &text);
    ReplaceCopy(&GameConfigName, text ? text : "Default");
    GameImage_Text(ReadU32LE(data + 0x28), &text);
    ReplaceCopy(&GameProjectName, text ? text : "");
    LoadSave_SetProjectName(GameProjectName);
    GameId = ReadU32LE(data + 0x14);
    if (version >= 10) {
        GameImage_Text(ReadU32LE(data + 0x64), &text);
        if (text) ReplaceCopy(&GameDisplayName, text);
    }
    GameFunctionMask = version >= 12 ? ReadU64LE(data + 0x70) : ~0ull;
    if (version >= 14) DebuggerPort = ReadU32LE(data + 0x7C);
    if (version >= 8) ReadWindowFields(data);
    if (GameHeaderFlags & kInfoFlagPlatformStore) g_PlatformStore = true;
    if (GameHeaderFlags & kInfoFlagExtensions) HeaderExtensionFlag = true;
    NewBytecodeFormat = version > 14;
    g_TraceConsole->Output("InitQXNFunctions\n");
    InitQXNFunctions();
    return true;
}

bool GEN8_Load(uint8_t* data, uint32_t size) {
    if (!CheckHeader(data, size)) return false;
    GameHeader = data;
    BytecodeVersion = data[1];
    GameId = ReadU32LE(data + 0x14);
    std::memcpy(GameHeaderGuid, data + 0x18, sizeof GameHeaderGuid);
    GameLastInstanceId = ReadU32LE(data + 0x0C);
    Room_SetLastInstanceId(static_cast<int32_t>(GameLastInstanceId));
    GameLastTileId = ReadU32LE(data + 0x10);
    if (BytecodeVersion >= 8) ReadWindowFields(data);
    GameHeaderField48 = ReadU32LE(data + 0x48);
    std::memcpy(GameHeaderField4C, data + 0x4C, sizeof GameHeaderField4C);
    GameHeaderField5C = ReadU64LE(data + 0x5C);
    RoomOrder_Load(data, BytecodeVersion);
    if (BytecodeVersion >= 14) {
        GameSpeed = ReadF32LE(data + GameSpeedOffset(ReadU32LE(data + kRoomCountOffset)));
        FrameTimer::SetFPS(GameSpeed);
    }
    return true;
}

void GameFile_ResetHeader() {
    GameHeader = nullptr;
    DebuggingDisabled = false;
    BytecodeVersion = 0;
    NewBytecodeFormat = false;
    ReplaceCopy(&GameConfigName, "Default");
    ReplaceCopy(&GameProjectName, "");
    MemoryManager::Free(GameDisplayName);
    GameDisplayName = nullptr;
    GameId = GameLastInstanceId = GameLastTileId = 0;
    std::memset(GameHeaderGuid, 0, sizeof GameHeaderGuid);
    GameHeaderField48 = 0;
    std::memset(GameHeaderField4C, 0, sizeof GameHeaderField4C);
    GameHeaderField5C = 0;
    GameHeaderWindowWidth = 800;
    GameHeaderWindowHeight = 480;
    GameHeaderFlags = kInfoFlagVsync;
    GameFunctionMask = ~0ull;
    DebuggerPort = 6502;
    GameSpeed = 0.0;
    HeaderExtensionFlag = false;
}

bool GameFile_ReadHeaderMain(uint8_t* data, uint32_t size, uint8_t*) { return GEN8_Load(data, size); }

uint32_t GameFile_GetInfoFlags() { return GameHeaderFlags; }

const char* GameFile_GetDisplayName() { return GameDisplayName ? GameDisplayName : kDefaultDisplayName; }
