// The registration of the global built-in variables in the table's order:
// those of the script runtime itself (the arguments of the running call and
// the constants), then the groups of the game, the room, input, the clock
// and the platform.
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM.h"
#include "Files/Extension/Extension.h"
#include "Files/Runner/GameFile.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_GlobalGroups.h"
#include "multiplayer/Rollback.h"

namespace {

bool GV_ArgumentRelative(CInstance*, int32_t, RValue* out) {
    RValue_InitReal(out, Code_GetArgumentRelative() ? 1.0 : 0.0);
    return true;
}

bool GV_Argument(CInstance*, int32_t index, RValue* out) {
    // The valid range is that of the running call, not a fixed 16: with two arguments passed, 0
    // and 1 can be read and 2 reports the error. The check must come before the array is touched.
    if (index < 0 || index >= VM_CurrentArgCount()) {
        RuntimeError_Report("illegal access of argument, argument is not provided to script");
        return false;
    }
    RValue_CopyInto(out, &VM_CurrentArgs()[index]);
    return true;
}

bool SV_Argument(CInstance*, int32_t index, RValue* value) {
    // For a write, an index outside 0 to 15 means argument 0, so 20 and -1 both write the first
    // one. The number must then still be among the arguments passed; if not, the write fails
    // without a report.
    int32_t number = index >= 0 && index <= 15 ? index : 0;
    if (number >= VM_CurrentArgCount()) return false;
    // NO_INDEX says that no element is meant: here the script's index has already been used up to
    // choose the argument, so the argument itself is replaced.
    Array_SetElement(&VM_CurrentArgs()[number], value, nullptr, NO_INDEX);
    return true;
}

// The argument's number is fixed by N, so the index is free to mean an element of an array held in
// it: argument2[4] arrives with N = 2 and index = 4. An argument that was not passed reads as
// undefined here, where argument[2] would report an error.
template <int N>
bool GV_ArgumentN(CInstance*, int32_t index, RValue* out) {
    if (VM_CurrentArgCount() <= N) {
        RValue_InitUndefined(out);
        return true;
    }
    return Array_AccessElement(out, &VM_CurrentArgs()[N], nullptr, index, false, false);
}

template <int N>
bool SV_ArgumentN(CInstance*, int32_t index, RValue* value) {
    // Reading a missing argument is allowed but writing one fails, since there is no slot to write
    // to.
    if (VM_CurrentArgCount() <= N) return false;
    Array_SetElement(&VM_CurrentArgs()[N], value, nullptr, index);
    return true;
}

// The pack expands to one registration for each number, and the comma fold runs them from left to
// right, so argument0 comes first. The name table must have at least as many entries as the
// sequence has numbers, as N indexes it directly.
template <int... N>
void RegisterArguments(std::integer_sequence<int, N...>) {
    static const char* const kNames[] = {"argument0",  "argument1",  "argument2",  "argument3",
                                         "argument4",  "argument5",  "argument6",  "argument7",
                                         "argument8",  "argument9",  "argument10", "argument11",
                                         "argument12", "argument13", "argument14", "argument15"};
    (Variable_BuiltIn_Register(kNames[N], GV_ArgumentN<N>, SV_ArgumentN<N>), ...);
}

bool GV_ArgumentCount(CInstance*, int32_t, RValue* out) {
    RValue_InitReal(out, VM_CurrentArgCount());
    return true;
}

bool GV_DebugMode(CInstance*, int32_t, RValue* out) {
    // Bit 0 of the header's first byte turns the mode off when set: a byte of 0x10 reads as 1 and
    // 0x11 as 0. Without a header the null test stops the read and the result is 0.
    RValue_InitReal(out, GameHeader != nullptr && (GameHeader[0] & 1) == 0 ? 1.0 : 0.0);
    return true;
}

bool GV_PointerInvalid(CInstance*, int32_t, RValue* out) {
    // All bits set, so it is different from the null pointer below and scripts can tell the two
    // apart.
    RValue_InitPtr(out, reinterpret_cast<void*>(~uintptr_t{0}));
    return true;
}

bool GV_PointerNull(CInstance*, int32_t, RValue* out) {
    RValue_InitPtr(out, nullptr);
    return true;
}

bool GV_Undefined(CInstance*, int32_t, RValue* out) {
    RValue_InitUndefined(out);
    return true;
}

bool GV_NaN(CInstance*, int32_t, RValue* out) {
    // NaN compares unequal to everything, itself included, so a script cannot find it by comparing
    // with this variable using ordinary floating-point rules.
    RValue_InitReal(out, std::numeric_limits<double>::quiet_NaN());
    return true;
}

bool GV_Infinity(CInstance*, int32_t, RValue* out) {
    RValue_InitReal(out, std::numeric_limits<double>::infinity());
    return true;
}

} // namespace

// The order of these calls is the order of the table, so a group must not be moved or sorted. The
// names of the script runtime come first, then the groups, and the rollback and wallpaper
// variables close the list.
void Variable_RegisterGlobalBuiltins() {
    Variable_BuiltIn_Register("argument_relative", GV_ArgumentRelative, nullptr);
    Variable_BuiltIn_Register("argument", GV_Argument, SV_Argument);
    RegisterArguments(std::make_integer_sequence<int, 16>{});
    Variable_BuiltIn_Register("argument_count", GV_ArgumentCount, nullptr);
    Variable_BuiltIn_Register("debug_mode", GV_DebugMode, nullptr);
    Variable_BuiltIn_Register("pointer_invalid", GV_PointerInvalid, nullptr);
    Variable_BuiltIn_Register("pointer_null", GV_PointerNull, nullptr);
    Variable_BuiltIn_Register("undefined", GV_Undefined, nullptr);
    Variable_BuiltIn_Register("NaN", GV_NaN, nullptr);
    Variable_BuiltIn_Register("infinity", GV_Infinity, nullptr);
    Variable_RegisterGameGlobals();
    Variable_RegisterRoomGlobals();
    Variable_RegisterInputGlobals();
    Variable_RegisterClockGlobals();
    Variable_RegisterPlatformGlobals();
    Rollback_RegisterVariables();
    Wallpaper_RegisterVariables();
}
