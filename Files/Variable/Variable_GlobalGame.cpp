// Global built-in variables of the game: the room being played, transitions,
// score, lives and health, the game's names and the directories.
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/SharedString.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/EventType.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_BuiltInSupport.h"
#include "Files/Variable/Variable_GameScore.h"
#include "Files/Variable/Variable_GlobalGroups.h"
#include "Platform/MemoryManager.h"

using namespace builtin_var;

// Shared by the other groups through their common header. A null text becomes an empty string, so
// callers may pass an absent name and the script still gets a string, not undefined.
bool builtin_var::Text(RValue* out, const char* text) {
    RValue_InitString(out, text ? text : "");
    return true;
}

namespace {

// A directory text ends with a separator; an absent one reads as undefined.
bool Directory(RValue* out, const char* dir) {
    if (dir == nullptr) return Undefined(out);
    size_t n = std::strlen(dir);
    // The length is tested first because an empty text has no last character to look at. Both
    // kinds of slash count as an ending, so a path that already has one is passed on without a
    // second.
    if (n > 0 && (dir[n - 1] == '/' || dir[n - 1] == '\\')) return Text(out, dir);
    // Two bytes more than the length: one for the separator and one for the terminator. For
    // "saves" n is 5, 7 bytes are taken, and the result is "saves/".
    char* text = static_cast<char*>(MemoryManager::Alloc(n + 2, __FILE__, __LINE__, false));
    if (text == nullptr) return Undefined(out);
    std::memcpy(text, dir, n);
    text[n] = '/';
    text[n + 1] = '\0';
    Text(out, text);
    // Text has made its own copy by now, so the buffer can go. Freeing it any earlier would leave
    // Text reading released memory.
    MemoryManager::Free(text);
    return true;
}

// The room being played and the ends of the room order. Writing `room`
// requests a room change, which happens at the end of the frame.
bool GV_Room(CInstance*, int32_t, RValue* out) { return Ref(out, REFKIND_ROOM, Run_RoomIndex); }
bool SV_Room(CInstance*, int32_t, RValue* value) {
    // Only the request is made here and Run_RoomIndex is not assigned, so a script that reads the
    // variable right after writing it still sees the room being played.
    Command_RoomGoto(Arg_GetInt32(value, 0));
    return true;
}
// First and last in the room order, which need not be the lowest and highest room index.
bool GV_RoomFirst(CInstance*, int32_t, RValue* out) { return Ref(out, REFKIND_ROOM, Room_First()); }
bool GV_RoomLast(CInstance*, int32_t, RValue* out) { return Ref(out, REFKIND_ROOM, Room_Last()); }

bool GV_TransitionKind(CInstance*, int32_t, RValue* out) { return Real(out, Room_TransitionKind); }
bool SV_TransitionKind(CInstance*, int32_t, RValue* value) {
    // The value is stored only until the message is out. Whatever a script writes, the variable
    // ends as 0: writing 5 stores 5, prints the line, then puts 0 back.
    Room_TransitionKind = RoundedInt(value);
    g_RunnerConsole->Output(
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    Room_TransitionKind = 0;
    return true;
}
bool GV_TransitionSteps(CInstance*, int32_t, RValue* out) { return Real(out, 0); }
// The write is accepted and dropped, and the getter above gives 0 whatever was written. Returning
// true lets a script that sets the variable carry on.
bool SV_TransitionSteps(CInstance*, int32_t, RValue*) { return true; }

bool GV_Score(CInstance*, int32_t, RValue* out) { return Real(out, g_GameScore.score); }
bool SV_Score(CInstance*, int32_t, RValue* value) {
    // The score is kept as a whole number, so a fraction written by a script is lost at this point
    // and does not add up over several writes.
    g_GameScore.score = RoundedInt(value);
    return true;
}
bool GV_Lives(CInstance*, int32_t, RValue* out) { return Real(out, g_GameScore.lives); }
bool SV_Lives(CInstance*, int32_t, RValue* value) {
    // The old count is taken before the store because the event belongs to the step from above
    // zero to zero or below. Going from 1 to 0 or from 3 to -2 fires it once; going from 0 to -1
    // does not. The store comes before the event, so its handlers read the new count and may set
    // it again.
    int32_t before = g_GameScore.lives;
    g_GameScore.lives = RoundedInt(value);
    if (before > 0 && g_GameScore.lives <= 0) Perform_Event_All(EVENT_OTHER, EVENT_OTHER_NO_MORE_LIVES);
    return true;
}
bool GV_Health(CInstance*, int32_t, RValue* out) { return Real(out, g_GameScore.health); }
bool SV_Health(CInstance*, int32_t, RValue* value) {
    // The same crossing rule as for lives, but health is not rounded: going from 10 to 0.4 fires
    // nothing, and the next write of 0 does.
    double before = g_GameScore.health;
    g_GameScore.health = Number(value);
    if (before > 0 && g_GameScore.health <= 0) Perform_Event_All(EVENT_OTHER, EVENT_OTHER_NO_MORE_HEALTH);
    return true;
}

bool GV_GameId(CInstance*, int32_t, RValue* out) { return Real(out, GameId); }
bool GV_GameDisplayName(CInstance*, int32_t, RValue* out) { return Text(out, GameDisplayName); }
bool GV_GameProjectName(CInstance*, int32_t, RValue* out) { return Text(out, GameProjectName); }
bool GV_GameSaveId(CInstance*, int32_t, RValue* out) { return Directory(out, GetSavePrePend()); }
// The text already ends with a separator, so Directory hands it on unchanged. It is a relative
// path.
bool GV_WorkingDirectory(CInstance*, int32_t, RValue* out) { return Directory(out, "assets/"); }
bool GV_TempDirectory(CInstance*, int32_t, RValue* out) { return Directory(out, File_GetTempDirectory()); }
bool GV_CacheDirectory(CInstance*, int32_t, RValue* out) { return Directory(out, File_GetCacheDirectory()); }
bool GV_ProgramDirectory(CInstance*, int32_t, RValue* out) {
    const char* exe = File_GetExecutablePath();
    if (exe == nullptr) return Undefined(out);
    // The directory is everything before the last separator. For "/opt/a/run" the cut is at 6, so
    // "/opt/a" is copied and Directory adds the slash again to give "/opt/a/".
    const char* cut = std::strrchr(exe, '/');
    const char* back = std::strrchr(exe, '\\');
    // A path can hold both kinds of slash, and the later one wins. The null test on cut has to
    // come first, since there may be a backslash and no forward slash to compare it with.
    if (back != nullptr && (cut == nullptr || back > cut)) cut = back;
    size_t n = cut != nullptr ? static_cast<size_t>(cut - exe) : 0;
    char* dir = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, false));
    if (dir == nullptr) return Undefined(out);
    // Copied by length because the executable's path goes on after the cut, and it must not be
    // changed in place. The terminator is therefore added by hand.
    std::memcpy(dir, exe, n);
    dir[n] = '\0';
    Directory(out, dir);
    MemoryManager::Free(dir);
    return true;
}

}  // namespace

