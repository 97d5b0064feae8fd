// Try blocks in the VM: the hook and unhook built-ins, the search for the
// nearest try block across the running frames, unwinding the script calls
// above it, and resuming at its catch or finally position.
#include "Files/Code/VMTry.h"

#include <cstring>

#include "Files/Code/GCHooks.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Code/VMStackRelease.h"
#include "Files/Code/VMStackShape.h"
#include "Files/Code/VM_StackItems.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/VM_With.h"
#include "Files/Code/ZZQXNException.h"
#include "Platform/GrowDoubling.h"
#include "Platform/MemoryManager.h"

int32_t g_VMThrowPointCount = 0;

namespace {

// Where an armed throw continues.
struct ResumeState {
    VMExecFrame* target;
    int32_t stackOffset;    // from the block top
    int32_t argOffset;      // from the block top
    int32_t argCount;
    int32_t tempRootDepth;
};
ResumeState g_resume = {nullptr, 0, 0, 0, 0};

uint8_t* BlockTop(const VMExecFrame* frame) { return frame->block + frame->blockSize; }

// The innermost try record of a frame, searching its markers from the
// innermost outward (at most one per running call and the entry's own).
VMTryRecord* FrameHandler(const VMExecFrame* frame) {
    VMFrameMarker* marker = frame->marker;
    for (int32_t i = 0; marker != nullptr && i <= frame->callDepth; ++i) {
        if (marker->sentinel != VM_MARKER_SENTINEL) return nullptr;
        if (marker->tryRecords != nullptr) {
            VMTryRecord* head = marker->tryRecords;
            return head->catchPos >= 0 || head->finallyPos >= 0 ? head : nullptr;
        }
        marker = marker->caller.marker;
    }
    return nullptr;
}

VMExecFrame* HandlerFrame() {
    for (VMExecFrame* frame = g_VMCurrentFrame; frame != nullptr; frame = frame->caller)
        if (FrameHandler(frame) != nullptr) return frame;
    return nullptr;
}

// Where a throw left a frame's innermost running function: the instruction
// whose handler raised it (or called the native code that did), and the
// part of the stack whose items are released once that handler returns.
struct ThrowPoint {
    VMExecFrame* frame;
    const uint32_t* words;
    int32_t size;
    int32_t start;
    int32_t pos;
    int32_t baseDist;   // the function's stack begins here (its marker), from the block top
    int32_t limitDist;  // items deeper than this are kept (a try block resumes there)
};
ThrowPoint* g_throwPoints = nullptr;
int32_t g_throwPointCapacity = 0;

ThrowPoint* FindThrowPoint(const VMExecFrame* frame) {
    for (int32_t i = 0; i < g_VMThrowPointCount; ++i)
        if (g_throwPoints[i].frame == frame) return &g_throwPoints[i];
    return nullptr;
}

void ForgetThrowPoint(const VMExecFrame* frame) {
    // Most frames end with no throw on record anywhere.
    if (g_VMThrowPointCount == 0) return;
    ThrowPoint* point = FindThrowPoint(frame);
    if (point != nullptr) *point = g_throwPoints[--g_VMThrowPointCount];
    if (g_VMThrowPointCount == 0) {
        MemoryManager::Free(g_throwPoints);
        g_throwPoints = nullptr;
        g_throwPointCapacity = 0;
    }
}

void NoteThrowPoint(VMExecFrame* frame, int32_t limitDist) {
    if (frame->marker == nullptr || frame->buffer == nullptr || frame->code == nullptr) return;
    ThrowPoint* point = FindThrowPoint(frame);
    // A handler that reports a second error before it returns throws again
    // while the first throw waits to resume: the frame has moved on to the
    // catch position since, and its throw point is still the first one.
    if (point != nullptr && g_JSThrow.resume) return;
    if (point == nullptr) {
        if (!GrowDoubling(g_throwPoints, g_VMThrowPointCount, g_throwPointCapacity, 4)) return;
        point = &g_throwPoints[g_VMThrowPointCount++];
    }
    int32_t baseDist = static_cast<int32_t>(BlockTop(frame) - reinterpret_cast<uint8_t*>(frame->marker));
    *point = ThrowPoint{frame, VM_CodeWords(frame), VM_CodeSize(frame), frame->code->start, VM_ExecPos(frame), baseDist,
                        limitDist < 0 ? baseDist : limitDist};
}

// Releases what the instruction a throw came from left on the stack, now
// that its handler has returned `sp` (null: it ended in a native exception).
void ReleaseThrowPoint(VMExecFrame* frame, uint8_t* sp) {
    ThrowPoint* point = FindThrowPoint(frame);
    if (point == nullptr) return;
    ThrowPoint at = *point;
    ForgetThrowPoint(frame);
    // Native code may have run since the throw.
    VMStackShape_NextThrow();
    // Shapes, and the instruction word, as the code has them without the
    // breakpoints' words.
    VMDebugWordsOut wordsOut;
    VMShapeStep step;
    if (!VMStackShape_At(at.words, at.size, at.start, at.pos, &step)) return;
    uint8_t* top = BlockTop(frame);
    VMStack_ReleaseAtThrow(step, at.words[at.pos / 4], sp, top - at.baseDist, top - at.limitDist);
}

// Releases the items a function had on the stack beneath the call it is
// returning from (its call is left for a throw): they lie from `top`, just
// above the callee's arguments, to its marker, down to `limit`.
void ReleaseCallerItems(VMExecFrame* frame, uint8_t* top, uint8_t* limit) {
    if (frame->marker == nullptr || frame->code == nullptr) return;
    VMDebugWordsOut wordsOut;
    VMShapeStep step;
    if (!VMStackShape_At(VM_CodeWords(frame), VM_CodeSize(frame), frame->code->start, VM_ExecPos(frame), &step)) return;
    VMShape waiting;
    if (!waiting.AssignPrefix(step.before, step.before.count - step.pops)) return;
    VMStack_ReleaseItems(top, reinterpret_cast<uint8_t*>(frame->marker), limit, waiting);
}

// Leaves the script calls of a frame, releasing the items each caller had
// waiting beneath its call: up to the function holding `record` (whose
// items from its try block's resume position on are kept), or all of them.
void Unwind(VMExecFrame* frame, const VMTryRecord* record) {
    while (frame->callDepth > 0 && frame->marker != nullptr &&
           (record == nullptr || frame->marker->tryRecords == nullptr)) {
        uint8_t* top = VM_LeaveFrame(frame);
        uint8_t* limit = reinterpret_cast<uint8_t*>(frame->marker);
        if (record != nullptr && frame->marker != nullptr && frame->marker->tryRecords == record)
            limit = BlockTop(frame) - record->resumeOffset;
        ReleaseCallerItems(frame, top, limit);
    }
}

} // namespace

