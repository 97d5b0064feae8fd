// Stand-ins until saved games land: each reports that saving and loading
// are not available and answers false. Delete each line here as its
// built-in becomes real.
#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_Game.h"

namespace {
void NotAvailable(RValue& result, const char* name) {
    RuntimeError_Report("%s() - saved games are not available", name);
    RValue_InitReal(&result, 0);
}
}  // namespace

void F_GameSave(RValue& result, CInstance*, CInstance*, int, RValue*) { NotAvailable(result, "game_save"); }
void F_GameLoad(RValue& result, CInstance*, CInstance*, int, RValue*) { NotAvailable(result, "game_load"); }
void F_GameSaveBuffer(RValue& result, CInstance*, CInstance*, int, RValue*) { NotAvailable(result, "game_save_buffer"); }
void F_GameLoadBuffer(RValue& result, CInstance*, CInstance*, int, RValue*) { NotAvailable(result, "game_load_buffer"); }