// Names without a setter are facts about the game or its folders. The order from room to
// program_directory is that of the table, which the groups header also names as the span of this
// group.
void Variable_RegisterGameGlobals() {
    Variable_BuiltIn_Register("room", GV_Room, SV_Room);
    Variable_BuiltIn_Register("room_first", GV_RoomFirst, nullptr);
    Variable_BuiltIn_Register("room_last", GV_RoomLast, nullptr);
    Variable_BuiltIn_Register("transition_kind", GV_TransitionKind, SV_TransitionKind);
    Variable_BuiltIn_Register("transition_steps", GV_TransitionSteps, SV_TransitionSteps);
    Variable_BuiltIn_Register("score", GV_Score, SV_Score);
    Variable_BuiltIn_Register("lives", GV_Lives, SV_Lives);
    Variable_BuiltIn_Register("health", GV_Health, SV_Health);
    Variable_BuiltIn_Register("game_id", GV_GameId, nullptr);
    Variable_BuiltIn_Register("game_display_name", GV_GameDisplayName, nullptr);
    Variable_BuiltIn_Register("game_project_name", GV_GameProjectName, nullptr);
    Variable_BuiltIn_Register("game_save_id", GV_GameSaveId, nullptr);
    Variable_BuiltIn_Register("working_directory", GV_WorkingDirectory, nullptr);
    Variable_BuiltIn_Register("temp_directory", GV_TempDirectory, nullptr);
    Variable_BuiltIn_Register("cache_directory", GV_CacheDirectory, nullptr);
    Variable_BuiltIn_Register("program_directory", GV_ProgramDirectory, nullptr);
}
