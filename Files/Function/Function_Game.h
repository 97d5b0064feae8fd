#pragma once
// The room and game control built-ins and the game commands behind them
// (the room commands are the frame loop's, in Run.h). The commands only
// request: they store a code in PendingRoom, which the end of the frame
// carries out.
#include <cstdint>

class CInstance;
struct RValue;

void Function_Game_Register();

// game_save, game_load, game_save_buffer and game_load_buffer
// (Function_GameSave.cpp).
void F_GameSave(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GameLoad(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GameSaveBuffer(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GameLoadBuffer(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

void Command_GameEnd();
void Command_GameRestart();
// The code `game_end` prints; 0 until a call gives one.
int32_t Game_ExitCode();
