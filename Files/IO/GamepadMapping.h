#pragma once
// The controller mapping database: one line per device model, keyed by the
// device's 16-byte GUID, in the public text form of game-controller mapping
// strings. A mapping names, for each of the 40 standard inputs, the raw
// axis, button or hat that drives it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int GAMEPAD_MAPPING_INPUTS = 40;

// Platform codes of the "platform" field.
constexpr int32_t GAMEPAD_PLATFORM_WINDOWS = 0;
constexpr int32_t GAMEPAD_PLATFORM_MACOSX = 1;
constexpr int32_t GAMEPAD_PLATFORM_ANDROID = 4;
constexpr int32_t GAMEPAD_PLATFORM_LINUX = 6;

enum GamepadEntryKind : int32_t {
    GAMEPAD_ENTRY_NONE = 0,
    GAMEPAD_ENTRY_AXIS = 1,
    GAMEPAD_ENTRY_BUTTON = 2,
    GAMEPAD_ENTRY_HAT = 3,
};

// Modifier bits of an entry.
constexpr int32_t GAMEPAD_MOD_POSITIVE = 1;  // "+": only the positive half
constexpr int32_t GAMEPAD_MOD_NEGATIVE = 2;  // "-": only the negative half
constexpr int32_t GAMEPAD_MOD_INVERTED = 4;  // "~"

struct GamepadMappingEntry {
    int32_t kind = GAMEPAD_ENTRY_NONE;
    int32_t index = -1;
    int32_t hatMask = -1;
    int32_t modifiers = 0;
};

struct GamepadMapping {
    GamepadMapping* next = nullptr;
    std::string guid;
    std::string name;
    int32_t platform = GAMEPAD_PLATFORM_LINUX;
    bool ownedByDatabase = false;
    // Added by a start-up load; the next start-up load replaces it.
    bool fromStartupSources = false;
    GamepadMappingEntry entries[GAMEPAD_MAPPING_INPUTS];
};

// The standard inputs' keys, indexed as the entries ("a", "b", ... "misc6").
extern const char* const GAMEPAD_MAPPING_KEYS[GAMEPAD_MAPPING_INPUTS];

// The code of the platform this runner runs on.
int32_t GamepadMapping_RunningPlatform();

// A new mapping the caller owns (not in the database), or null when the line
// has fewer than two commas.
GamepadMapping* GamepadMapping_Parse(const char* line);
GamepadMapping* GamepadMapping_Create(const char* guid, const char* name);
void GamepadMapping_ParseValue(GamepadMappingEntry* entry, const char* value);
// Frees a mapping the database does not own; nothing for one it owns.
void GamepadMapping_FreeUnowned(GamepadMapping* mapping);

// Adds every good line of a text (lines end at any run of CR and LF, "#"
// starts a comment line) at the head of the database; returns the count.
int GamepadMapping_AddText(const char* text, size_t length);
// Adds one parsed mapping at the head of the database, which owns it from then on.
void GamepadMapping_AddToDatabase(GamepadMapping* mapping);
// Reads a whole file from the save area, else from the bundle, and adds its text.
int GamepadMapping_AddFile(const char* path);
// The database's newest first entry, for walking the list.
GamepadMapping* GamepadMapping_Head();

// The newest database mapping of the running platform for a device GUID.
GamepadMapping* GamepadMapping_FindByGUID(const uint8_t guid[16]);
// 32 lower-case hexadecimal digits.
std::string GamepadMapping_FormatGUID(const uint8_t guid[16]);
std::string GamepadMapping_ToString(const GamepadMapping* mapping);

// The value of standard input `input` (0..39) from raw device values.
float getMappedPadValueForMappingInput(const GamepadMapping* mapping, int input, const float* axes, int axisCount,
                                       const float* buttons, int buttonCount, const int32_t* hats, int hatCount);
// Clears used[0..length) and marks each raw axis (or button) an entry names.
void GamepadMapping_MarkAxes(const GamepadMapping* mapping, uint8_t* used, int length);
void GamepadMapping_MarkButtons(const GamepadMapping* mapping, uint8_t* used, int length);

// Start-up: the compiled-in lines, then "gamecontrollerdb.txt" beside the
// game, then the environment variable SDL_GAMECONTROLLERCONFIG. Each game
// file the process runs loads them again: the fresh lines replace those of
// the previous load, and the mappings scripts added stay behind them, so the
// database keeps one size however often the process starts over.
void GamepadMapping_LoadStartupSources();

// The database's list taken out, leaving the database empty.
GamepadMapping* GamepadMapping_TakeList();
// Marks every mapping now in the database as a start-up one, then appends
// those of `earlier` (a list taken out) that scripts added and that no
// mapping before them hides from every lookup (same GUID ignoring case, same
// platform). Returns the others: the database owns them no longer.
std::vector<GamepadMapping*> GamepadMapping_PutBackScriptMappings(GamepadMapping* earlier);
// Empties the database, as at the start of the process; no pad may hold one
// of its mappings.
void GamepadMapping_FreeAll();
