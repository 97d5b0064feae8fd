// Room and game control: going to another room, restarting it, ending and
// restarting the game, and sleeping. None of these acts at once; each leaves
// its request in PendingRoom for the end of the frame. The table at the end
// registers every game built-in, these and those of the movement, place,
// collision, instance, motion-planning and shape-test files.
#include "Files/Function/Function_Game.h"

#include <cstdio>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/RefKind.h"
#include "Files/Debug/Debug.h"
#include "Files/Function/Function_Collision.h"
#include "Files/Function/Function_Instance.h"
#include "Files/Function/Function_MotionPlanning.h"
#include "Files/Function/Function_Movement.h"
#include "Files/Function/Function_ShapePredicates.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Files/Support/Linux/Timing.h"
#include "Files/Variable/Variable_Global.h"

namespace {

// Built-ins here turn script arguments into calls on the room list or on the Command_ functions,
// and answer through the result value where they have one. Ending the game takes the longest path:
// F_GameEnd stores the exit code, Command_GameEnd runs the game-end scripts and then sets
// PendingRoom, and F_GameEnd prints the code last. The file-level statics carry that state between
// calls: the exit code, a flag raised while the game is ending, and a flag that the scripts have
// run. Function_Game_Register puts the exit code and the scripts flag back to their starting
// values, so it has to run for each loaded game.
int32_t s_exitCode = 0;
// True only while Command_GameEnd is running the game-end scripts. It lets F_GameEnd recognise a
// call made from inside one of those scripts and not start the ending a second time.
bool s_gameEnding = false;
// The game-end scripts run once per run of the game.
bool s_gameEndScriptsRun = false;

// Runs the listed scripts in list order with the global object as both self and other, as no
// instance is involved. A second call in the same loaded game returns at once.
void RunGameEndScripts() {
    if (s_gameEndScriptsRun) return;
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    for (uint32_t i = 0; i < GameEndScriptCount; ++i) {
        // Each list entry is a 32-bit little-endian script index, so entry 3 is read at offset 12.
        CCode code(ReadI32LE(GameEndScriptList + 4 * i), 0);
        RValue result;
        RValue_InitUndefined(&result);
        Code_RunAndSucceed(global, global, &code, &result, 0);
        // The return value of a game-end script is not used, but it may own storage, so it is
        // released before the next script runs.
        RValue_Free(&result);
    }
    // Set only after the whole list has run. A game_end call made by a script in the loop is
    // stopped earlier, by s_gameEnding, so it cannot restart the list.
    s_gameEndScriptsRun = true;
}

// The bound is taken from Room_Count() on each call, so it follows the current number of rooms.
// Callers still test Room_Exists where they need a real room.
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
    // The first room has no predecessor and an unknown room has no neighbours, so both give -1 and
    // Room_Previous is never asked about them. With a wrong argument count the function has
    // already returned, leaving the result as the caller set it.
    RValue_InitReal(&result, !Room_Exists(room) || room == Room_First() ? -1 : Room_Previous(room));
}

void F_RoomNext(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    int32_t room = RoomArgument(args);
    // Mirror of F_RoomPrevious: the last room and an unknown room give -1 without calling
    // Room_Next.
    RValue_InitReal(&result, !Room_Exists(room) || room == Room_Last() ? -1 : Room_Next(room));
}

void F_GameEnd(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The code is stored before the check below, so a game-end script can still change it. Without
    // an argument the earlier code stays: game_end(3) followed by game_end() prints 3 both times.
    if (argc >= 1) s_exitCode = Arg_GetInt32(args, 0);
    // A nested call ends here. If game_end(3) runs a script that calls game_end(5), the inner call
    // only stores 5, and the outer call then prints ###game_end###5 once.
    if (s_gameEnding) return;
    Command_GameEnd();
    char line[48];
    // Formatted after the scripts have run, so the line shows the final code. The longest text is
    // 14 characters of marker, 11 of number, a newline and the terminator, 27 bytes in all, which
    // fits the buffer.
    std::snprintf(line, sizeof line, "###game_end###%d\n", s_exitCode);
    g_RunnerConsole->Output("%s", line);
}

void F_GameRestart(RValue&, CInstance*, CInstance*, int, RValue*) { Command_GameRestart(); }

