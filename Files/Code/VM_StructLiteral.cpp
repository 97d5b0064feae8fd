// The struct literal's handler. It first checks all it needs (stack room,
// each variable a plain number, each string constant there, the names'
// slot ids known and all different,
// the built-in unchanged, no profile being taken) and only then builds the
// struct; when a check fails it runs the first instruction alone, with the
// handler preparation chose for it, so that the literal's own instructions
// report every error as they do one by one. Like the fused handlers, it
// goes by the instruction words preparation took. A string constant's
// record is taken held, as its push takes it, and that reference goes to
// the member (the built-in call would count one more for the member and
// let go of the argument's); a check that fails after it lets go of it.
//
// A name's slot id is kept in the cache of its push.s (whose handlers have
// no cache of their own), under the version of the slot-name table it was
// looked up in.
#include "Files/Code/VM_StructLiteral.h"

#include <cstring>

#include "Files/Base/Profiler.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSBuiltins.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM.h"
#include "Files/Code/VM_Call.h"
#include "Files/Code/VM_ConstantStrings.h"
#include "Files/Code/VM_FastHandlers.h"
#include "Files/Code/VM_FusedOperands.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Code/VM_StackItems.h"
#include "Files/Code/VM_Variables.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"

namespace {

BuiltinByName s_literalBuiltin("@@NewObject@@");
// The built-in's routine when the literals were prepared; a literal whose
// built-in has another routine now calls it.
BuiltinRoutine s_literalRoutine = nullptr;

constexpr uint32_t kLiteralRefForm =
    vm::VARREF_ACCESS | vm::VARREF_SCOPE_IN_WORD | vm::VARREF_SCOPE_PLUS | vm::VARREF_NO_INDEX;
constexpr uint32_t kLiteralPlainRef = vm::VARREF_SCOPE_IN_WORD | vm::VARREF_NO_INDEX;

// push.v of a whole global, or of self's or other's whole variable that no
// built-in has, the scope in the word: read from the scope's object as the
// fused operands read it.
bool IsLiteralScopedPush(const VMOp& op) {
    uint32_t word = op.word;
    if (vm::OpcodeOf(word) != vm::OP_PUSH || vm::Type1Of(word) != vm::TYPE_VARIABLE ||
        (word & vm::WORD_EXTRA_FLAG) == 0 || (op.extra[0] & kLiteralRefForm) != kLiteralPlainRef) {
        return false;
    }
    int32_t scope = vm::Low16Of(word);
    if (scope == vm::SCOPE_GLOBAL) return true;
    return (scope == vm::SCOPE_SELF || scope == vm::SCOPE_OTHER) &&
           !Variable_MayBeBuiltinId(static_cast<int32_t>(op.extra[0] & vm::VARREF_ID_MASK));
}

// push.l.v of a local, or the generic push of a whole local.
bool IsLiteralLocalPush(const VMOp& op) {
    uint32_t word = op.word;
    if (vm::Type1Of(word) != vm::TYPE_VARIABLE || (word & vm::WORD_EXTRA_FLAG) == 0) return false;
    if (vm::OpcodeOf(word) == vm::OP_PUSHLOC) return true;
    return vm::OpcodeOf(word) == vm::OP_PUSH && vm::Low16Of(word) == vm::SCOPE_LOCAL &&
           (op.extra[0] & kLiteralRefForm) == kLiteralPlainRef;
}

// push.i.e, push.i or push.d: the constant its conversion makes a value.
bool IsLiteralShortConstant(uint32_t word) {
    return vm::InstructionLength(word) == 4 &&
           (vm::OpcodeOf(word) == vm::OP_PUSHI || (vm::OpcodeOf(word) == vm::OP_PUSH && vm::Type1Of(word) == vm::TYPE_INT16));
}
bool IsLiteralConstantPush(uint32_t word, uint32_t* type) {
    if (IsLiteralShortConstant(word)) {
        *type = vm::TYPE_INT16;
        return true;
    }
    if (vm::OpcodeOf(word) != vm::OP_PUSH || (word & vm::WORD_EXTRA_FLAG) == 0) return false;
    *type = vm::Type1Of(word);
    return *type == vm::TYPE_INT32 || *type == vm::TYPE_DOUBLE;
}
// The conversion to a value of a constant of `type` (bits 8-11 clear).
bool IsLiteralConvToValue(uint32_t word, uint32_t type) {
    if (vm::OpcodeOf(word) != vm::OP_CONV) return false;
    if (type == vm::TYPE_DOUBLE) {
        return vm::CompareKindOf(word) == 0 && vm::Type1Of(word) == vm::TYPE_DOUBLE &&
               vm::Type2Of(word) == vm::TYPE_VARIABLE;
    }
    return vm::IsConvInt32ToValueWord(word);
}

// push.s of a string by index.
bool IsLiteralNamePush(const VMOp& op) {
    return vm::OpcodeOf(op.word) == vm::OP_PUSH && vm::Type1Of(op.word) == vm::TYPE_STRING &&
           (op.word & vm::WORD_EXTRA_FLAG) != 0;
}

// The call of the literal's built-in, with its member count, or 0.
int32_t LiteralMembersOfCall(const VMOp& op, int32_t id) {
    if (id < 0 || vm::OpcodeOf(op.word) != vm::OP_CALL || (op.word & vm::WORD_EXTRA_FLAG) == 0 ||
        op.handler != DoCallBuiltin || static_cast<int32_t>(op.extra[0]) != id) {
        return 0;
    }
    int32_t argc = vm::CallArgCountOf(op.word);
    if (argc < 2 || argc % 2 != 0 || argc / 2 > VM_STRUCT_LITERAL_MAX_MEMBERS) return 0;
    return argc / 2;
}

// The first instruction of the literal whose call is instruction `call`,
// or -1 when the instructions before it are not a literal's.
int32_t LiteralStart(const VMOp* ops, int32_t call, int32_t members) {
    int32_t at = call;
    for (int32_t m = 0; m < members; ++m) {
        if (at < 2 || !IsLiteralNamePush(ops[at - 2]) || !VM_IsFastConvStringToValue(ops[at - 1].handler)) return -1;
        at -= 2;
        uint32_t type = 0;
        if (at >= 1 && (IsLiteralLocalPush(ops[at - 1]) || IsLiteralScopedPush(ops[at - 1]))) {
            at -= 1;
        } else if (at >= 2 && IsLiteralNamePush(ops[at - 2]) && VM_IsFastConvStringToValue(ops[at - 1].handler)) {
            // A string constant as the value, made a value as the names are.
            at -= 2;
        } else if (at >= 2 && IsLiteralConstantPush(ops[at - 2].word, &type) &&
                   IsLiteralConvToValue(ops[at - 1].word, type)) {
            at -= 2;
        } else {
            return -1;
        }
    }
    return at;
}

[[gnu::noinline]] uint8_t* LiteralFirstOnly(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    return frame->buffer->unfused[op - frame->ops](op, sp, frame);
}

// Lets go of the values taken so far (the string constants' references),
// then runs the first instruction alone.
[[gnu::noinline]] uint8_t* LiteralDropAndFirstOnly(VMOp* op, uint8_t* sp, VMExecFrame* frame, RValue* values,
                                                   int32_t count) {
    for (int32_t i = 0; i < count; ++i) RValue_Free(&values[i]);
    return LiteralFirstOnly(op, sp, frame);
}

// Lets go of the values taken so far, looks up the local of instruction
// `at` for its cache, then runs the literal again; without the local, the
// first instruction alone.
[[gnu::noinline]] uint8_t* LiteralLookUpAndRetry(VMOp* op, uint8_t* sp, VMExecFrame* frame, VMOp* at, RValue* values,
                                                 int32_t count) {
    for (int32_t i = 0; i < count; ++i) RValue_Free(&values[i]);
    if (VM_LookUpLocalCell(at, frame, static_cast<int32_t>(at->extra[0] & vm::VARREF_ID_MASK), false) == nullptr) {
        return LiteralFirstOnly(op, sp, frame);
    }
    return op->handler(op, sp, frame);
}

// The cell of a global's, self's or other's variable a value push reads,
// or null (no object, or no such variable yet).
[[gnu::always_inline]] inline const RValue* LiteralScopedCell(const VMExecFrame* frame, const VMOp* at) {
    const ZZObjectBase* object = VM_ScopeObject(frame, vm::Low16Of(at->word));
    return object != nullptr ? VM_MemberCell(object, static_cast<int32_t>(at->extra[0] & vm::VARREF_ID_MASK)) : nullptr;
}

// The slot id of the name a push.s pushes, as the built-in finds it, kept
// in the push's cache; false without the string.
[[gnu::noinline]] bool LiteralLookUpName(VMOp* name) {
    SharedString* record = VM_ConstantStringRecord(name->extra[0]);
    if (record == nullptr) return false;
    int32_t id = Variable_FindOrAddSlotIdOf(record);
    SharedString_Release(record);
    name->cache = VMInstructionCache{Variable_SlotNamesVersion() + 1, nullptr, id};
    return true;
}

// Whether the ids differ from each other; when two are the same (the built-in
// then keeps one member), the names are forgotten, so that every run of
// the literal looks them up again and calls the built-in.
[[gnu::noinline]] bool LiteralNamesDiffer(const int32_t* ids, VMOp* const* names, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j) {
            if (ids[i] != ids[j]) continue;
            for (int32_t k = 0; k < count; ++k) names[k]->cache.key = 0;
            return false;
        }
    }
    return true;
}

