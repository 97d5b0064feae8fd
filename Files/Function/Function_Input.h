#pragma once
// Registration of the interaction built-ins, called in this order by
// InputQuery_Builtins: message dialogs, highscores, input dialogs, then
// keyboard and mouse (the gesture settings' built-ins follow them,
// Gesture_RegisterBuiltins in Files/IO/IO.h).
void Function_MessageDialog_Register();
void Function_Highscore_Register();
void Function_InputDialog_Register();
void Function_Input_Register();
// Registered in this order by OSServices_RegisterBuiltins: the virtual keys,
// the input recorder and the platform's device mice.
void VirtualKey_RegisterBuiltins();
void InputRecorder_RegisterBuiltins();
void DeviceMouse_RegisterBuiltins();
