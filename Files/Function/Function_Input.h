#pragma once
// Registration of the interaction built-ins, called in this order by
// InputQuery_Builtins: dialogs, keyboard and mouse, then the platform's
// device-mouse, window-handle and clipboard routines.

void Function_Dialog_Register();
void Function_Input_Register();
void Function_InputPlatform_Register();
