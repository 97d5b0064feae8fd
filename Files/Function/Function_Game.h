#pragma once
// The room and game control built-ins and the game commands behind them
// (the room commands are the frame loop's, in Run.h). The commands only
// request: they store a code in PendingRoom, which the end of the frame
// carries out.
#include <cstdint>

void Function_Game_Register();

void Command_GameEnd();
void Command_GameRestart();
// The code `game_end` prints; 0 until a call gives one.
int32_t Game_ExitCode();
