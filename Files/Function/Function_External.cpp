// The external-call built-ins: a script binds a function of a native shared
// library by name and calls it. They check the arguments; the native
// extension layer owns the libraries and the table of bound functions.
#include "Files/Function/Function_External.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Extension/Extension.h"

namespace {

constexpr int32_t EXTERNAL_FIXED_ARGS = 5;
constexpr int32_t EXTERNAL_MAX_ARGS = 16;
// Above this many arguments every argument must be a real.
constexpr int32_t EXTERNAL_MAX_MIXED_ARGS = 4;
constexpr int32_t EXTERNAL_TYPE_STRING = 1;

// library, function, calling convention, result type, n, then n argument types.
void F_ExternalDefine(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1.0);
    if (argc < EXTERNAL_FIXED_ARGS) {
        RuntimeError_Report("Wrong number of arguments to external_define()");
        return;
    }
    const char* library = Arg_GetString(args, 0);
    const char* function = Arg_GetString(args, 1);
    int32_t convention = Arg_GetInt32(args, 2);
    int32_t resultType = Arg_GetInt32(args, 3);
    int32_t count = Arg_GetInt32(args, 4);
    if (count < 0 || static_cast<int64_t>(count) + EXTERNAL_FIXED_ARGS != argc) {
        RuntimeError_Report("Wrong number of arguments to external_define()");
        return;
    }
    if (count > EXTERNAL_MAX_ARGS) {
        RuntimeError_Report("DLL functions can have at most 16 arguments");
        return;
    }
    bool isString[EXTERNAL_MAX_ARGS] = {};
    for (int32_t i = 0; i < count; ++i) {
        int32_t type = Arg_GetInt32(args, EXTERNAL_FIXED_ARGS + i);
        if (count > EXTERNAL_MAX_MIXED_ARGS && type != 0) {
            RuntimeError_Report("DLL functions with more than 4 arguments cannot have string arguments");
            return;
        }
        isString[i] = type == EXTERNAL_TYPE_STRING;
    }
    int32_t id = Extension_DefineExternal(library, function, convention, count, isString,
                                          resultType == EXTERNAL_TYPE_STRING);
    if (id == -1) {
        RuntimeError_Report("Error defining an external function.");
        return;
    }
    RValue_InitReal(&result, id);
}

void F_ExternalCall(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1, -1)) return;
    int32_t id = Arg_GetInt32(args, 0);
    if (id < 0) {
        RValue_InitReal(&result, -1.0);
        return;
    }
    Extension_CallDLLFunction(self, other, id, argc - 1, args + 1, &result);
}

void F_ExternalFree(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 1 && RValue_IsString(&args[0])) Extension_FreeLibrary(Arg_GetString(args, 0));
}

constexpr BuiltinTableEntry EXTERNAL_BUILTINS[] = {
    {"external_define", F_ExternalDefine, -1},
    {"external_call", F_ExternalCall, -1},
    {"external_free", F_ExternalFree, 1},
};

} // namespace

void External_RegisterBuiltins() { Builtin_RegisterTable(EXTERNAL_BUILTINS); }
