#pragma once
// Mistakes in a game's code that the runner would only find when it loads or
// runs it, reported by the builder with the source line instead: calls of
// functions the runner does not have or with another number of arguments
// than a built-in takes, and items of the wrong kind or number on the stack
// of straight-line code.
#include "tools/gamebuild/asm/CodeModel.h"

namespace gamebuild::asm_ {

// Whether the checks run; `[checks off]` turns them off for sources whose
// code is meant to be wrong (tests of the runner's own errors) and for
// disassemblies, which show a game file's code as it stands.
struct CheckSettings {
    bool enabled = true;
};

// Runs the checks below unless they are turned off.
void CheckCode(Game& game, const CodeModel& model);

// Every function a unit names: a script slot of the game, an extension
// function when the game has an extension chunk (whose names the builder
// does not read), or a built-in called with its registered argument count.
void CheckCalls(Game& game, const CodeModel& model);

// The stack of straight-line code, where it is known: from the start of a
// unit, with nothing on it, and after a label or a branch, with what the
// code pushes from there on above items unknown. An item taken off as
// another kind than it is, more items taken off than the code put on, and
// items left on at the end of the code fail the build.
void CheckStack(const CodeUnit& unit);

} // namespace gamebuild::asm_
