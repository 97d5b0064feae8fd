#pragma once
// Registration of the interaction built-ins, called in this order by
// InputQuery_Builtins: dialogs, then keyboard and mouse.
void Function_Dialog_Register();
void Function_Input_Register();
// The platform's device mice, registered by OSServices_RegisterBuiltins.
void DeviceMouse_RegisterBuiltins();