uint8_t* DoStructLiteral(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    RValue values[VM_STRUCT_LITERAL_MAX_MEMBERS];
    int32_t ids[VM_STRUCT_LITERAL_MAX_MEMBERS];
    VMOp* names[VM_STRUCT_LITERAL_MAX_MEMBERS];
    int32_t count = 0;
    VMOp* at = op;
    while (vm::OpcodeOf(at->word) != vm::OP_CALL) {
        RValue& value = values[count];
        if (vm::Type1Of(at->word) == vm::TYPE_VARIABLE) {
            const bool scoped = vm::OpcodeOf(at->word) == vm::OP_PUSH && vm::Low16Of(at->word) != vm::SCOPE_LOCAL;
            const RValue* cell = scoped ? LiteralScopedCell(frame, at) : VM_CachedCell(at, frame);
            if (cell == nullptr && !scoped) return LiteralLookUpAndRetry(op, sp, frame, at, values, count);
            if (cell == nullptr || !VM_IsPlainNumber(cell)) return LiteralDropAndFirstOnly(op, sp, frame, values, count);
            RValue_InitReal(&value, cell->real);
            at += 1;
        } else if (vm::Type1Of(at->word) == vm::TYPE_STRING) {
            // The record is held: its reference goes to the member.
            SharedString* record = VM_ConstantStringRecord(at->extra[0]);
            if (record == nullptr) return LiteralDropAndFirstOnly(op, sp, frame, values, count);
            value.str = record;
            value.flags = 0;
            value.kind = KIND_STRING;
            at += 2;
        } else {
            if (IsLiteralShortConstant(at->word)) {
                RValue_InitReal(&value, vm::Low16Of(at->word));
            } else if (vm::Type1Of(at->word) == vm::TYPE_INT32) {
                RValue_InitReal(&value, static_cast<int32_t>(at->extra[0]));
            } else {
                double real;
                std::memcpy(&real, at->extra, sizeof real);
                RValue_InitReal(&value, real);
            }
            at += 2;
        }
        names[count++] = at;
        at += 2;
    }
    const BuiltinFunctionEntry* entry = Builtin_Entry(static_cast<int32_t>(at->extra[0]));
    if (__builtin_expect(entry == nullptr || entry->routine != s_literalRoutine || g_ProfilerCapturing ||
                             g_MemoryUnraisedFailure != 0 ||
                             sp - static_cast<int64_t>(vm::VALUE_SIZE) * 2 * count < frame->stackLimit,
                         0)) {
        return LiteralDropAndFirstOnly(op, sp, frame, values, count);
    }
    // The names as the built-in looks them up, in its order (from the one
    // pushed last), once the values are known good: a name it would not
    // reach is not added.
    const uint64_t version = Variable_SlotNamesVersion() + 1;
    bool lookedUp = false;
    for (int32_t i = count - 1; i >= 0; --i) {
        if (names[i]->cache.key != version) {
            if (!LiteralLookUpName(names[i])) return LiteralDropAndFirstOnly(op, sp, frame, values, count);
            lookedUp = true;
        }
        ids[i] = static_cast<int32_t>(names[i]->cache.id);
    }
    if (lookedUp && !LiteralNamesDiffer(ids, names, count)) return LiteralDropAndFirstOnly(op, sp, frame, values, count);

    // The members in the built-in's order: the name pushed last comes first.
    RValue result;
    JS_NewObjectForMembers(&result, static_cast<uint32_t>(count));
    {
        GCTempRoot root(result.obj);
        for (int32_t i = count - 1; i >= 0; --i) {
            RValue* cell = result.obj->AddOwnSlot(ids[i]);
            if (cell == nullptr) {
                RValue_Free(&values[i]);
                continue;
            }
            RValue_Free(cell);
            *cell = values[i];
            cell->flags = RVFLAG_MEMBER_DEFAULT;
        }
    }
    // Memory that could not be had: the literal runs its own instructions,
    // whose call raises the failure as it would have.
    if (__builtin_expect(g_MemoryUnraisedFailure != 0, 0)) {
        RValue_Free(&result);
        return LiteralFirstOnly(op, sp, frame);
    }
    uint8_t* top = sp - vm::VALUE_SIZE;
    VM_StoreValue(top, result);
    frame->pc = at + 1;
    return top;
}

} // namespace

void VM_JoinStructLiterals(VMOp* ops, int32_t count) {
    const int32_t id = s_literalBuiltin.Id();
    const BuiltinFunctionEntry* entry = Builtin_Entry(id);
    if (entry == nullptr || entry->routine != JS_NewObjectRoutine()) return;
    s_literalRoutine = entry->routine;
    for (int32_t number = 0; number < count; ++number) {
        int32_t members = LiteralMembersOfCall(ops[number], id);
        if (members == 0) continue;
        int32_t start = LiteralStart(ops, number, members);
        if (start >= 0) ops[start].handler = DoStructLiteral;
    }
}

bool VM_IsStructLiteralStart(const VMOp& op) { return op.handler == DoStructLiteral; }
