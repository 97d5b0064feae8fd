#pragma once
// qxn_release_mode, registered in the OS-services group before the input
// recorder's built-ins.
void ReleaseMode_RegisterBuiltins();
