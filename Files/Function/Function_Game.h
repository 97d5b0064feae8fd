#pragma once
// The room and game control built-ins and the game commands behind them
// (the room commands are the frame loop's, in Run.h). The commands only
// request: they store a code in PendingRoom, which the end of the frame
// carries out.
#include <cstdint>

struct RValue;
class CInstance;

// Registers the game built-ins (Function_Game.cpp has the table) in the
// order that fixes their ids.
void Function_Game_Register();

// Saving and loading the game (Function_GameSave.cpp).
#define QX_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
QX_BUILTIN(F_GameSave);
QX_BUILTIN(F_GameLoad);
QX_BUILTIN(F_GameSaveBuffer);
QX_BUILTIN(F_GameLoadBuffer);
#undef QX_BUILTIN

void Command_GameEnd();
void Command_GameRestart();
// The code `game_end` prints; 0 until a call gives one.
int32_t Game_ExitCode();
