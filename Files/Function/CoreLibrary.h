#pragma once
// The registration functions of the core script library that the start-up's
// registration driver calls, and the library's services other areas use.
#include <cstdint>
#include <ctime>
#include <string>

struct RValue;

// Every core built-in of types, methods, arrays, maths, random numbers,
// strings and geometry, in the order that fixes their ids.
void InitMathFunctions();
// The events, alarms, variables and structs, dates, game speed and extension
// options, with the debug and call-stack built-ins among them.
void InitMiscFunctions();
// The type tests, methods, typeof, instanceof and is_instanceof: the first
// block of InitMathFunctions.
void TypeTests_RegisterBuiltins();
// weak_ref_create, weak_ref_alive and weak_ref_any_alive: the last block of
// InitMathFunctions.
void WeakRef_RegisterBuiltins();

// A walk over part of an array: `count` items from `start`, one `step`
// (+1 or -1) apart.
struct ArrayRange {
    int32_t start;
    int32_t count;
    int32_t step;
};
// The offset-and-count rule of the array built-ins for an array of length n:
// negative offsets count from the end, negative counts walk backward, and no
// position at or beyond n is visited.
ArrayRange Array_ResolveRange(int32_t n, double offset, double count);

// -1, 0 or 1 (NaN gives -1, -0 gives 0).
double Math_Sign(double x);
double Math_DegToRad(double degrees);

// The format with each "{i}" (i below argCount) replaced by argument text i;
// other braces and text are copied as they are. A null format gives "".
std::string String_SubstitutePlaceholders(const char* format, const char* const* argTexts, int32_t argCount);

// json_stringify, json_parse, json_encode and json_decode, registered among
// the file built-ins.
void Json_RegisterBuiltins();
// Whether a handle of that ref kind and index names something that exists.
bool Ref_IsValid(uint32_t refKind, int32_t index);
// The name of an asset (kind: the low 24 bits of its ref kind), or null
// when there is no such asset.
const char* Asset_GetName(int32_t index, uint32_t assetKind);
// Sizes of handle tables that Ref_IsValid reads (stand-ins until their
// subsystems provide them).
extern int32_t g_VertexBufferCount;
extern int32_t g_NextSurfaceId;
bool TimeSource_Exists(int32_t index);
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
