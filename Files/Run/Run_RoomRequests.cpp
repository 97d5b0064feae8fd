// The room requests of room_goto and its sisters (and of assigning `room`):
// each leaves the room to go to in PendingRoom for the end of the frame,
// unless the game is already on its way out.
#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {

bool Exiting() { return PendingRoom == PENDING_ROOM_END_GAME || PendingRoom == PENDING_ROOM_ABORT; }

bool RefuseWhileExiting() {
    if (!Exiting()) return false;
    g_RunnerConsole->Output("Unable to change room when exiting the game\n");
    return true;
}

// The request for an existing room; an unknown one aborts the game.
void RequestRoom(int32_t room) {
    PendingRoom = room;
    Room_TransitionKind = 0;
    if (!Room_Exists(room)) {
        // The abort is in place before the report, which may raise.
        PendingRoom = PENDING_ROOM_ABORT;
        ErrorHook_Report("Unexisting room number: %d", room);
    }
}

}  // namespace

void Command_RoomGoto(int32_t room) {
    if (RefuseWhileExiting()) return;
    RequestRoom(room);
}

void Command_RoomGotoPrevious() {
    if (Run_RoomIndex == Room_First()) {
        PendingRoom = PENDING_ROOM_ABORT;
        ErrorHook_Report("Moving to previous room before the first room.");
        return;
    }
    int32_t room = Room_Previous(Run_RoomIndex);
    if (RefuseWhileExiting()) return;
    RequestRoom(room);
}

void Command_RoomGotoNext() {
    if (Run_RoomIndex == Room_Last()) {
        PendingRoom = PENDING_ROOM_ABORT;
        ErrorHook_Report("Moving to next room after the last room.");
        return;
    }
    int32_t room = Room_Next(Run_RoomIndex);
    if (RefuseWhileExiting()) return;
    RequestRoom(room);
}

void Command_RoomRestart() {
    if (RefuseWhileExiting()) return;
    RequestRoom(Run_RoomIndex);
}
