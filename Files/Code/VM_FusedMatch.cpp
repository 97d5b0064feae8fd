// Recognises, at preparation, the sequences that a fused handler runs in one
// go. A sequence is matched only in the exact forms whose handlers the fused
// code reproduces: the operation's declared types must be those the pushes
// leave, every instruction must lie wholly inside the code, and each store
// must be the form the prepared code would store with.
#include "Files/Code/VM_Fused.h"

#include <initializer_list>

#include "Files/Code/VM_Call.h"
#include "Files/Code/VM_FusedForms.h"
#include "Files/Code/VM_FusedOperands.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Variable/Variable_BuiltIn.h"

using vmfused::Op;
using vmfused::Sink;
using vmfused::Src;

namespace {

// The code from one instruction on, with the words left up to the end.
struct Code {
    const uint32_t* ip;
    int64_t left;

    bool Has(int64_t words) const { return left >= words; }
    Code After(int words) const { return Code{ip + words, left - words}; }
};

constexpr uint32_t kRefForm =
    vm::VARREF_ACCESS | vm::VARREF_SCOPE_IN_WORD | vm::VARREF_SCOPE_PLUS | vm::VARREF_NO_INDEX;
// A whole variable, scope in the word.
constexpr uint32_t kPlainRef = vm::VARREF_SCOPE_IN_WORD | vm::VARREF_NO_INDEX;

// push.v of a whole variable with the scope in the word.
bool IsScopedPush(Code c, int32_t scope) {
    return c.Has(2) && vm::OpcodeOf(c.ip[0]) == vm::OP_PUSH && vm::Type1Of(c.ip[0]) == vm::TYPE_VARIABLE &&
           vm::Low16Of(c.ip[0]) == scope && (c.ip[1] & kRefForm) == kPlainRef;
}

// push.l.v, or the generic push of a whole local, which reads a set local
// the same way (anything else runs the instruction's own handler).
bool IsLocalPush(Code c) {
    return (c.Has(2) && vm::OpcodeOf(c.ip[0]) == vm::OP_PUSHLOC && vm::Type1Of(c.ip[0]) == vm::TYPE_VARIABLE) ||
           IsScopedPush(c, vm::SCOPE_LOCAL);
}

// pop.v.v of a whole variable with the scope in the word.
bool IsScopedPop(Code c, int32_t scope) {
    return c.Has(2) && vm::OpcodeOf(c.ip[0]) == vm::OP_POP && vm::Type1Of(c.ip[0]) == vm::TYPE_VARIABLE &&
           vm::Type2Of(c.ip[0]) == vm::TYPE_VARIABLE && vm::Low16Of(c.ip[0]) == scope &&
           (c.ip[1] & (vm::VARREF_SCOPE_IN_WORD | vm::VARREF_SCOPE_PLUS | vm::VARREF_NO_INDEX)) == kPlainRef;
}

// The local store the prepared code gives its fast local pop.
bool IsPlainLocalPop(Code c) {
    return c.Has(2) && vm::OpcodeOf(c.ip[0]) == vm::OP_POP && vm::IsPopLocalWord(c.ip[0]) &&
           (c.ip[1] & kPlainRef) == kPlainRef;
}

// An id that no built-in variable has.
bool IsPlainVariableId(uint32_t ref) { return !Variable_MayBeBuiltinId(static_cast<int32_t>(ref & vm::VARREF_ID_MASK)); }

// push.v of a whole global, which its scope's own push reads, or of self's
// or other's whole variable that no built-in has.
bool IsGlobalPush(Code c) { return IsScopedPush(c, vm::SCOPE_GLOBAL); }
bool IsInstancePush(Code c, int32_t scope) { return IsScopedPush(c, scope) && IsPlainVariableId(c.ip[1]); }

// pop.v.v of a whole global, self's or other's variable that the scope's
// own store takes: the exact form, and an id no built-in variable has.
bool IsScopedStore(Code c, int32_t scope) {
    return IsScopedPop(c, scope) && (c.ip[1] & kRefForm) == kPlainRef && IsPlainVariableId(c.ip[1]);
}

// A whole built-in variable of self's (named by self's scope or the
// built-in scope) that is a number on the instance, with the number field
// its push reads (`push`) or the setter its pop stores through.
bool IsBuiltinNumber(Code c, bool push) {
    const BuiltinVariableEntry* entry = VM_NumberBuiltin(static_cast<int32_t>(c.ip[1] & vm::VARREF_ID_MASK));
    return entry != nullptr && (push ? entry->numberField != nullptr : entry->setNumber != nullptr);
}
bool IsBuiltinNumberPush(Code c) {
    return (IsScopedPush(c, vm::SCOPE_SELF) || IsScopedPush(c, vm::SCOPE_BUILTIN)) && IsBuiltinNumber(c, true);
}
bool IsBuiltinNumberStore(Code c) {
    return (IsScopedPop(c, vm::SCOPE_SELF) || IsScopedPop(c, vm::SCOPE_BUILTIN)) && (c.ip[1] & kRefForm) == kPlainRef &&
           IsBuiltinNumber(c, false);
}

bool IsMemberOfLocal(Code c) { return IsLocalPush(c) && IsScopedPush(c.After(2), vm::SCOPE_STACKTOP); }

// conv.i.v, which makes the int32 on the stack a value.
bool IsConvToValue(Code c) {
    return c.Has(1) && vm::OpcodeOf(c.ip[0]) == vm::OP_CONV && vm::IsConvInt32ToValueWord(c.ip[0]);
}

// A call with at least one argument that the prepared code gives
// script_execute's own handler (call.i of its built-in id).
bool IsScriptExecuteCall(Code c) {
    return c.Has(2) && vm::InstructionLength(c.ip[0]) == 8 && vm::CallArgCountOf(c.ip[0]) >= 1 &&
           VM_ChooseHandler(c.ip, false) == DoCallScriptExecute;
}

// conv.d.v, which makes the double on the stack a value (bits 8-11 clear,
// as conv.i.v's own handler wants them).
bool IsConvDoubleToValue(Code c) {
    return c.Has(1) && vm::OpcodeOf(c.ip[0]) == vm::OP_CONV && vm::CompareKindOf(c.ip[0]) == 0 &&
           vm::Type1Of(c.ip[0]) == vm::TYPE_DOUBLE && vm::Type2Of(c.ip[0]) == vm::TYPE_VARIABLE;
}

bool IsConvToIndex(uint32_t word) {
    return vm::OpcodeOf(word) == vm::OP_CONV && vm::Type1Of(word) == vm::TYPE_VARIABLE &&
           vm::Type2Of(word) == vm::TYPE_INT32;
}

// The scopes whose arrays element operands and stores read and write.
bool IsArrayScope(int32_t scope) {
    return scope == vm::SCOPE_LOCAL || scope == vm::SCOPE_SELF || scope == vm::SCOPE_OTHER || scope == vm::SCOPE_GLOBAL;
}

// push.l.v index; conv.v.i; push.v of a variable of a local, self, other
// or a global with the index from the stack, in the reference form `form`
// (the local array alone for a[i] as a number operand, which has always
// been read so).
bool IsIndexedVariable(Code c, uint32_t form, bool localOnly) {
    if (!IsLocalPush(c) || !c.Has(5)) return false;
    uint32_t push = c.ip[3];
    int32_t scope = vm::Low16Of(push);
    return IsConvToIndex(c.ip[2]) && vm::OpcodeOf(push) == vm::OP_PUSH && vm::Type1Of(push) == vm::TYPE_VARIABLE &&
           (localOnly ? scope == vm::SCOPE_LOCAL : IsArrayScope(scope)) && (c.ip[4] & kRefForm) == form;
}

// push.l.v index; conv.v.i; push.v local.array[] (the index from the stack).
bool IsElementOfLocal(Code c) { return IsIndexedVariable(c, vm::VARREF_SCOPE_IN_WORD, true); }
bool IsElementOfVariable(Code c) { return IsIndexedVariable(c, vm::VARREF_SCOPE_IN_WORD, false); }

// A break word of the sub-code given, one word long.
bool IsBreak(Code c, uint32_t code) {
    return c.Has(1) && vm::OpcodeOf(c.ip[0]) == vm::OP_BREAK && vm::InstructionLength(c.ip[0]) == 4 &&
           (c.ip[0] & 0xFFFFu) == code;
}

// push.l.v column; conv.v.i; then the break word (pushaf or popaf).
bool IsColumnThen(Code c, uint32_t code) {
    return IsLocalPush(c) && c.Has(3) && IsConvToIndex(c.ip[2]) && IsBreak(c.After(3), code);
}

// An element of a local array that is itself an array, indexed again: a[i][j].
bool IsElement2DOfLocal(Code c) { return IsElementOfVariable(c) && IsColumnThen(c.After(5), vm::BREAK_PUSHAF); }

// A member of the struct an element of a local array holds: a[i].member.
bool IsElementMemberOfLocal(Code c) { return IsElementOfVariable(c) && IsScopedPush(c.After(5), vm::SCOPE_STACKTOP); }

// The store into a[i][j] through the write access (growing or not) and popaf.
bool IsElement2DStore(Code c) {
    return (IsIndexedVariable(c, vm::VARREF_SCOPE_IN_WORD | vm::VARREF_ACCESS, false) ||
            IsIndexedVariable(c, vm::VARREF_SCOPE_IN_WORD | vm::VARREF_ACCESS | vm::VARREF_NO_INDEX, false)) &&
           IsColumnThen(c.After(5), vm::BREAK_POPAF);
}

// The store into a[i].member.
bool IsElementMemberStore(Code c) { return IsElementOfVariable(c) && IsScopedPop(c.After(5), vm::SCOPE_STACKTOP); }

// The store into a[i] of a local array, the index from an index local: the
// form the prepared code gives its own local element store.
bool IsElementStoreOfLocal(Code c) {
    if (!IsLocalPush(c) || !c.Has(5) || !IsConvToIndex(c.ip[2])) return false;
    uint32_t pop = c.ip[3];
    return vm::OpcodeOf(pop) == vm::OP_POP && vm::IsPopLocalWord(pop) && (pop & vm::WORD_EXTRA_FLAG) != 0 &&
           (c.ip[4] & (vm::VARREF_NO_INDEX | vm::VARREF_SCOPE_IN_WORD | vm::VARREF_ACCESS)) == vm::VARREF_SCOPE_IN_WORD;
}

// The store into a[i] of self's, other's or a global array, the index from
// an index local: the form the prepared code gives the scope's own element
// store, which takes only a value moved in.
bool IsElementStoreOfScope(Code c) {
    if (!IsLocalPush(c) || !c.Has(5) || !IsConvToIndex(c.ip[2])) return false;
    uint32_t pop = c.ip[3];
    int32_t scope = vm::Low16Of(pop);
    return vm::OpcodeOf(pop) == vm::OP_POP && (pop & vm::WORD_EXTRA_FLAG) != 0 &&
           vm::Type1Of(pop) == vm::TYPE_VARIABLE && vm::Type2Of(pop) == vm::TYPE_VARIABLE &&
           (scope == vm::SCOPE_SELF || scope == vm::SCOPE_OTHER || scope == vm::SCOPE_GLOBAL) &&
           (c.ip[4] & kRefForm) == vm::VARREF_SCOPE_IN_WORD;
}

// The element store a value that is only moved (on the stack or pushed from
// a local just before) goes to; Push for none.
Sink MovedElementSinkAt(Code c) {
    if (IsElementStoreOfLocal(c)) return Sink::PopElement;
    if (IsElementStoreOfScope(c)) return Sink::PopElementScoped;
    return Sink::Push;
}

// The element stores a value on the stack may go to; Push for none.
Sink ElementSinkAt(Code c) {
    if (IsElementStoreOfLocal(c)) return Sink::PopElement;
    if (IsElement2DStore(c)) return Sink::PopElement2D;
    if (IsElementMemberStore(c)) return Sink::PopElementMember;
    return Sink::Push;
}

// The operand an instruction pushes; Stack when it pushes none we fuse.
Src SourceAt(Code c) {
    if (!c.Has(1)) return Src::Stack;
    uint32_t word = c.ip[0];
    uint8_t opcode = vm::OpcodeOf(word);
    uint32_t type = vm::Type1Of(word);
    if (IsMemberOfLocal(c)) return Src::LocalMember;
    if (IsElement2DOfLocal(c)) return Src::LocalElement2D;
    if (IsElementMemberOfLocal(c)) return Src::LocalElementMember;
    if (IsElementOfLocal(c)) return Src::LocalElement;
    if (IsLocalPush(c)) return Src::Local;
    if (IsScopedPush(c, vm::SCOPE_ARGUMENT)) return Src::Arg;
    if (IsGlobalPush(c)) return Src::Global;
    if (IsInstancePush(c, vm::SCOPE_SELF)) return Src::Self;
    if (IsInstancePush(c, vm::SCOPE_OTHER)) return Src::Other;
    if (IsBuiltinNumberPush(c)) return Src::Builtin;
    if (VM_PushesShortConstant(word)) return Src::ConstE;
    if (opcode == vm::OP_PUSH && type == vm::TYPE_INT32 && c.Has(2)) return Src::ConstI;
    if (opcode == vm::OP_PUSH && type == vm::TYPE_DOUBLE && c.Has(3)) return Src::ConstD;
    return Src::Stack;
}

// The operation of a word when it combines operands of these kinds.
bool OpAt(Code c, Src a, Src b, Op* op) {
    if (!c.Has(1)) return false;
    uint32_t word = c.ip[0];
    if (vm::Type1Of(word) != vmfused::TypeOf(b) || vm::Type2Of(word) != vmfused::TypeOf(a)) return false;
    switch (vm::OpcodeOf(word)) {
    case vm::OP_ADD: *op = vmfused::OP_ADD; return true;
    case vm::OP_SUB: *op = vmfused::OP_SUB; return true;
    case vm::OP_MUL: *op = vmfused::OP_MUL; return true;
    case vm::OP_DIV: *op = vmfused::OP_DIV; return true;
    case vm::OP_SET: {
        uint32_t kind = vm::CompareKindOf(word);
        *op = vmfused::OP_SET;
        return kind >= vm::CMP_LT && kind <= vm::CMP_GT;
    }
    default: return false;
    }
}

// What follows the operation of operands a and b. A store the pair has no
// handler for runs as its own instruction after the result is left.
Sink SinkAt(Code c, Op op, Src a, Src b) {
    if (!c.Has(1)) return Sink::Push;
    if (op == vmfused::OP_SET) {
        if (vm::OpcodeOf(c.ip[0]) == vm::OP_BT) return Sink::BranchTrue;
        if (vm::OpcodeOf(c.ip[0]) == vm::OP_BF) return Sink::BranchFalse;
        return Sink::Push;
    }
    if (IsPlainLocalPop(c)) return Sink::PopLocal;
    if (a == Src::Builtin) return IsBuiltinNumberStore(c) ? Sink::PopBuiltin : Sink::Push;
    for (Sink store : {Sink::PopGlobal, Sink::PopSelf, Sink::PopOther}) {
        if (IsScopedStore(c, vmfused::ScopeCodeOf(vmfused::StoredBy(store)))) {
            return vmfused::StoresInto(store, a, b) ? store : Sink::Push;
        }
    }
    if (vmfused::HasScopedOperand(a, b)) return Sink::Push;
    if (IsLocalPush(c) && IsScopedPop(c.After(2), vm::SCOPE_STACKTOP)) return Sink::PopMember;
    return ElementSinkAt(c);
}

// Operands a and b, then an operation and what follows it, from `c` on.
VMFusedSequence Sequence(Code c, Src a, Src b) {
    VMFusedSequence m;
    if (vmfused::HasBuiltinOperand(a, b) ? !vmfused::FusesBuiltinPair(a, b)
                                         : vmfused::HasScopedOperand(a, b) && !vmfused::FusesScopedPair(a, b)) {
        return m;
    }
    Code at = c.After(vmfused::WordsOf(a) + vmfused::WordsOf(b));
    Op op;
    if (!OpAt(at, a, b, &op)) return m;
    Sink sink = SinkAt(at.After(1), op, a, b);
    m.a = static_cast<uint8_t>(a);
    m.b = static_cast<uint8_t>(b);
    m.op = op;
    m.sink = static_cast<uint8_t>(sink);
    if (op == vmfused::OP_SET) m.kind = vm::CompareKindOf(at.ip[0]);
    m.instructions = vmfused::InstructionsOf(a) + vmfused::InstructionsOf(b) + 1 + vmfused::InstructionsOf(sink);
    // Both operands on the stack and the result left there: worth a handler
    // only when it runs what comes next itself.
    m.onlyInChains = a == Src::Stack && b == Src::Stack && sink == Sink::Push;
    return m;
}

// push.l.v of the local `id`, a constant, a comparison of the two and a
// bt or bf, from `push` on: the test of a loop, whose constant, kind and
// branch go into `m`. False, with `m` unchanged, for anything else.
bool LoopTestAt(Code push, uint32_t id, bool jumpedTo, VMFusedSequence* m) {
    if (!IsLocalPush(push) || (push.ip[1] & vm::VARREF_ID_MASK) != id) return false;
    Code constant = push.After(2);
    Src limit = SourceAt(constant);
    if (limit != Src::ConstE && limit != Src::ConstI && limit != Src::ConstD) return false;
    Code set = constant.After(vmfused::WordsOf(limit));
    Op op;
    if (!OpAt(set, Src::Local, limit, &op) || op != vmfused::OP_SET || !set.Has(2)) return false;
    uint8_t branch = vm::OpcodeOf(set.ip[1]);
    if (branch != vm::OP_BT && branch != vm::OP_BF) return false;
    if (jumpedTo) m->sink = static_cast<uint8_t>(branch == vm::OP_BT ? Sink::StepJumpTrue : Sink::StepJumpFalse);
    else m->sink = static_cast<uint8_t>(branch == vm::OP_BT ? Sink::StepBranchTrue : Sink::StepBranchFalse);
    m->c = static_cast<uint8_t>(limit);
    m->kind = vm::CompareKindOf(set.ip[0]);
    m->instructions = jumpedTo ? vmfused::kStepInstructions + 1
                               : vmfused::kStepInstructions + vmfused::kTestInstructions;
    return true;
}

// A store of local = local + or - constant followed by a comparison of that
// local with a constant and a branch becomes one step-and-test sequence; so
// does one followed by a jump back to such a test (a loop tested at the
// top), which lies anywhere in the code `whole`.
VMFusedSequence WithLoopTest(Code whole, Code c, VMFusedSequence m) {
    Src b = static_cast<Src>(m.b);
    if (static_cast<Src>(m.a) != Src::Local || static_cast<Sink>(m.sink) != Sink::PopLocal ||
        (m.op != vmfused::OP_ADD && m.op != vmfused::OP_SUB) || (b != Src::ConstE && b != Src::ConstI && b != Src::ConstD)) {
        return m;
    }
    uint32_t id = c.ip[1] & vm::VARREF_ID_MASK;
    Code pop = c.After(2 + vmfused::WordsOf(b) + 1);
    if ((pop.ip[1] & vm::VARREF_ID_MASK) != id) return m;
    Code next = pop.After(2);
    if (LoopTestAt(next, id, false, &m)) return m;
    if (!next.Has(1) || vm::OpcodeOf(next.ip[0]) != vm::OP_B || vm::InstructionLength(next.ip[0]) != 4) return m;
    int64_t target = (next.ip - whole.ip) + vm::BranchOffsetOf(next.ip[0]);
    if (target < 0 || target >= whole.left) return m;
    LoopTestAt(whole.After(static_cast<int>(target)), id, true, &m);
    return m;
}

// a op2 (b op1 c): a and b locals or arguments, c a constant, local or
// argument, two number operations, the result left or stored in a local.
VMFusedSequence Nested(Code c, Src a) {
    VMFusedSequence m;
    if (a != Src::Local && a != Src::Arg) return m;
    Code at = c.After(vmfused::WordsOf(a));
    Src b = SourceAt(at);
    if (b != Src::Local && b != Src::Arg) return m;
    at = at.After(vmfused::WordsOf(b));
    Src third = SourceAt(at);
    if (third == Src::Stack || third == Src::LocalMember || vmfused::IsElement(third) ||
        vmfused::IsScopedVariable(third) || third == Src::Builtin) {
        return m;
    }
    at = at.After(vmfused::WordsOf(third));
    Op inner, outer;
    if (!OpAt(at, b, third, &inner) || inner == vmfused::OP_SET) return m;
    at = at.After(1);
    if (!OpAt(at, Src::Stack, Src::Stack, &outer) || outer == vmfused::OP_SET) return m;
    Sink sink = SinkAt(at.After(1), outer, Src::Stack, Src::Stack);
    // A store into a scoped variable or an element of a local array runs on
    // its own after the result is left.
    if (vmfused::IsScopedStore(sink) || sink == Sink::PopElement) sink = Sink::Push;
    if (sink != Sink::Push && sink != Sink::PopLocal) return m;
    m.a = static_cast<uint8_t>(a);
    m.b = static_cast<uint8_t>(b);
    m.c = static_cast<uint8_t>(third);
    m.op = inner;
    m.sink = static_cast<uint8_t>(sink);
    m.nested = true;
    m.instructions = 5 + vmfused::InstructionsOf(sink);
    return m;
}

// A sequence that only moves a value.
VMFusedSequence Move(Src a, Sink sink, bool onlyInChains) {
    VMFusedSequence m;
    m.a = static_cast<uint8_t>(a);
    m.b = static_cast<uint8_t>(Src::Stack);
    m.op = vmfused::OP_NONE;
    m.sink = static_cast<uint8_t>(sink);
    m.instructions = vmfused::InstructionsOf(a) + vmfused::InstructionsOf(sink);
    m.onlyInChains = onlyInChains;
    return m;
}

} // namespace

