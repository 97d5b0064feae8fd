// Saving and loading the game from scripts: saves are written at once,
// loads are queued for the start of the next frame.
#include "Files/Code/ArgGetters.h"
#include "Files/Function/Function_Game.h"
#include "Files/Run/Run.h"

void F_GameSave(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const char* fileName = Arg_GetString(args, 0);
    if (fileName != nullptr) Run_SaveGameFile(fileName);
}

void F_GameLoad(RValue&, CInstance*, CInstance*, int, RValue* args) { Run_LoadGameFile(Arg_GetString(args, 0)); }

void F_GameSaveBuffer(RValue&, CInstance*, CInstance*, int, RValue* args) { Run_SaveGame(Arg_GetInt32(args, 0)); }

void F_GameLoadBuffer(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Run_QueueLoadGameBuffer(Arg_GetInt32(args, 0));
}
