// Where the game stops for the debugger inside the VM: a breakpoint word or
// the end of a step holds the game there, breakpoints disarmed, until the
// debugger resumes, steps again or goes. Step (command 6) starts from the
// line, code and call depth of the frame that stopped.
#include <string>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMDebugInfo.h"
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

void StopInVM(VMExecFrame*, uint32_t) {
    if (g_DebugServer == nullptr) return;
    VMDebug_UnpatchBreakpoints();
    Debug_WaitWhilePaused();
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