VMFusedSequence VM_FusedMatch(const uint32_t* words, int64_t wordCount, int64_t at) {
    const Code whole{words, wordCount};
    Code c{words + at, wordCount - at};
    Src first = SourceAt(c);
    VMFusedSequence nested = Nested(c, first);
    if (nested.instructions > 0) return nested;
    if (first == Src::Local || first == Src::Arg || first == Src::LocalMember || first == Src::LocalElementMember ||
        vmfused::IsScopedVariable(first) || first == Src::Builtin) {
        Src second = SourceAt(c.After(vmfused::WordsOf(first)));
        if (second != Src::Stack) {
            VMFusedSequence m = Sequence(c, first, second);
            if (m.instructions > 0) return WithLoopTest(whole, c, m);
        }
    }
    // The left operand is already on the stack.
    VMFusedSequence m = Sequence(c, Src::Stack, first);
    if (m.instructions > 0) return m;
    // A member of a struct in a local stored into a local.
    if (first == Src::LocalMember && IsPlainLocalPop(c.After(vmfused::WordsOf(first)))) {
        return Move(first, Sink::PopLocal, false);
    }
    if (first == Src::LocalMember || vmfused::IsElement(first)) return Move(first, Sink::Push, false);
    // The value on the stack stored into an element.
    Sink store = ElementSinkAt(c);
    if (store == Sink::Push && IsElementStoreOfScope(c)) store = Sink::PopElementScoped;
    if (store != Sink::Push) return Move(Src::Stack, store, false);
    if (first == Src::Local && IsScopedPop(c.After(2), vm::SCOPE_STACKTOP)) return Move(Src::Stack, Sink::PopMember, false);
    // A local's value stored into an element of an array (a[i] = v).
    if (first == Src::Local) {
        Sink into = MovedElementSinkAt(c.After(2));
        if (into != Sink::Push) return Move(Src::Local, into, false);
    }
    // A local's or an argument's value stored into a local.
    if ((first == Src::Local || first == Src::Arg) && IsPlainLocalPop(c.After(2))) return Move(first, Sink::PopLocal, false);
    // A plain push, and the value on the stack stored into a built-in
    // number, save a pass of the loop only inside a chain.
    if (first == Src::Local || first == Src::Arg || vmfused::IsScopedVariable(first) || first == Src::Builtin) {
        return Move(first, Sink::Push, true);
    }
    if (first == Src::Stack && IsBuiltinNumberStore(c)) return Move(Src::Stack, Sink::PopBuiltin, true);
    // A small number made a value at once (every small constant passed as
    // a value): one instruction, and a step of a chain where one runs on.
    if (first == Src::ConstE && IsConvToValue(c.After(1))) return Move(Src::ConstValue, Sink::Push, false);
    // A real constant made a value at once (every real constant passed as
    // a value), likewise.
    if (first == Src::ConstD && IsConvDoubleToValue(c.After(vmfused::WordsOf(Src::ConstD)))) {
        return Move(Src::ConstDValue, Sink::Push, false);
    }
    // A number beyond the short form made a value at once (a script's id
    // handed to script_execute, a large count or colour passed), likewise;
    // as script_execute's argument 0, with the call.
    if (first == Src::ConstI && IsConvToValue(c.After(vmfused::WordsOf(Src::ConstI)))) {
        bool called = IsScriptExecuteCall(c.After(vmfused::WordsOf(Src::ConstIValue)));
        return Move(Src::ConstIValue, called ? Sink::CallScriptExecute : Sink::Push, false);
    }
    return m;
}

