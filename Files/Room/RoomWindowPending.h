#pragma once
// Stand-in for the room subsystem's window rectangle until rooms land.

struct RoomWindowRect {
    int left;
    int top;
    int right;
    int bottom;
};

extern RoomWindowRect g_RoomWindowRect;
