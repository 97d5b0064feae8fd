// The interaction group of the built-in registration.
#include "Files/Function/Function_Input.h"
#include "Files/Graphics/Graphics.h"
#include "Files/IO/DialogQueue.h"
#include "Files/IO/IO.h"

void InputQuery_Builtins() {
    InputQuery_SetCaption(GR_Window_GetCaption());
    Function_Dialog_Register();
    Function_Input_Register();
    Function_InputPlatform_Register();
}
