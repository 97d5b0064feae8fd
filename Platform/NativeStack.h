#pragma once
// How much of the calling thread's native stack is left. Native code that
// runs bytecode again (a constructor calling new, a method called by a
// built-in) nests one native frame chain per level; a script that recurses
// that way must get an error before the stack runs out, not a crash.

// True when less than `reserve` bytes of the thread's stack lie below the
// caller. A thread whose stack bounds cannot be read is never short.
bool NativeStack_Short(unsigned long reserve);
