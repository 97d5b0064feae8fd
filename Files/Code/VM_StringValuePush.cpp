// push.s and conv.s.v in one handler: the string's record goes on the stack
// as a value at once. A missing string, or a stack that needs the loop's
// attention between the two, runs the push alone with its own handler, so
// that what the code does and reports stays that of the two instructions
// run one by one.
#include "Files/Code/VM_StringValuePush.h"

#include "Files/Code/SharedString.h"
#include "Files/Code/VM.h"
#include "Files/Code/VM_ConstantStrings.h"
#include "Files/Code/VM_FastHandlers.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Code/VM_StackItems.h"

namespace {

// The push alone, as its unjoined handler runs it.
[[gnu::noinline]] uint8_t* RunPushOnly(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    return frame->buffer->unfused[op - frame->ops](op, sp, frame);
}

// The loop tests the stack before each instruction: the conversion runs
// here only where that test, after the push's item, would pass.
uint8_t* DoPushStringValue(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    if (__builtin_expect(sp - sizeof(SharedString*) < frame->stackLimit, 0)) return RunPushOnly(op, sp, frame);
    SharedString* record = VM_ConstantStringRecord(op->extra[0]);
    if (__builtin_expect(record == nullptr, 0)) return RunPushOnly(op, sp, frame);
    RValue value;
    value.str = record;
    value.flags = 0;
    value.kind = KIND_STRING;
    uint8_t* top = sp - vm::VALUE_SIZE;
    VM_StoreValue(top, value);
    frame->pc = op + 2;
    return top;
}

// A push.s with its string's index, under its slot's general handler.
bool IsStringPush(const VMOp& op) {
    return vm::OpcodeOf(op.word) == vm::OP_PUSH && vm::Type1Of(op.word) == vm::TYPE_STRING &&
           (op.word & vm::WORD_EXTRA_FLAG) != 0 && op.handler == g_VMHandlerTable[vm::SlotOf(op.word)];
}

} // namespace

void VM_JoinStringValuePushes(VMOp* ops, int32_t count) {
    for (int32_t number = 0; number + 1 < count; ++number) {
        if (IsStringPush(ops[number]) && VM_IsFastConvStringToValue(ops[number + 1].handler)) {
            ops[number].handler = DoPushStringValue;
        }
    }
}
