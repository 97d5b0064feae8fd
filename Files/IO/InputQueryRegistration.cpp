// The interaction group of the built-in registration.
#include "Files/Function/Function_Input.h"
#include "Files/IO/DialogQueue.h"
#include "Files/IO/IO.h"
#include "Files/Runner/GameFile.h"

void InputQuery_Builtins() {
    // Dialogs are captioned like the game's window until the game changes it.
    InputQuery_SetCaption(GameFile_GetDisplayName());
    Function_MessageDialog_Register();
    Function_Highscore_Register();
    Function_InputDialog_Register();
    Function_Input_Register();
    Gesture_RegisterBuiltins();
}
