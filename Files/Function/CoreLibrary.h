#pragma once
#include <cstdint>
#include <ctime>

// The registration functions of the core script library that the start-up's
// registration driver calls, and the services of the library that other
// areas use. InitMathFunctions and Ref_IsValid are stand-ins (in
// CoreLibrary_StandIns.cpp) until the math and string built-ins land.

void InitMathFunctions();
// The events, alarms, variables and structs, dates, game speed and extension
// options, with the debug and call-stack built-ins among them.
void InitMiscFunctions();
// The type tests, method built-ins, typeof, instanceof and is_instanceof: the
// first group of the core built-ins' ids.
void TypeTests_RegisterBuiltins();
// weak_ref_create, weak_ref_alive and weak_ref_any_alive: the last group of
// the core built-ins' ids.
void WeakRef_RegisterBuiltins();
// json_stringify, json_parse, json_encode and json_decode, registered among
// the file built-ins.
void Json_RegisterBuiltins();
// Whether a handle of that ref kind and index names something that exists.
bool Ref_IsValid(uint32_t refKind, int32_t index);
// The calendar fields of the present moment under the dates' timezone
// setting (local time or UTC).
std::tm Date_GetCurrentTm();
// The extension option lookups offered to native extensions, by package and
// option name: the value as extension_get_option_value gives it, its text
// and its number (real and bool options; 0 otherwise), and the package's
// version text. Texts live in the per-frame scratch area until the next frame.
struct RValue;
void Extension_GetOptionValueByName(RValue* result, const char* extension, const char* option);
const char* Extension_GetOptionTextByName(const char* extension, const char* option);
double Extension_GetOptionRealByName(const char* extension, const char* option);
const char* Extension_GetVersionTextByName(const char* extension);