bool VMTry_HasHandler() { return HandlerFrame() != nullptr; }

void VMTry_UnwindStopped(VMExecFrame* frame, uint8_t* sp) {
    if (frame->marker == nullptr || frame->buffer == nullptr || frame->code == nullptr) return;
    VMStackShape_NextThrow();
    if (frame->stopPos >= 0 && frame->stopPos < VM_CodeSize(frame)) {
        VMDebugWordsOut wordsOut;
        VMShapeStep step;
        if (VMStackShape_At(VM_CodeWords(frame), VM_CodeSize(frame), frame->code->start, frame->stopPos, &step)) {
            auto* base = reinterpret_cast<uint8_t*>(frame->marker);
            VMStack_ReleaseAtThrow(step, VM_CodeWords(frame)[frame->stopPos / 4], sp, base, base);
        }
    }
    frame->callDepth = frame->stopDepth;
    while (frame->callDepth > 0 && frame->marker != nullptr && frame->marker->sentinel == VM_MARKER_SENTINEL) {
        uint8_t* top = VM_LeaveFrame(frame);
        ReleaseCallerItems(frame, top, reinterpret_cast<uint8_t*>(frame->marker));
    }
    VM_StopRunningCode(frame);
}

void VMTry_UnwindUncaught(VMExecFrame* frame) {
    if (!frame->stopped && frame->marker != nullptr && frame->buffer != nullptr && frame->code != nullptr) {
        if (FindThrowPoint(frame) != nullptr) {
            // A throw armed earlier waits for this handler's return: its
            // point names the same instruction.
            ReleaseThrowPoint(frame, nullptr);
        } else {
            VMStackShape_NextThrow();
            VMDebugWordsOut wordsOut;
            VMShapeStep step;
            const int32_t pos = VM_ExecPos(frame);
            if (VMStackShape_At(VM_CodeWords(frame), VM_CodeSize(frame), frame->code->start, pos, &step)) {
                auto* base = reinterpret_cast<uint8_t*>(frame->marker);
                VMStack_ReleaseAtThrow(step, VM_CodeWords(frame)[pos / 4], nullptr, base, base);
            }
        }
    }
    while (frame->callDepth > 0 && frame->marker != nullptr && frame->marker->sentinel == VM_MARKER_SENTINEL) {
        uint8_t* top = VM_LeaveFrame(frame);
        ReleaseCallerItems(frame, top, reinterpret_cast<uint8_t*>(frame->marker));
    }
}

