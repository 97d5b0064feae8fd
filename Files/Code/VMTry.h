#pragma once
// The VM side of try blocks: the records of open try blocks, finding the
// nearest one in the running frames, arranging the resume at its catch or
// finally position, and the VM loops' handling of native exceptions.
#include <cstdint>

class CInstance;
class ZZQXNException;
struct VMExecFrame;
struct VMFrameMarker;

// One open try block, chained from the marker of the function that opened
// it (newest first). Stack positions are distances from the top of the VM
// stack block, so that growing the stack keeps them valid.
struct VMTryRecord {
    VMTryRecord* next;
    CInstance* self;
    CInstance* other;
    int32_t resumeOffset;   // stack top before the hook call's two arguments
    int32_t catchPos;       // byte positions in the function's code; -1 = none
    int32_t finallyPos;
    int32_t argCount;
    int32_t argOffset;
    int32_t tempRootDepth;  // without the hook call's own entry
};

// Searches the active frames for a try block; when one exists, leaves the
// script calls up to it (every call of the frames between), releasing the
// items their callers had waiting on the VM stack, and arms the resume
// (true). Nothing changes when there is none (false).
bool VMTry_ArmNearestHandler();
// Whether some active frame has a try block that would take a throw.
bool VMTry_HasHandler();
// Forgets the frame a throw was to resume in (the end of a catch block).
void VMTry_ClearTarget();
// After the loop of a frame whose code an error stopped (`sp` the stack top
// it ended with): the items the stopping instruction left, the script calls
// that were running (their locals objects, arguments and try records) and
// the items each caller had waiting beneath its call are released, as a
// throw that no try block takes would release them.
void VMTry_UnwindStopped(VMExecFrame* frame, uint8_t* sp);
// While a native exception that no try block took leaves a frame's loop
// (an uncaught error raised out of a handler): the operands of the
// instruction it came from, still in place, the script calls that were
// running and the items each caller had waiting beneath its call are
// released, as a caught throw releases them. A frame its code stopped
// releases nothing more here (its calls were given up when it stopped).
void VMTry_UnwindUncaught(VMExecFrame* frame);
// Frees every try record still hooked on a marker (its function returns).
void VMTry_FreeRecords(VMFrameMarker* marker);
// Frees the try records of every marker of a frame and the arrays of its
// running with-blocks (its entry ends).
void VMTry_FreeFrameRecords(VMExecFrame* frame);
// The frames a throw left a throw point in (its items released once the
// raising handler returns).
extern int32_t g_VMThrowPointCount;

// After each instruction of a VM loop: with a throw armed, what the throw
// left on the frame's stack above the try block (or all of it, in a frame
// the throw ends) is released; then the target frame moves to its resume
// position with the thrown value pushed, and any other frame stops its
// loop. Returns the stack top to continue with; `stop` tells the loop to end.
uint8_t* VMTry_AfterInstruction(VMExecFrame* frame, uint8_t* sp, bool* stop);
// A native exception caught by a VM loop: rethrown into a try block of the
// running frames (then as VMTry_AfterInstruction), or raised again out of
// the loop when no try block takes it.
uint8_t* VMTry_CatchNative(VMExecFrame* frame, const ZZQXNException& exception, bool* stop);
