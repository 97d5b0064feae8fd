// Getters of typed handles (ref values of a given RefKind).
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"

// Reads handle arguments in two stages: Arg_GetRefTyped settles the kind and yields an index or
// -1, then the bounded and validated forms test that index against a table or a callback. Those
// later tests only report; the index is returned unchanged.
int32_t Arg_GetRefTyped(RValue* args, int index, uint32_t expectedKind, bool quiet) {
    const RValue* arg = &args[index];
    switch (arg->kind & KIND_MASK) {
    case KIND_UNDEFINED:
    case KIND_OBJECT:
        if (!quiet)
            RuntimeError_Report("%s argument %d incorrect type (%s) expecting a %s", Builtin_GetName(CurrentBuiltin),
                                index + 1, RValue_KindName(arg), RefKind_GetName(expectedKind));
        return -1;
    case KIND_REF:
        if (RValue_RefKindOf(arg) == expectedKind) return RValue_RefIndexOf(arg);
        if (!quiet)
            RuntimeError_Report("%s argument %d incorrect type (%s) expecting a %s", Builtin_GetName(CurrentBuiltin),
                                index + 1, RefKind_GetName(RValue_RefKindOf(arg)), RefKind_GetName(expectedKind));
        return -1;
    // A plain 7 gives 7 whatever kind is expected. Reports made by Arg_GetInt32 are not silenced
    // by quiet.
    default: return Arg_GetInt32(args, index);
    }
}

int32_t Arg_GetRefBounded(RValue* args, int index, uint32_t expectedKind, int32_t bound, void* const* table,
                          bool skipCheck, bool quiet) {
    int32_t ref = Arg_GetRefTyped(args, index, expectedKind, quiet);
    // The range tests come first so that table is never read with a bad index; bound 10 admits 0
    // to 9. quiet covers only the first stage, so its -1 is still reported here unless skipCheck
    // is set.
    if (!skipCheck && (ref < 0 || ref >= bound || (table && !table[ref])))
        RuntimeError_Report("%s argument %d invalid reference to (%s) - requested %d max is %d",
                            Builtin_GetName(CurrentBuiltin), index + 1, RefKind_GetName(expectedKind), ref, bound);
    return ref;
}

int32_t Arg_GetRefValidated(RValue* args, int index, uint32_t expectedKind, RefValidator validator, bool skipCheck,
                            bool quiet) {
    int32_t ref = Arg_GetRefTyped(args, index, expectedKind, quiet);
    // The validator also receives -1 from a failed first stage.
    if (validator && !skipCheck && !validator(ref))
        RuntimeError_Report("%s argument %d invalid reference to (%s) - requested %d", Builtin_GetName(CurrentBuiltin),
                            index + 1, RefKind_GetName(expectedKind), ref);
    return ref;
}