// Games cannot hand over to another game file on this platform.
void F_GameChange(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    // Both strings are fetched and dropped; PendingRoom is not touched, so the game carries on as
    // before.
    Arg_GetString(args, 0);
    Arg_GetString(args, 1);
}

void F_Sleep(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    // Held in 64 bits, so the multiplication below is done in 64 bits as well. Zero and negative
    // times return without sleeping.
    int64_t ms = Arg_GetInt32(args, 0);
    if (ms <= 0) return;
    // Caps one call at 3000: sleep(5000) passes 3000000 to Timing_Sleep, and sleep(20) passes
    // 20000.
    if (ms > 3000) ms = 3000;
    Timing_Sleep(ms * 1000, false);
}

void F_SchedulerResolutionSet(RValue&, CInstance*, CInstance*, int, RValue*) {}
// The setter discards its argument, so this answers -1 whatever was set before.
void F_SchedulerResolutionGet(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitReal(&result, -1); }

// The game built-ins in the order that fixes their ids: movement and
// placement, motion planning, collision queries, instances, rooms and the
// game, then the shape predicates.
constexpr BuiltinTableEntry kGameBuiltins[] = {
    {"move_random", F_MoveRandom, 2},
    {"place_free", F_PlaceFree, 2},
    {"place_empty", F_PlaceEmpty, 2},
    {"place_meeting", F_PlaceMeeting, 3},
    {"place_snapped", F_PlaceSnapped, 2},
    {"move_snap", F_MoveSnap, 2},
    {"move_towards_point", F_MoveTowardsPoint, 3},
    {"move_contact_solid", F_MoveContactSolid, 2},
    {"move_contact_all", F_MoveContactAll, 2},
    {"move_outside_solid", F_MoveOutsideSolid, 2},
    {"move_outside_all", F_MoveOutsideAll, 2},
    {"move_and_collide", F_MoveAndCollide, 5},
    {"move_bounce_solid", F_MoveBounceSolid, 1},
    {"move_bounce_all", F_MoveBounceAll, 1},
    {"move_wrap", F_MoveWrap, 3},
    {"motion_set", F_MotionSet, 2},
    {"motion_add", F_MotionAdd, 2},
    {"distance_to_point", F_DistanceToPoint, 2},
    {"distance_to_object", F_DistanceToObject, 1},
    {"path_start", F_PathStart, 4},
    {"path_end", F_PathEnd, 0},
    {"mp_linear_step", F_MpLinearStep, 4},
    {"mp_linear_path", F_MpLinearPath, 5},
    {"mp_linear_step_object", F_MpLinearStepObject, 4},
    {"mp_linear_path_object", F_MpLinearPathObject, 5},
    {"mp_potential_settings", F_MpPotentialSettings, 4},
    {"mp_potential_step", F_MpPotentialStep, 4},
    {"mp_potential_path", F_MpPotentialPath, 6},
    {"mp_potential_step_object", F_MpPotentialStepObject, 4},
    {"mp_potential_path_object", F_MpPotentialPathObject, 6},
    {"mp_grid_create", F_MpGridCreate, 6},
    {"mp_grid_destroy", F_MpGridDestroy, 1},
    {"mp_grid_clear_all", F_MpGridClearAll, 1},
    {"mp_grid_clear_cell", F_MpGridClearCell, 3},
    {"mp_grid_clear_rectangle", F_MpGridClearRectangle, 5},
    {"mp_grid_add_cell", F_MpGridAddCell, 3},
    {"mp_grid_get_cell", F_MpGridGetCell, 3},
    {"mp_grid_add_rectangle", F_MpGridAddRectangle, 5},
    {"mp_grid_add_instances", F_MpGridAddInstances, 3},
    {"mp_grid_path", F_MpGridPath, 7},
    {"mp_grid_draw", F_MpGridDraw, 1},
    {"mp_grid_to_ds_grid", F_MpGridToDsGrid, 2},
    {"collision_point", F_CollisionPoint, 5},
    {"collision_point_list", F_CollisionPointList, 7},
    {"collision_rectangle", F_CollisionRectangle, 7},
    {"collision_rectangle_list", F_CollisionRectangleList, 9},
    {"collision_circle", F_CollisionCircle, 6},
    {"collision_circle_list", F_CollisionCircleList, 8},
    {"collision_ellipse", F_CollisionEllipse, 7},
    {"collision_ellipse_list", F_CollisionEllipseList, 9},
    {"collision_line", F_CollisionLine, 7},
    {"collision_line_list", F_CollisionLineList, 9},
    {"instance_find", F_InstanceFind, 2},
    {"instance_exists", F_InstanceExists, 1},
    {"instance_number", F_InstanceNumber, 1},
    {"instance_position", F_InstancePosition, 3},
    {"instance_position_list", F_InstancePositionList, 5},
    {"instance_nearest", F_InstanceNearest, 3},
    {"instance_furthest", F_InstanceFurthest, 3},
    {"instance_place", F_InstancePlace, 3},
    {"instance_place_list", F_InstancePlaceList, 5},
    {"instance_create_depth", F_InstanceCreateDepth, 4},
    {"instance_create_layer", F_InstanceCreateLayer, 4},
    {"instance_copy", F_InstanceCopy, 1},
    {"instance_change", F_InstanceChange, 2},
    {"instance_destroy", F_InstanceDestroy, -1},
    {"position_empty", F_PositionEmpty, 2},
    {"position_meeting", F_PositionMeeting, 3},
    {"position_destroy", F_PositionDestroy, 2},
    {"position_change", F_PositionChange, 4},
    {"instance_id_get", F_InstanceIdGet, 1},
    {"instance_deactivate_all", F_InstanceDeactivateAll, 1},
    {"instance_deactivate_object", F_InstanceDeactivateObject, 1},
    {"instance_deactivate_region", F_InstanceDeactivateRegion, 6},
    {"instance_activate_all", F_InstanceActivateAll, 0},
    {"instance_activate_object", F_InstanceActivateObject, 1},
    {"instance_activate_region", F_InstanceActivateRegion, 5},
    {"room_goto", F_RoomGoto, 1},
    {"room_goto_previous", F_RoomGotoPrevious, 0},
    {"room_goto_next", F_RoomGotoNext, 0},
    {"room_previous", F_RoomPrevious, 1},
    {"room_next", F_RoomNext, 1},
    {"room_restart", F_RoomRestart, 0},
    {"game_end", F_GameEnd, -1},
    {"game_restart", F_GameRestart, 0},
    {"game_load", F_GameLoad, 1},
    {"game_save", F_GameSave, 1},
    {"game_save_buffer", F_GameSaveBuffer, 1},
    {"game_load_buffer", F_GameLoadBuffer, 1},
    {"game_change", F_GameChange, 2},
    {"sleep", F_Sleep, 1},
    {"scheduler_resolution_set", F_SchedulerResolutionSet, 1},
    {"scheduler_resolution_get", F_SchedulerResolutionGet, 0},
    {"point_in_rectangle", F_PointInRectangle, 6},
    {"point_in_triangle", F_PointInTriangle, 8},
    {"point_in_circle", F_PointInCircle, 5},
    {"rectangle_in_rectangle", F_RectangleInRectangle, 8},
    {"rectangle_in_triangle", F_RectangleInTriangle, 10},
    {"rectangle_in_circle", F_RectangleInCircle, 7},
};

}  // namespace

// Also callable from native code, in which case the scripts run and the request is made, but no
// exit code is stored and no console line is printed.
void Command_GameEnd() {
    s_gameEnding = true;
    RunGameEndScripts();
    s_gameEnding = false;
    // Stored after the scripts, so the request to end the game replaces any value a script left in
    // PendingRoom.
    PendingRoom = PENDING_ROOM_END_GAME;
}

// Does not run the game-end scripts itself and leaves the exit code alone; it only stores the
// request and, with debugging enabled, queues a message.
void Command_GameRestart() {
    PendingRoom = PENDING_ROOM_RESTART;
    if (!DebuggingDisabled) Debug_QueueMessage("Game restarted", 2);
}

int32_t Game_ExitCode() { return s_exitCode; }

// Registration happens once per loaded game, which is when the exit code
// and the game-end scripts start afresh.
void Function_Game_Register() {
    // s_gameEnding needs no reset here, because Command_GameEnd lowers it again before returning.
    s_exitCode = 0;
    s_gameEndScriptsRun = false;
    Builtin_RegisterTable(kGameBuiltins);
}
