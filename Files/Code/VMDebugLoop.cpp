// The checking loop: decodes every instruction word from the code itself,
// hands breakpoint words and step stops to the debugger, and otherwise runs
// instructions and throws exactly as the prepared loop does.
#include "Files/Code/VMDebugLoop.h"

#include "Files/Code/Code_Unit.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Code/VMTry.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Code/VM_StackItems.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Debug/Debug.h"

namespace {

int32_t LineOf(const VMExecFrame* frame, int32_t pos) {
    const CCode* code = frame->code;
    if (code == nullptr || code->lineBuffer == nullptr || code->source == nullptr) return -1;
    const auto* table = reinterpret_cast<const DebugLineEntry*>(code->lineBuffer->words);
    const DebugLineEntry* entry =
        DebugInfo_FindEntry(table, code->lineBuffer->size / static_cast<int32_t>(sizeof(DebugLineEntry)), pos);
    return entry != nullptr ? DebugInfo_GetLine(entry, code->source, nullptr) : -1;
}

// Script calls running in every active frame, each entry counted too.
int32_t SummedDepth() {
    int32_t sum = 0;
    for (VMExecFrame* f = g_VMCurrentFrame; f != nullptr; f = f->caller) sum += f->callDepth + 1;
    return sum;
}

// Whether a single step ends at this position; records the stop when it does.
bool StepStops(const VMExecFrame* frame, int32_t pos) {
    DebugStepState& step = g_DebugStepState;
    const char* source = frame->code != nullptr ? frame->code->source : nullptr;
    if (step.mode < 0 || source == nullptr) return false;
    int32_t line = LineOf(frame, pos);
    bool otherSource = source != step.lastSource;
    if (!otherSource && line == step.lastLine) return false;
    int32_t depth = SummedDepth();
    bool stop = step.mode == 0 ? true : step.mode == 2 ? otherSource && depth <= step.depth : depth <= step.depth;
    if (stop) {
        step.lastSource = source;
        step.lastLine = line;
        step.depth = depth;
    }
    return stop;
}

// The word a breakpoint replaced at this code address (the breakpoint word
// itself when no slot holds the address).
uint32_t SavedWord(const uint32_t* address) {
    for (const BreakpointSlot& slot : g_BreakpointTable.slots)
        if (slot.address == address) return slot.savedWord;
    return vm::BREAKPOINT_WORD;
}

void StopInDebugger(VMExecFrame* frame, uint32_t word) {
    // The debugger's own code runs on past its breakpoints.
    if (Debug_Evaluating()) return;
    g_VMCurrentFrame = frame;
    if (g_DebuggerStopHandler != nullptr) g_DebuggerStopHandler(frame, word);
    // A step asked for now is also seen by the frames this one returns to,
    // whose plain loops check their limit before each instruction.
    if (Debug_LoopActive()) VM_DivertRunningFrames();
}

// Runs the instruction at `pos`; `following` gets the position after it
// by its word's length (-1 when it did not run).
uint8_t* RunInstruction(VMExecFrame* frame, uint8_t* sp, int32_t pos, int32_t* following) {
    *following = -1;
    const uint32_t* ip = frame->buffer->words + (pos >> 2);
    uint32_t word = *ip;
    // The executing position (VM_ExecPos) follows the instruction number.
    VM_SetNext(frame, frame->buffer->offsetMap[pos >> 2] + 1);
    bool stepStop = StepStops(frame, pos);
    if (stepStop || g_DebugStepState.stopRequest) {
        g_DebugStepState.stopRequest = false;
        g_DebugStepState.mode = -1;
        // At a breakpoint the stop is the breakpoint's, once: with a
        // condition, only when it holds.
        if (word != vm::BREAKPOINT_WORD) StopInDebugger(frame, vm::STEP_STOP_WORD);
    }
    if (word == vm::BREAKPOINT_WORD) {
        StopInDebugger(frame, word);
        // The debugger has seen the breakpoint: the instruction under it
        // runs. It may have removed the breakpoint meanwhile, which put the
        // word back and freed its slot.
        word = *ip;
        if (word == vm::BREAKPOINT_WORD) word = SavedWord(ip);
        if (word == vm::BREAKPOINT_WORD) {
            VM_Error(frame, "DoBreak :: Unhandled break instruction %08x", word);
            VM_StopRunningCode(frame);
            return sp;
        }
    }
    int32_t length = static_cast<int32_t>(vm::InstructionLength(word));
    if (pos + length > VM_CodeSize(frame)) {
        VM_Error(frame, "VM :: Execution Error - instruction at %d runs past the end of the code", pos);
        VM_StopRunningCode(frame);
        return sp;
    }
    int32_t number = frame->buffer->offsetMap[pos >> 2];
    VM_SetNext(frame, number + 1);
    *following = pos + length;
    g_VMCurrentFrame = frame;
    // The general handler of the word as the code holds it now, with a
    // cache of its own (the prepared instruction's serves the prepared word).
    VMOp op{g_VMHandlerTable[vm::SlotOf(word)], ip + 1, word, -1, {}};
    // A handler that ends the entry's code answers null: the stack stays.
    uint8_t* top = op.handler(&op, sp, frame);
    return top != nullptr ? top : sp;
}

} // namespace

