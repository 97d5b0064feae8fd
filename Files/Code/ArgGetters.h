#pragma once
// Typed access to built-in arguments. Each getter converts what it can and
// reports what it cannot ("%s argument %d incorrect type (%s) expecting a
// Number (ZZWR)" and its sisters, starting with the running built-in's name),
// then returns its default; with errors suppressed the default comes silently.
#include <cstdint>

#include "Files/Code/DoubleTrunc.h"
#include "Files/Code/RValue.h"

struct RValueArray;

// The usual message of a built-in called with a count it does not take.
constexpr const char* ARG_COUNT_MESSAGE = "%s() - wrong number of parameters";
// True when min <= argc <= max (max -1: no upper bound). Otherwise reports
// `message` with the running built-in's name for %s and answers false; the
// built-in then returns without reading its arguments.
bool Arg_CheckCount(int argc, int min, int max, const char* message = ARG_COUNT_MESSAGE);
inline bool Arg_CheckCount(int argc, int count) { return argc == count || Arg_CheckCount(argc, count, count); }
// Argument `index` when the call has it, else a shared undefined value: an
// optional argument is never read past argc.
RValue* Arg_Optional(int argc, RValue* args, int index);

// The number getters' whole conversions. The getters below take a plain
// number, by far the commonest argument, inline and call these for the rest.
double Arg_ConvertReal(RValue* args, int index);
float Arg_ConvertFloat(RValue* args, int index);
int32_t Arg_ConvertInt32(RValue* args, int index);
bool Arg_ConvertBool(RValue* args, int index);

inline double Arg_GetReal(RValue* args, int index) {
    return RValue_IsNumber(&args[index]) ? args[index].real : Arg_ConvertReal(args, index);
}
inline float Arg_GetFloat(RValue* args, int index) {
    return RValue_IsNumber(&args[index]) ? static_cast<float>(args[index].real) : Arg_ConvertFloat(args, index);
}
// A handle (an instance's, a sprite's, ...), the next commonest, is its index.
inline int32_t Arg_GetInt32(RValue* args, int index) {
    if (!RValue_IsNumber(&args[index]))
        return RValue_IsRef(&args[index]) ? args[index].v32 : Arg_ConvertInt32(args, index);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Double_TruncToInt64(args[index].real))));
}
uint32_t Arg_GetUint32(RValue* args, int index);
int64_t Arg_GetInt64(RValue* args, int index);
// A bool (a script's true or false) is the other common kind here; it is
// true when not 0, NaN included.
inline bool Arg_GetBool(RValue* args, int index) {
    const uint32_t kind = RValue_Kind(&args[index]);
    if (kind == KIND_NUMBER) return args[index].real > 0.5;
    if (kind == KIND_BOOL) return args[index].real != 0.0;
    return Arg_ConvertBool(args, index);
}
// Valid until the end of the frame (non-string arguments give their text form).
const char* Arg_GetString(RValue* args, int index);
void* Arg_GetPtr(RValue* args, int index);
int64_t Arg_GetPtrOrInt(RValue* args, int index);
RValueArray* Arg_GetArray(RValue* args, int index, bool forWrite);
ZZObjectBase* Arg_GetStruct(RValue* args, int index);
// A method value: the argument itself, or one made for a function id (valid until the end of the frame).
RValue* Arg_GetCallable(RValue* args, int index, CInstance* self, CInstance* other);
// The index of a typed handle of the expected kind; a plain number is taken as the index.
int32_t Arg_GetRefTyped(RValue* args, int index, uint32_t expectedKind, bool quiet);
int32_t Arg_GetRefBounded(RValue* args, int index, uint32_t expectedKind, int32_t bound, void* const* table,
                          bool skipCheck, bool quiet);
using RefValidator = bool (*)(int32_t index);
int32_t Arg_GetRefValidated(RValue* args, int index, uint32_t expectedKind, RefValidator validator, bool skipCheck,
                            bool quiet);
// Whether the built-in runs with an instance as self (not a struct or nothing).
bool Arg_SelfIsInstance(CInstance* self);
// Reports when self is not an instance; the built-in goes on either way.
void Arg_RequireInstanceSelf(CInstance* self);