bool VMTry_ArmNearestHandler() {
    VMExecFrame* target = HandlerFrame();
    if (target == nullptr) return false;
    VMStackShape_NextThrow();
    VMTryRecord* record = FrameHandler(target);
    // Frames between end with the throw: every call in them is left.
    for (VMExecFrame* frame = g_VMCurrentFrame; frame != target; frame = frame->caller) {
        NoteThrowPoint(frame, -1);
        Unwind(frame, nullptr);
    }
    bool sameFunction = target->marker != nullptr && target->marker->tryRecords == record;
    NoteThrowPoint(target, sameFunction ? record->resumeOffset : -1);
    Unwind(target, record);
    int32_t pos = record->catchPos >= 0 ? record->catchPos : record->finallyPos;
    if (!VM_JumpTo(target, pos, "JS_Throw")) return false;
    g_JSThrow.resume = true;
    VM_DivertRunningFrames();
    g_resume.target = target;
    g_resume.stackOffset = record->resumeOffset;
    g_resume.argOffset = record->argOffset;
    g_resume.argCount = record->argCount;
    g_resume.tempRootDepth = record->tempRootDepth;
    return true;
}

void VMTry_ClearTarget() { g_resume.target = nullptr; }

void VMTry_FreeRecords(VMFrameMarker* marker) {
    while (marker->tryRecords != nullptr) {
        VMTryRecord* record = marker->tryRecords;
        marker->tryRecords = record->next;
        MemoryManager::Free(record);
    }
}

void VMTry_FreeFrameRecords(VMExecFrame* frame) {
    ForgetThrowPoint(frame);
    VMWith_ReleaseDeeperThan(frame, -1);
    for (VMFrameMarker* marker = frame->marker; marker != nullptr && marker->sentinel == VM_MARKER_SENTINEL;
         marker = marker->caller.marker)
        VMTry_FreeRecords(marker);
}

uint8_t* VMTry_AfterInstruction(VMExecFrame* frame, uint8_t* sp, bool* stop) {
    *stop = false;
    if (!g_JSThrow.resume) return sp;
    ReleaseThrowPoint(frame, sp);
    if (g_resume.target != frame) {
        // The throw resumes in an outer frame once the native code between returns.
        *stop = true;
        return sp;
    }
    g_JSThrow.resume = false;
    VMWith_ReleaseDeeperThan(frame, g_resume.stackOffset);
    uint8_t* top = BlockTop(frame);
    if (g_resume.stackOffset + static_cast<int32_t>(sizeof(RValue)) > frame->blockSize - VM_STACK_RESERVE ||
        g_resume.argOffset < 0 || g_resume.argOffset > frame->blockSize) {
        VM_Error(frame, "JS_Throw :: Execution Error - the try block's stack position is outside the VM stack");
        VM_StopRunningCode(frame);
        *stop = true;
        return sp;
    }
    sp = top - g_resume.stackOffset - sizeof(RValue);
    VM_StoreCopy(sp, &g_JSThrow.thrown);
    frame->args = reinterpret_cast<RValue*>(top - g_resume.argOffset);
    frame->argCount = g_resume.argCount;
    g_VMCurrentFrame = frame;
    int32_t depth = GCTempRoots_Depth();
    if (depth > g_resume.tempRootDepth) GCTempRoots_Pop(depth - g_resume.tempRootDepth);
    return sp;
}

uint8_t* VMTry_CatchNative(VMExecFrame* frame, const ZZQXNException& exception, bool* stop) {
    g_VMCurrentFrame = frame;
    if (!VMTry_HasHandler()) throw ZZQXNException(exception);
    JS_RethrowValue(exception);
    return VMTry_AfterInstruction(frame, nullptr, stop);
}

void F_TryHook(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    VMExecFrame* frame = g_VMCurrentFrame;
    if (frame == nullptr || frame->marker == nullptr || argc < 2) return;
    // Only a hook called from code has its arguments on the frame's stack,
    // the place a throw resumes at.
    auto* at = reinterpret_cast<uint8_t*>(args);
    if (at < frame->block || at + 32 > BlockTop(frame)) return;
    auto* record = static_cast<VMTryRecord*>(MemoryManager::Alloc(sizeof(VMTryRecord), __FILE__, __LINE__, true));
    if (record == nullptr) return;
    uint8_t* top = BlockTop(frame);
    record->next = frame->marker->tryRecords;
    record->self = frame->self;
    record->other = frame->other;
    record->resumeOffset = static_cast<int32_t>(top - (reinterpret_cast<uint8_t*>(args) + 32));
    record->catchPos = RValue_ToInt32(&args[0]);
    record->finallyPos = RValue_ToInt32(&args[1]);
    record->argCount = frame->argCount;
    record->argOffset = static_cast<int32_t>(top - reinterpret_cast<uint8_t*>(frame->args));
    record->tempRootDepth = GCTempRoots_Depth() - 1;
    frame->marker->tryRecords = record;
}

void F_TryUnhook(RValue&, CInstance*, CInstance*, int, RValue*) {
    VMExecFrame* frame = g_VMCurrentFrame;
    if (frame == nullptr || frame->marker == nullptr) return;
    VMTryRecord* record = frame->marker->tryRecords;
    if (record == nullptr) return;
    frame->self = record->self;
    frame->other = record->other;
    frame->marker->tryRecords = record->next;
    MemoryManager::Free(record);
}
