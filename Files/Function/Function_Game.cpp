// Room and game control: going to another room, restarting it, ending and
// restarting the game, and sleeping. None of these acts at once; each leaves
// its request in PendingRoom for the end of the frame.
#include "Files/Function/Function_Game.h"

#include <cstdio>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/RefKind.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Files/Support/Linux/Timing.h"
#include "Files/Variable/Variable_Global.h"

namespace {

int32_t s_exitCode = 0;
bool s_gameEnding = false;
// The game-end scripts run once per run of the game.
bool s_gameEndScriptsRun = false;

void RunGameEndScripts() {
    if (s_gameEndScriptsRun) return;
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    for (uint32_t i = 0; i < GameEndScriptCount; ++i) {
        CCode code(ReadI32LE(GameEndScriptList + 4 * i), 0);
        RValue result;
        RValue_InitUndefined(&result);
        Code_RunAndSucceed(global, global, &code, &result, 0);
        RValue_Free(&result);
    }
    s_gameEndScriptsRun = true;
}

int32_t RoomArgument(RValue* args) { return Arg_GetRefBounded(args, 0, REFKIND_ROOM, Room_Count(), nullptr, false, false); }

void F_RoomGoto(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (Arg_CheckCount(argc, 1)) Command_RoomGoto(RoomArgument(args));
}
void F_RoomGotoPrevious(RValue&, CInstance*, CInstance*, int, RValue*) { Command_RoomGotoPrevious(); }
void F_RoomGotoNext(RValue&, CInstance*, CInstance*, int, RValue*) { Command_RoomGotoNext(); }
void F_RoomRestart(RValue&, CInstance*, CInstance*, int, RValue*) { Command_RoomRestart(); }

void F_RoomPrevious(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    int32_t room = RoomArgument(args);
    RValue_InitReal(&result, !Room_Exists(room) || room == Room_First() ? -1 : Room_Previous(room));
}

void F_RoomNext(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    int32_t room = RoomArgument(args);
    RValue_InitReal(&result, !Room_Exists(room) || room == Room_Last() ? -1 : Room_Next(room));
}

void F_GameEnd(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 1) s_exitCode = Arg_GetInt32(args, 0);
    if (s_gameEnding) return;
    Command_GameEnd();
    char line[48];
    std::snprintf(line, sizeof line, "###game_end###%d\n", s_exitCode);
    g_RunnerConsole->Output("%s", line);
}

void F_GameRestart(RValue&, CInstance*, CInstance*, int, RValue*) { Command_GameRestart(); }

// Games cannot hand over to another game file on this platform.
void F_GameChange(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    Arg_GetString(args, 0);
    Arg_GetString(args, 1);
}

void F_Sleep(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    int64_t ms = Arg_GetInt32(args, 0);
    if (ms <= 0) return;
    if (ms > 3000) ms = 3000;
    Timing_Sleep(ms * 1000, false);
}

void F_SchedulerResolutionSet(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SchedulerResolutionGet(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitReal(&result, -1); }

constexpr BuiltinTableEntry kGameBuiltins[] = {
    {"room_goto", F_RoomGoto, 1},
    {"room_goto_previous", F_RoomGotoPrevious, 0},
    {"room_goto_next", F_RoomGotoNext, 0},
    {"room_restart", F_RoomRestart, 0},
    {"room_previous", F_RoomPrevious, 1},
    {"room_next", F_RoomNext, 1},
    {"game_end", F_GameEnd, -1},
    {"game_restart", F_GameRestart, 0},
    {"game_change", F_GameChange, 2},
    {"sleep", F_Sleep, 1},
    {"scheduler_resolution_set", F_SchedulerResolutionSet, 1},
    {"scheduler_resolution_get", F_SchedulerResolutionGet, 0},
    {"game_load", F_GameLoad, 1},
    {"game_save", F_GameSave, 1},
    {"game_save_buffer", F_GameSaveBuffer, 1},
    {"game_load_buffer", F_GameLoadBuffer, 1},
};

}  // namespace

void Command_GameEnd() {
    s_gameEnding = true;
    RunGameEndScripts();
    s_gameEnding = false;
    PendingRoom = PENDING_ROOM_END_GAME;
}

void Command_GameRestart() { PendingRoom = PENDING_ROOM_RESTART; }

int32_t Game_ExitCode() { return s_exitCode; }

// Registration happens once per loaded game, which is when the exit code
// and the game-end scripts start afresh.
void Function_Game_Register() {
    s_exitCode = 0;
    s_gameEndScriptsRun = false;
    Builtin_RegisterTable(kGameBuiltins);
}
