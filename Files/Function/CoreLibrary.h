#pragma once
// The registration functions of the core script library that the start-up's
// registration driver calls. InitMathFunctions is a stand-in (in
// CoreLibrary_StandIns.cpp) until the math built-ins land.

void InitMathFunctions();
// method, debug_get_callstack and show_debug_message, in that order.
void InitMiscFunctions();
// instanceof and is_instanceof; registered after the object model's own.
void TypeTests_RegisterBuiltins();
