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

// Code a script starts with whose try block starts after it: a throw there
// is caught at byte 4, which shows the thrown value and makes the run end
// with "caught".
inline constexpr char kShowCaughtAtFour[] =
    "    b main\n"
    "    call.i show_debug_message 1\n"
    "    popz.v\n"
    "    call.i @@finish_catch@@ 0\n"
    "    popz.v\n"
    "    call.i @@try_unhook@@ 0\n"
    "    popz.v\n"
    "    push.s \"caught\"\n"
    "    conv.s.v\n"
    "    ret.v\n"
    "main:\n";
