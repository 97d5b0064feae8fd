#pragma once
// The pieces a fused sequence is made of, shared by the matcher (which reads
// them off the code at preparation) and the fused handlers.
#include <cstdint>

#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Opcodes.h"

namespace vmfused {

// Where an operand comes from.
enum class Src : uint8_t {
    Stack,        // a variable already on the stack (no instruction)
    Local,        // push.l.v local
    Arg,          // push.v arg.argumentN
    ConstE,       // push.i.e (the word's low 16 bits)
    ConstI,       // push.i with an int32 extra word
    ConstD,       // push.d with a double extra
    LocalMember,  // push.l.v local; push.v stacktop.member
    LocalElement, // push.l.v index local; conv.v.i; push.v local.array[]
    // push.l.v row local; conv.v.i; push.v local.array[]; push.l.v column
    // local; conv.v.i; pushaf (a[i][j])
    LocalElement2D,
    // push.l.v index local; conv.v.i; push.v local.array[]; push.v
    // stacktop.member (a[i].member)
    LocalElementMember,
    // push.i.e; conv.i.v: a small number pushed as a value (only moved)
    ConstValue,
    // push.d; conv.d.v: a real constant pushed as a value (only moved)
    ConstDValue,
    // push.i; conv.i.v: a number beyond the short form (a function's id, a
    // colour, a large count) pushed as a value (only moved)
    ConstIValue,
    Global,       // push.v global
    Self,         // push.v self, of a variable no built-in has
    Other,        // push.v other, of a variable no built-in has
    // push.v self or builtin of a built-in variable that is a number on
    // self's instance (x, speed, image_index ...), read from its field
    Builtin,
};

// An operand read from an element of a local array.
constexpr bool IsElement(Src s) {
    return s == Src::LocalElement || s == Src::LocalElement2D || s == Src::LocalElementMember;
}

// What happens to the result.
enum class Sink : uint8_t {
    Push,         // left on the stack
    PopLocal,     // pop.v.v local
    PopMember,    // push.l.v local; pop.v.v stacktop.member
    BranchTrue,   // bt (after set)
    BranchFalse,  // bf (after set)
    // pop.v.v local; push.l.v the same local; push of a constant; set; bt or
    // bf: a loop's step and test (after add or sub of a local and a constant)
    StepBranchTrue,
    StepBranchFalse,
    // push.l.v index local; conv.v.i; pop.v.v local.array[] (a[i] = ...)
    PopElement,
    // push.l.v row local; conv.v.i; push.v local.array{w}; push.l.v column
    // local; conv.v.i; popaf (a[i][j] = ...)
    PopElement2D,
    // push.l.v index local; conv.v.i; push.v local.array[]; pop.v.v
    // stacktop.member (a[i].member = ...)
    PopElementMember,
    // push.l.v index local; conv.v.i; pop.v.v self, other or global
    // .array[] (self.a[i] = ...): only a value moved in
    PopElementScoped,
    PopGlobal,    // pop.v.v global
    PopSelf,      // pop.v.v self, of a variable no built-in has
    PopOther,     // pop.v.v other, of a variable no built-in has
    // call.i script_execute with at least one argument: the value pushed
    // just before is its argument 0 (a script's id), and the call is made
    CallScriptExecute,
    // pop.v.v self or builtin of a built-in number variable, through its
    // setter (which rounds to its field, wraps, marks what depends on it)
    PopBuiltin,
    // pop.v.v local; b back to push.l.v the same local; push of a constant;
    // set; bt or bf: the step of a loop tested at the top and the test it
    // jumps to (after add or sub of a local and a constant)
    StepJumpTrue,
    StepJumpFalse,
};

// A loop's step and test, the test right after the step or the one it
// jumps back to.
constexpr bool IsStepAndTest(Sink k) {
    return k == Sink::StepBranchTrue || k == Sink::StepBranchFalse || k == Sink::StepJumpTrue ||
           k == Sink::StepJumpFalse;
}
constexpr bool JumpsToTest(Sink k) { return k == Sink::StepJumpTrue || k == Sink::StepJumpFalse; }
// A step that jumps to its test runs this many instructions before the jump
// (push.l.v, the constant, the operation, pop.v.v), and the test's four.
inline constexpr int kStepInstructions = 4;
inline constexpr int kTestInstructions = 4;

constexpr bool IsElement(Sink k) {
    return k == Sink::PopElement || k == Sink::PopElement2D || k == Sink::PopElementMember ||
           k == Sink::PopElementScoped;
}

// The operation: add, sub, mul, div or set; none for a sequence that only
// moves a value (a local, argument or member pushed, or a member stored).
enum Op : uint8_t { OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_SET, OP_NONE };

// What a compare-and-branch tests of the difference d of its operands (left
// minus right, not NaN), chosen at preparation by the comparison kind, so
// that the handler compares d with eps once: below -eps (lt), above eps
// (gt) or farther from 0 than eps (ne). le, ge and eq are true when the
// test of gt, lt and ne fails, so their branch goes the other way on it.
// A result left as a bool is judged by the kind in the word (ByWord).
enum class Judge : uint8_t { ByWord, Below, Above, Outside };
constexpr Judge JudgeOf(uint8_t kind) {
    if (kind == vm::CMP_LT || kind == vm::CMP_GE) return Judge::Below;
    if (kind == vm::CMP_GT || kind == vm::CMP_LE) return Judge::Above;
    return Judge::Outside;
}
// Whether the kind is true when its test fails.
constexpr bool FailsWhenTrue(uint8_t kind) { return kind == vm::CMP_LE || kind == vm::CMP_GE || kind == vm::CMP_EQ; }

constexpr int WordsOf(Src s) {
    switch (s) {
    case Src::Stack: return 0;
    case Src::ConstE: return 1;
    case Src::ConstD: return 3;
    case Src::ConstDValue: return 4;
    case Src::ConstIValue: return 3;
    case Src::LocalMember: return 4;
    case Src::LocalElement: return 5;
    case Src::LocalElement2D: return 9;
    case Src::LocalElementMember: return 7;
    default: return 2;
    }
}
constexpr int InstructionsOf(Src s) {
    switch (s) {
    case Src::Stack: return 0;
    case Src::LocalMember: return 2;
    case Src::LocalElement: return 3;
    case Src::LocalElement2D: return 6;
    case Src::LocalElementMember: return 4;
    case Src::ConstValue:
    case Src::ConstDValue:
    case Src::ConstIValue: return 2;
    default: return 1;
    }
}
// The declared type of the operand as the operation names it.
constexpr uint32_t TypeOf(Src s) {
    return s == Src::ConstE || s == Src::ConstI ? vm::TYPE_INT32 : s == Src::ConstD ? vm::TYPE_DOUBLE : vm::TYPE_VARIABLE;
}
constexpr int WordsOf(Sink k) {
    switch (k) {
    case Sink::Push: return 0;
    case Sink::PopLocal:
    case Sink::PopGlobal:
    case Sink::PopSelf:
    case Sink::PopOther:
    case Sink::PopBuiltin:
    case Sink::CallScriptExecute: return 2;
    case Sink::PopMember: return 4;
    case Sink::PopElement:
    case Sink::PopElementScoped: return 5;
    case Sink::PopElement2D: return 9;
    case Sink::PopElementMember: return 7;
    default: return 1;
    }
}
constexpr int InstructionsOf(Sink k) {
    switch (k) {
    case Sink::Push: return 0;
    case Sink::PopMember: return 2;
    case Sink::PopElement:
    case Sink::PopElementScoped: return 3;
    case Sink::PopElement2D: return 6;
    case Sink::PopElementMember: return 4;
    default: return 1;
    }
}

// A variable an object holds that the scope in the word names: a global,
// or a variable of self or of other.
constexpr bool IsScopedVariable(Src s) { return s == Src::Global || s == Src::Self || s == Src::Other; }
constexpr bool IsScopedStore(Sink k) { return k == Sink::PopGlobal || k == Sink::PopSelf || k == Sink::PopOther; }
// The variables a scoped store writes.
constexpr Src StoredBy(Sink k) {
    return k == Sink::PopGlobal ? Src::Global : k == Sink::PopSelf ? Src::Self : Src::Other;
}
// The scope code in the words of a scoped variable's instructions.
constexpr int32_t ScopeCodeOf(Src s) {
    return s == Src::Global ? vm::SCOPE_GLOBAL : s == Src::Self ? vm::SCOPE_SELF : vm::SCOPE_OTHER;
}
// A scoped variable is fused with the operands code mostly combines it with,
// which keeps the number of handlers down: a constant, a local, an argument
// or a variable of the same scope (self's and other's count as one there, as
// in a with or a collision event), the result left, stored into a local or
// stored into a variable of an operand's scope; and a store into a scoped
// variable of an operation on values already on the stack, locals,
// arguments and constants.
constexpr bool IsInstanceScoped(Src s) { return s == Src::Self || s == Src::Other; }
constexpr bool IsPartnerOf(Src scoped, Src s) {
    return s == Src::Local || s == Src::Arg || s == Src::ConstE || s == Src::ConstI || s == Src::ConstD ||
           s == scoped || (IsInstanceScoped(scoped) && IsInstanceScoped(s));
}
constexpr bool HasScopedOperand(Src a, Src b) { return IsScopedVariable(a) || IsScopedVariable(b); }
// A built-in number is fused as the left operand, with what code mostly
// combines it with (x + 1, x - xprevious, x * scale, y < limit, x + dx):
// a constant, a local, an argument, another built-in number or a variable
// of self's; the result left, stored into a local or into a built-in
// number, or branched on.
constexpr bool HasBuiltinOperand(Src a, Src b) { return a == Src::Builtin || b == Src::Builtin; }
constexpr bool FusesBuiltinPair(Src a, Src b) {
    return a == Src::Builtin && (b == Src::Builtin || b == Src::Self || b == Src::Local || b == Src::Arg ||
                                 b == Src::ConstE || b == Src::ConstI || b == Src::ConstD);
}
// Whether operands a and b fuse as a pair with a scoped variable among them.
constexpr bool FusesScopedPair(Src a, Src b) {
    if (IsScopedVariable(a)) return IsPartnerOf(a, b);
    return IsScopedVariable(b) && (a == Src::Stack || a == Src::Local || a == Src::Arg);
}
// Whether the operation of a and b fuses with the scoped store `store`.
constexpr bool StoresInto(Sink store, Src a, Src b) {
    const Src own = StoredBy(store);
    if (HasScopedOperand(a, b)) return FusesScopedPair(a, b) && (a == own || b == own);
    return (a == Src::Stack || a == Src::Local || a == Src::Arg) &&
           (IsPartnerOf(own, b) || (a == Src::Stack && b == Src::Stack));
}

// The fused handler of operands a and b, the operation and the sink (and
// for a set followed by a branch, its comparison kind); null for a
// combination that has none. A chaining handler runs the handler of
// the instruction after its sequence itself (preparation makes sure that is
// a fused handler and that chains stay short).
VMHandler Select(Src a, Src b, Op op, Sink sink, bool chain, uint8_t kind);
// The handler of a op2 (b op1 c), the two operations read from the code:
// a and b are locals or arguments, c a constant, local or argument.
VMHandler SelectNested(Src a, Src b, Src c, Sink sink, bool chain);
// The handler of a loop's step and test: local = local op b, then the
// comparison of the local with the constant c (of comparison kind `kind`)
// decides the branch.
VMHandler SelectStep(Src b, Op op, Src c, Sink sink, uint8_t kind);

} // namespace vmfused