uint8_t* VM_RunLoopDebug(VMExecFrame* frame, uint8_t* sp, bool* stopped) {
    *stopped = false;
    g_VMCurrentFrame = frame;
    // The position of the next instruction: after one that went on to the
    // next, by the length of its word as it stands (the code's own word
    // under a breakpoint); after a transfer, where the transfer went.
    int32_t pos = frame->buffer->positions[VM_NextNumber(frame)];
    for (;;) {
        if (pos >= VM_CodeSize(frame)) {
            if (frame->callDepth <= 0) break;
            sp = VM_LeaveAtEndOfCode(frame);
            pos = frame->buffer->positions[VM_NextNumber(frame)];
            continue;
        }
        if (sp < frame->block + VM_STACK_RESERVE) {
            uint8_t* grown = VM_GrowStack(sp, frame);
            if (grown == nullptr) {
                // Refused: the instruction has no room to run. The error's
                // throw resumes at its catch, or the code stops.
                if (!g_JSThrow.resume) {
                    VM_StopRunningCode(frame);
                    break;
                }
                sp = VMTry_AfterInstruction(frame, sp, stopped);
                if (*stopped) break;
                pos = frame->buffer->positions[VM_NextNumber(frame)];
                continue;
            }
            sp = grown;
        }
        // The throw a limit raised for is seen after the instruction.
        bool stop = false;
        const VMBuffer* buffer = frame->buffer;
        const int32_t onNext = frame->buffer->offsetMap[pos >> 2] + 1;
        int32_t following = -1;
        try {
            sp = RunInstruction(frame, sp, pos, &following);
            g_VMCurrentFrame = frame;
            sp = VMTry_AfterInstruction(frame, sp, &stop);
        } catch (const ZZQXNException& exception) {
            uint8_t* resumed = VMTry_CatchNative(frame, exception, &stop);
            if (resumed != nullptr) sp = resumed;
        }
        if (stop) {
            *stopped = true;
            break;
        }
        // Neither a step nor a stop asked for: the plain loop goes on from
        // the frame's next instruction.
        if (!Debug_LoopActive()) break;
        bool wentOn = following >= 0 && frame->buffer == buffer && VM_NextNumber(frame) == onNext;
        pos = wentOn ? following : frame->buffer->positions[VM_NextNumber(frame)];
    }
    return sp;
}

uint8_t* VM_DebugBreakpointOp(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    // The loop (or the handler that ran this instruction itself) made the
    // next instruction the frame's next; the checking loop starts at this one.
    VM_SetNext(frame, static_cast<int32_t>(op - frame->ops));
    // A throw resuming in an outer frame is still on its way: the plain
    // loop's test before its next instruction sees it.
    bool stopped = false;
    return VM_RunLoopDebug(frame, sp, &stopped);
}
