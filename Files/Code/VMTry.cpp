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
#include "Files/Code/VM_With.h"
#include "Files/Code/ZZQXNException.h"
#include "Platform/MemoryManager.h"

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

VMFrameMarker* CallerMarker(const VMExecFrame* frame, const VMFrameMarker* marker) {
    if (marker->callerMarkerDist < 0) return nullptr;
    return reinterpret_cast<VMFrameMarker*>(BlockTop(frame) - marker->callerMarkerDist);
}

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
        marker = CallerMarker(frame, marker);
    }
    return nullptr;
}

VMExecFrame* HandlerFrame() {
    for (VMExecFrame* frame = g_VMCurrentFrame; frame != nullptr; frame = frame->caller)
        if (FrameHandler(frame) != nullptr) return frame;
    return nullptr;
}

// Leaves the script calls of a frame above its innermost try block.
void Unwind(VMExecFrame* frame) {
    while (frame->callDepth > 0 && frame->marker != nullptr && frame->marker->tryRecords == nullptr)
        VM_LeaveFrame(frame);
}

} // namespace

bool VMTry_HasHandler() { return HandlerFrame() != nullptr; }

bool VMTry_ArmNearestHandler() {
    VMExecFrame* target = HandlerFrame();
    if (target == nullptr) return false;
    for (VMExecFrame* frame = g_VMCurrentFrame; frame != target; frame = frame->caller) Unwind(frame);
    Unwind(target);
    VMTryRecord* record = FrameHandler(target);
    int32_t pos = record->catchPos >= 0 ? record->catchPos : record->finallyPos;
    if (!VM_JumpTo(target, pos, "JS_Throw")) return false;
    g_JSThrow.resume = true;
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
    VMWith_ReleaseDeeperThan(frame, -1);
    for (VMFrameMarker* marker = frame->marker; marker != nullptr && marker->sentinel == VM_MARKER_SENTINEL;
         marker = CallerMarker(frame, marker))
        VMTry_FreeRecords(marker);
}

uint8_t* VMTry_AfterInstruction(VMExecFrame* frame, uint8_t* sp, bool* stop) {
    *stop = false;
    if (!g_JSThrow.resume) return sp;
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
    RValue_CopyInto(reinterpret_cast<RValue*>(sp), &g_JSThrow.thrown);
    frame->args = reinterpret_cast<RValue*>(top - g_resume.argOffset);
    frame->argCount = g_resume.argCount;
    g_VMArgs = frame->args;
    g_VMArgCount = frame->argCount;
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
