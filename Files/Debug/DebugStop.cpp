// Where the game stops for the debugger inside the VM: a breakpoint word or
// the end of a step holds the game there, breakpoints disarmed, until the
// debugger resumes, steps again or goes. Step (command 6) starts from the
// line, code and call depth of the frame that stopped.
#include <cstring>
#include <string>

#include "Files/Base/Profiler.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Debug/DebugEvaluate.h"
#include "Files/Debug/DebugServer.h"
#include "Files/Debug/DebugWire.h"

namespace {

int32_t LineAt(const VMExecFrame* frame) {
    const CCode* code = frame->code;
    if (code == nullptr || code->lineBuffer == nullptr || code->source == nullptr) return -1;
    const auto* table = reinterpret_cast<const DebugLineEntry*>(code->lineBuffer->words);
    const DebugLineEntry* entry = DebugInfo_FindEntry(
        table, code->lineBuffer->size / static_cast<int32_t>(sizeof(DebugLineEntry)), VM_ExecPos(frame));
    return entry != nullptr ? DebugInfo_GetLine(entry, code->source, nullptr) : -1;
}

int32_t SummedDepth(const VMExecFrame* frame) {
    int32_t sum = 0;
    for (const VMExecFrame* f = frame; f != nullptr; f = f->caller) sum += f->callDepth + 1;
    return sum;
}

// Whether the breakpoint the frame met (at its executing position) has a
// condition that does not hold. A step that ends there stops regardless.
bool ConditionSaysGoOn(const VMExecFrame* frame, uint32_t word) {
    if (word != VMDEBUG_BREAKPOINT_WORD || frame->buffer == nullptr) return false;
    const BreakpointSlot* slot = VMDebug_FindBreakpoint(VM_CodeWords(frame) + VM_ExecPos(frame) / 4);
    if (slot == nullptr || slot->debuggerData == nullptr) return false;
    const auto* block = static_cast<const uint8_t*>(slot->debuggerData);
    uint32_t size = 0;
    std::memcpy(&size, block, 4);
    return !Debug_ConditionHolds(block + 4, size);
}

void StopInVM(VMExecFrame* frame, uint32_t word) {
    if (g_DebugServer == nullptr) return;
    VMDebug_UnpatchBreakpoints();
    // The condition runs with the breakpoints out of the code.
    if (!ConditionSaysGoOn(frame, word)) {
        // The hold is not game time.
        Profiler::SetPaused(true);
        Debug_WaitWhilePaused();
    }
    VMDebug_PatchBreakpoints();
}

}  // namespace

void (*g_DebuggerStopHandler)(VMExecFrame* frame, uint32_t word) = StopInVM;

void Debug_Step(const uint8_t* packet, int32_t length) {
    DebugRequest request(packet, length);
    request.Skip(16);
    const int32_t kind = request.ReadS32();
    if (request.IsShort()) return;
    const VMExecFrame* frame = g_VMCurrentFrame;
    DebugStepState& step = g_DebugStepState;
    step.lastSource = frame != nullptr && frame->code != nullptr ? frame->code->source : nullptr;
    step.lastLine = frame != nullptr ? LineAt(frame) : -1;
    step.depth = frame != nullptr ? SummedDepth(frame) : 0;
    g_Debugger.paused = false;
    step.mode = kind < 0 || kind > 2 ? -1 : kind;
}

namespace {
// Set while a runtime error report waits on the debugger.
std::string s_debugErrorText;
}  // namespace

void Debug_SetErrorText(const char* text) { s_debugErrorText = text != nullptr ? text : ""; }

std::string Debug_TakeErrorText() {
    std::string text;
    text.swap(s_debugErrorText);
    return text;
}