bool VM_FusedEndsInBranch(const VMFusedSequence& sequence) {
    Sink sink = static_cast<Sink>(sequence.sink);
    return sequence.instructions > 0 &&
           (sink == Sink::BranchTrue || sink == Sink::BranchFalse || vmfused::IsStepAndTest(sink));
}

bool VM_FusedLandsWithin(const VMFusedSequence& sequence, const VMOp* ops, int32_t number, int32_t count) {
    if (!VM_FusedEndsInBranch(sequence)) return true;
    const int32_t lands = ops[number + sequence.instructions - 1].target;
    if (!vmfused::JumpsToTest(static_cast<Sink>(sequence.sink))) return lands >= 0;
    // The test is wholly inside the code, and so is where its branch lands.
    return lands >= 0 && lands + vmfused::kTestInstructions <= count &&
           ops[lands + vmfused::kTestInstructions - 1].target >= 0;
}

bool VM_FusedStepMayRunTestOver(const VMOp* ops, int32_t count, int32_t number, int32_t inside) {
    const int32_t jump = number + vmfused::kStepInstructions;
    if (jump >= count || vm::OpcodeOf(ops[jump].word) != vm::OP_B) return false;
    const int32_t test = ops[jump].target;
    return test >= 0 && inside >= test && inside < test + vmfused::kTestInstructions;
}

