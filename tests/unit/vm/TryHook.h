#pragma once
// Assembler text of the tests that run code inside a try block.

// Opens a try block whose catch code starts at byte 4, right after the
// `b main` its script starts with, and which has no finally: the hook's
// finally and catch offsets pushed as values, then the hook.
inline constexpr char kTryCatchAtFour[] =
    "    push.i.e -1\n"
    "    conv.i.v\n"
    "    push.i.e 4\n"
    "    conv.i.v\n"
    "    call.i @@try_hook@@ 2\n"
    "    popz.v\n";
