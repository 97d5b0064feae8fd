// qxn_release_mode: a true argument installs the untested fast routines of
// the grid accessors and the vertex writers, a false one the bounds-tested
// ones; the switch itself belongs to start-up.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Function/Function_ReleaseMode.h"
#include "Quoxel.h"

namespace {

void F_QxnReleaseMode(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SetReleaseMode(Arg_GetReal(args, 0) < 0.5 ? 1 : 0);
}

constexpr BuiltinTableEntry RELEASE_MODE_BUILTINS[] = {
    {"qxn_release_mode", F_QxnReleaseMode, 1},
};

}  // namespace

void ReleaseMode_RegisterBuiltins() { Builtin_RegisterTable(RELEASE_MODE_BUILTINS); }