bool VM_PushesShortConstant(uint32_t word) {
    uint8_t opcode = vm::OpcodeOf(word);
    return vm::InstructionLength(word) == 4 &&
           (opcode == vm::OP_PUSHI || (opcode == vm::OP_PUSH && vm::Type1Of(word) == vm::TYPE_INT16));
}

bool VM_FusedMayChain(const VMFusedSequence& sequence) {
    return sequence.instructions > 0 && !VM_FusedEndsInBranch(sequence) &&
           static_cast<Sink>(sequence.sink) != Sink::CallScriptExecute;
}

VMHandler VM_FusedSelect(const VMFusedSequence& sequence, bool chain) {
    if (sequence.instructions == 0 || (sequence.onlyInChains && !chain)) return nullptr;
    Sink sink = static_cast<Sink>(sequence.sink);
    if (sink == Sink::CallScriptExecute) return VM_CallScriptExecuteOfConstant;
    if (sequence.nested) {
        return vmfused::SelectNested(static_cast<Src>(sequence.a), static_cast<Src>(sequence.b),
                                     static_cast<Src>(sequence.c), sink, chain);
    }
    if (vmfused::IsStepAndTest(sink)) {
        return vmfused::SelectStep(static_cast<Src>(sequence.b), static_cast<Op>(sequence.op),
                                   static_cast<Src>(sequence.c), sink, sequence.kind);
    }
    return vmfused::Select(static_cast<Src>(sequence.a), static_cast<Src>(sequence.b), static_cast<Op>(sequence.op),
                           static_cast<Sink>(sequence.sink), chain, sequence.kind);
}
