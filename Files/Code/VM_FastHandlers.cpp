// Handlers chosen when code is prepared for the commonest forms of an
// instruction. Each does exactly what the general handler of its slot does;
// it decides the common case inline (plain numbers, constants, arguments,
// members of structs) and hands every other case to the general handler.
#include <cmath>
#include <cstring>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/PropertyObject.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM_Arith.h"
#include "Files/Code/VM_CellKinds.h"
#include "Files/Code/VM_Compare.h"
#include "Files/Code/VM_ElementBreaks.h"
#include "Files/Code/VM_FastHandlers.h"
#include "Files/Code/VM_FusedOperands.h"
#include "Files/Code/VM_ObjectStore.h"
#include "Files/Code/VM_Operands.h"
#include "Files/Code/VM_ScopeHandlers.h"
#include "Files/Code/VM_StackOps.h"
#include "Files/Code/VM_Variables.h"
#include "Files/Variable/Variable_BuiltIn.h"

namespace {

// Reads an operand of a declared type as a double when it is a plain number
// (a typed double or int32, or a variable holding KIND_NUMBER).
template <int Type>
inline bool NumberAt(const uint8_t* p, double* out) {
    if constexpr (Type == vm::TYPE_VARIABLE) {
        const RValue v = VM_LoadValue(p);
        if (!VM_IsPlainNumber(&v)) return false;
        *out = v.real;
        return true;
    } else if constexpr (Type == vm::TYPE_INT32) {
        *out = VM_Load<int32_t>(p);
        return true;
    } else {
        *out = VM_Load<double>(p);
        return true;
    }
}

// The remainder with the dividend's sign, as fmod gives it: for whole
// numbers within the doubles' exact range the integer remainder is that same
// value, without fmod's long division (a zero keeps the dividend's sign).
inline double Remainder(double a, double b) {
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (std::fabs(a) < kExact && std::fabs(b) < kExact) {
        auto wholeA = static_cast<int64_t>(a), wholeB = static_cast<int64_t>(b);
        if (static_cast<double>(wholeA) == a && static_cast<double>(wholeB) == b && wholeB != 0) {
            int64_t r = wholeA % wholeB;
            return r != 0 ? static_cast<double>(r) : std::copysign(0.0, a);
        }
    }
    return std::fmod(a, b);
}

template <int Op>
inline double Apply(double a, double b) {
    if constexpr (Op == VM_OP_ADD) return a + b;
    else if constexpr (Op == VM_OP_SUB) return a - b;
    else if constexpr (Op == VM_OP_MUL) return a * b;
    else if constexpr (Op == VM_OP_MOD) return Remainder(a, b);
    else return a / b;
}

// Whether mod reports a divide by zero for this divisor (an int32 one when
// it is 0, a number when it is within 1e-10 of it).
template <int Op, int DivisorType>
inline bool DividesByZero(double b) {
    if constexpr (Op != VM_OP_MOD) return false;
    else if constexpr (DivisorType == vm::TYPE_INT32) return b == 0;
    else return std::fabs(b) < 1e-10;
}

// add, sub, mul, div and mod of two plain numbers; at least one operand is
// a number, so the result is one (the pairs of integer arithmetic are left
// to the general handler, and so is a mod by zero, to its error).
template <int Op, int Type1, int Type2>
uint8_t* DoArithNumber(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    const uint32_t* extra = op->extra;
    constexpr int size1 = vm::OperandItemSize(Type1), size2 = vm::OperandItemSize(Type2);
    double b, a;
    if (!VM_HasItems(frame, sp, size1 + size2) || !NumberAt<Type1>(sp, &b) || !NumberAt<Type2>(sp + size1, &a)) {
        return VM_BinaryOp(Op, word, sp, frame);
    }
    if (DividesByZero<Op, Type1>(b)) return VM_BinaryOp(Op, word, sp, frame);
    (void)extra;
    double result = Apply<Op>(a, b);
    uint8_t* end = sp + size1 + size2;
    if constexpr (Type1 == vm::TYPE_VARIABLE || Type2 == vm::TYPE_VARIABLE) {
        uint8_t* top = end - sizeof(RValue);
        VM_StoreReal(top, result);
        return top;
    } else {
        VM_Store<double>(end - 8, result);
        return end - 8;
    }
}

// set of two plain numbers whose difference is not NaN.
template <int Type1, int Type2>
uint8_t* DoSetNumber(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    constexpr int size1 = vm::OperandItemSize(Type1), size2 = vm::OperandItemSize(Type2);
    double b, a;
    if (!VM_HasItems(frame, sp, size1 + size2) || !NumberAt<Type1>(sp, &b) || !NumberAt<Type2>(sp + size1, &a)) {
        return DoSet(op, sp, frame);
    }
    double d = a - b;
    if (d != d) return DoSet(op, sp, frame);
    uint8_t* top = sp + size1 + size2 - vm::COMPARE_RESULT_SIZE;
    VM_Store<int32_t>(top, VM_JudgeDifference(word, d) ? 1 : 0);
    return top;
}

// conv of a plain number variable to int32 or bool.
template <int Target>
uint8_t* DoConvNumber(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    if (!VM_HasItems(frame, sp, vm::VALUE_SIZE)) return DoConv(op, sp, frame);
    RValue value = VM_LoadValue(sp);
    if (!VM_IsPlainNumber(&value)) return DoConv(op, sp, frame);
    double d = value.real;
    uint8_t* top = sp + vm::VALUE_SIZE - vm::OperandItemSize(Target);
    if constexpr (Target == vm::TYPE_INT32) VM_Store<int32_t>(top, Double_TruncToInt32(d));
    else VM_Store<int32_t>(top, d > 0.5 ? 1 : 0);
    return top;
}

// conv of a string to a value (every text constant pushed for a call or a
// variable): the record moves into the value as it stands.
uint8_t* DoConvStringToValue(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    if (!VM_HasItems(frame, sp, 8)) return DoConv(op, sp, frame);
    RValue value;
    value.str = VM_Load<SharedString*>(sp);
    value.flags = 0;
    value.kind = KIND_STRING;
    uint8_t* top = sp + 8 - vm::VALUE_SIZE;
    VM_StoreValue(top, value);
    return top;
}

uint8_t* DoPushInt16(VMOp* op, uint8_t* sp, VMExecFrame*) {
    uint32_t word = op->word;
    VM_Store<int32_t>(sp - 4, vm::Low16Of(word));
    return sp - 4;
}

uint8_t* DoPushWord(VMOp* op, uint8_t* sp, VMExecFrame*) {
    const uint32_t* extra = op->extra;
    std::memcpy(sp - 4, extra, 4);
    return sp - 4;
}

uint8_t* DoPushDoubleWord(VMOp* op, uint8_t* sp, VMExecFrame*) {
    const uint32_t* extra = op->extra;
    std::memcpy(sp - 8, extra, 8);
    return sp - 8;
}

inline void CopyPlain(RValue* out, const RValue* in) {
    if (RValue_KindNeedsWork(in->kind)) RValue_CopyIntoUnheld(out, in);
    else std::memcpy(out, in, sizeof(RValue));
}

// push of argument0 .. argumentN as a whole (scope -15 in the word, no index).
uint8_t* DoPushArgument(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t* extra = op->extra;
    int32_t id = static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK);
    int32_t number = id - g_BuiltinInstanceVariableCount - 2;
    if (number < 0) return DoPush(op, sp, frame);
    uint8_t* top = sp - sizeof(RValue);
    if (number >= frame->argCount) {
        VM_StoreUndefined(top);
        return top;
    }
    const RValue* argument = &frame->args[number];
    if (!VM_IsPlainValue(argument)) return DoPush(op, sp, frame);
    RValue copy;
    CopyPlain(&copy, argument);
    VM_StoreValue(top, copy);
    return top;
}

// A member holding an object that a read copies as it stands: a method or a
// struct, anything but a "Property" (the generic read takes it with no
// container to remember it in).
inline bool HoldsPlainObject(const RValue* cell) {
    return RValue_Kind(cell) == KIND_OBJECT && !RValue_HoldsProperty(cell);
}

// Prototypes a member the struct lacks is looked for in here before the
// general read takes over (which also follows a chain that loops).
constexpr int kInheritedMemberHops = 8;

// The cell of a member the struct lacks, in the nearest of its prototypes
// that has it, as the general read finds it (the static methods of the
// struct's constructor); null when none of the first prototypes has it.
// Each prototype is looked at where the id hashes to first, calling
// nothing: its table is searched only when that misses.
const RValue* InheritedMemberCell(const ZZObjectBase* object, int32_t id) {
    const ZZObjectBase* proto = object->prototype;
    for (int hops = 0; proto != nullptr && hops < kInheritedMemberHops; proto = proto->prototype, ++hops) {
        if (const RValue* cell = VM_MemberCell(proto, id)) return cell;
    }
    return nullptr;
}

// The push of a member of the struct on the stack that is no copy of its
// bytes: `home` is the cell where the id hashes to, or null when the table
// is to be searched (and then the struct's prototypes).
[[gnu::noinline]] uint8_t* PushMemberCell(VMOp* op, uint8_t* sp, VMExecFrame* frame,
                                          const ZZObjectBase* object, const RValue* home) {
    const uint32_t* extra = op->extra;
    auto id = static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK);
    const RValue* cell = home;
    if (cell == nullptr) cell = VM_MemberCellAwayFromHome(object, id);
    if (cell == nullptr) cell = InheritedMemberCell(object, id);
    if (cell == nullptr) return DoPush(op, sp, frame);
    RValue copy;
    if (VM_IsPlainValue(cell)) CopyPlain(&copy, cell);
    else if (HoldsPlainObject(cell)) std::memcpy(&copy, cell, sizeof copy);
    else return DoPush(op, sp, frame);
    VM_StoreValue(sp, copy);
    return sp;
}

// The cell of a member the struct lacks where the id hashes to in its
// prototype, when the struct's own lookup missed having looked at every
// member (a method of its constructor read from a constructed struct);
// null for every other case, which the fuller way takes.
[[gnu::always_inline]] inline const RValue* PrototypeHomeCell(const ZZObjectBase* object, int32_t id) {
    const ZZObjectBase* proto = object->prototype;
    if (proto == nullptr || !VM_HomeLookupIsWhole(object)) return nullptr;
    return VM_HomeMemberCell(proto, id);
}

// push of a member of the struct on the stack (scope -9 in the word, no
// index): a member read as bytes, where the id hashes to in the struct or,
// when the struct lacks it, in its prototype, takes the container's place
// with no frame of the handler's own.
uint8_t* DoPushMember(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t* extra = op->extra;
    if (!VM_HasItems(frame, sp, vm::VALUE_SIZE)) return DoPush(op, sp, frame);
    const RValue container = VM_LoadValue(sp);
    const ZZObjectBase* object = VM_PlainStruct(&container);
    if (object == nullptr) return DoPush(op, sp, frame);
    auto id = static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK);
    const RValue* cell = VM_HomeMemberCell(object, id);
    if (cell == nullptr) {
        const RValue* inherited = PrototypeHomeCell(object, id);
        if (inherited == nullptr || !VM_ReadsAsBytes(inherited)) return PushMemberCell(op, sp, frame, object, nullptr);
        cell = inherited;
    } else if (!VM_ReadsAsBytes(cell)) {
        return PushMemberCell(op, sp, frame, object, cell);
    }
    std::memcpy(sp, cell, sizeof(RValue));
    return sp;
}

// The store into a member of the struct on the stack that is more than the
// value's bytes over the cell's: `home` is the cell where the id hashes to,
// or null when the table is to be searched. A member the struct lacks is
// added here as the general store adds it, so that filling a new struct
// stays on this path; a struct or method goes in through the write barrier.
[[gnu::noinline]] uint8_t* PopIntoMemberCell(VMOp* op, uint8_t* sp, VMExecFrame* frame,
                                             ZZObjectBase* object, RValue* home) {
    const uint32_t* extra = op->extra;
    const RValue value = VM_LoadValue(sp + vm::VALUE_SIZE);
    const bool isObject = RValue_Kind(&value) == KIND_OBJECT;
    if (!isObject && (!VM_IsPlainValue(&value) || RValue_IsPtr(&value))) return DoPop(op, sp, frame);
    int32_t id = static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK);
    RValue* cell = home != nullptr ? home : VM_MemberCellAwayFromHome(object, id);
    if (cell == nullptr) cell = VM_NewMemberCell(object, id);
    else if (isObject ? !VM_TakesObject(cell) : !VM_IsPlainValue(cell)) cell = nullptr;
    if (cell == nullptr) return DoPop(op, sp, frame);
    if (isObject) {
        VM_StoreObject(cell, value, object);
    } else {
        RValue_Free(cell);
        *cell = value;
    }
    return sp + 2 * vm::VALUE_SIZE;
}

// A plain value, not a pointer, stored into a new member of the struct on
// the stack (a cell of the struct's default kind, which holds nothing to
// release), or by the general handler where none can be added here.
[[gnu::noinline]] uint8_t* PopIntoNewMember(VMOp* op, uint8_t* sp, VMExecFrame* frame, ZZObjectBase* object) {
    const uint32_t* extra = op->extra;
    RValue* cell = VM_NewMemberCell(object, static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK));
    if (cell == nullptr) return DoPop(op, sp, frame);
    *cell = VM_LoadValue(sp + vm::VALUE_SIZE);
    return sp + 2 * vm::VALUE_SIZE;
}

// pop of a value into a member of the struct on the stack (variable into
// variable, scope -9 in the word, no index): a value that moves in as bytes
// over a member holding nothing to release, where the id hashes to, is
// stored with no frame of the handler's own, and so is the decision that a
// plain value goes into a member the struct lacks (filling a new struct).
uint8_t* DoPopMember(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t* extra = op->extra;
    if (!VM_HasItems(frame, sp, 2 * vm::VALUE_SIZE) || g_RollbackSessionRunning) return DoPop(op, sp, frame);
    const RValue container = VM_LoadValue(sp);
    ZZObjectBase* object = VM_PlainStruct(&container);
    if (object == nullptr) return DoPop(op, sp, frame);
    RValue* cell = VM_HomeMemberCell(object, static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK));
    if (cell != nullptr) {
        if (!VM_StoresAsBytes(cell, VM_ValueKindAt(sp + vm::VALUE_SIZE))) {
            return PopIntoMemberCell(op, sp, frame, object, cell);
        }
        std::memcpy(cell, sp + vm::VALUE_SIZE, sizeof(RValue));
        return sp + 2 * vm::VALUE_SIZE;
    }
    if (VM_HomeLookupIsWhole(object) && VM_GoesIntoNewMember(VM_ValueKindAt(sp + vm::VALUE_SIZE))) {
        return PopIntoNewMember(op, sp, frame, object);
    }
    return PopIntoMemberCell(op, sp, frame, object, nullptr);
}

// popz.v, the result of every call made for its effect: a value that owns
// nothing is left behind at once, told by one test of its kind word; anything
// else (a string to release, a pointer, an object, an unset value to report)
// is the general handler's.
uint8_t* DoPopzValue(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    if (VM_HasItems(frame, sp, vm::VALUE_SIZE) && VM_KindIn(VM_Load<uint32_t>(sp + offsetof(RValue, kind)), vmkinds::kOverwritten)) {
        return sp + vm::VALUE_SIZE;
    }
    return DoPopNull(op, sp, frame);
}

// dup.v 0, the copy of one value (the struct of every o.f(...)), where the
// stack has room: an object (which the copy takes as it stands), or a value
// with nothing to count, is copied at once; a string or an array gains its
// reference in the general handler.
uint8_t* DoDupValue(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    if (VM_HasItems(frame, sp, vm::VALUE_SIZE) && sp - frame->block >= vm::VALUE_SIZE + VM_STACK_RESERVE) {
        const RValue source = VM_LoadValue(sp);
        if (RValue_IsObject(&source) || VM_KindIn(source.kind, vmkinds::kReadAsBytes)) {
            VM_StoreValue(sp - vm::VALUE_SIZE, source);
            return sp - vm::VALUE_SIZE;
        }
    }
    return DoDup(op, sp, frame);
}

// bt and bf: the branch is taken or not without leaving the handler.
template <bool WhenTrue>
uint8_t* DoBranchIf(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    if (!VM_HasItems(frame, sp, vm::CONDITION_SIZE)) {
        return WhenTrue ? DoBranchTrue(op, sp, frame) : DoBranchFalse(op, sp, frame);
    }
    bool taken = (VM_Load<int32_t>(sp) != 0) == WhenTrue;
    if (taken) {
        // The target preparation found; only a branch out of the code takes
        // the long way, to its error.
        int32_t number = op->target;
        if (number >= 0) {
            VM_SetNext(frame, number);
        } else {
            int64_t target = static_cast<int64_t>(VM_NextPos(frame)) + 4ll * vm::BranchOffsetOf(word) - 4;
            VM_JumpTo(frame, target, WhenTrue ? "DoBranchTrue" : "DoBranchFalse");
        }
    }
    return sp + vm::CONDITION_SIZE;
}

// The rare ways of b, kept out of line so that its common way (the back
// jump of every loop) saves no register and ends in the target's handler:
// a target outside the code goes to its error; the end of the code, a
// short or diverted stack, or a chain that took its share of the native
// stack leave the target to the dispatch loop, exactly as VM_RunOp would.
[[gnu::noinline]] uint8_t* JumpOutOfCode(VMOp* op, uint8_t* sp, VMExecFrame* frame) { return DoBranch(op, sp, frame); }
// Its arguments come in the order of a handler's, so that a jump reaches it
// with no register moved.
[[gnu::noinline]] uint8_t* JumpThroughLoop(VMOp* to, uint8_t* sp, VMExecFrame* frame) {
    frame->pc = to;
    return sp;
}

// b: the target preparation found, whose handler runs at once, as the loop
// would run it (nothing is pending after a jump), while the chain stays
// within its share of the native stack (VM_ChainTooDeep). Only a branch out
// of the code takes the long way, to its error. Preparation gives it only
// the jumps that land on the end of the code or on no instruction; the
// others get DoJumpWithinCode.
uint8_t* DoJump(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    int32_t number = op->target;
    if (number < 0) [[unlikely]] return JumpOutOfCode(op, sp, frame);
    VMOp* to = frame->ops + number;
    if (to >= frame->buffer->end || sp < frame->stackLimit || VM_ChainTooDeep(frame)) [[unlikely]] {
        return JumpThroughLoop(to, sp, frame);
    }
    frame->pc = to + 1;
    return to->handler(to, sp, frame);
}

// b to an instruction of the code, whose op preparation left in the cache's
// key: DoJump without the tests that preparation answered. The stack's test
// stays (a throw on its way, the debugger, or a short stack lowers the limit
// to divert every instruction to the dispatch loop), and so does the bound
// of the chain's native stack.
uint8_t* DoJumpWithinCode(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    auto* to = reinterpret_cast<VMOp*>(op->cache.key);
    if (sp < frame->stackLimit || VM_ChainTooDeep(frame)) [[unlikely]] return JumpThroughLoop(to, sp, frame);
    frame->pc = to + 1;
    return to->handler(to, sp, frame);
}

template <int Op>
VMHandler ArithFor(uint32_t type1, uint32_t type2) {
    using vm::TYPE_DOUBLE, vm::TYPE_INT32, vm::TYPE_VARIABLE;
    if (type1 == TYPE_VARIABLE && type2 == TYPE_VARIABLE) return DoArithNumber<Op, TYPE_VARIABLE, TYPE_VARIABLE>;
    if (type1 == TYPE_INT32 && type2 == TYPE_VARIABLE) return DoArithNumber<Op, TYPE_INT32, TYPE_VARIABLE>;
    if (type1 == TYPE_VARIABLE && type2 == TYPE_INT32) return DoArithNumber<Op, TYPE_VARIABLE, TYPE_INT32>;
    if (type1 == TYPE_DOUBLE && type2 == TYPE_VARIABLE) return DoArithNumber<Op, TYPE_DOUBLE, TYPE_VARIABLE>;
    if (type1 == TYPE_VARIABLE && type2 == TYPE_DOUBLE) return DoArithNumber<Op, TYPE_VARIABLE, TYPE_DOUBLE>;
    if (type1 == TYPE_DOUBLE && type2 == TYPE_DOUBLE) return DoArithNumber<Op, TYPE_DOUBLE, TYPE_DOUBLE>;
    return nullptr;
}

VMHandler SetFor(uint32_t type1, uint32_t type2) {
    using vm::TYPE_DOUBLE, vm::TYPE_INT32, vm::TYPE_VARIABLE;
    if (type1 == TYPE_VARIABLE && type2 == TYPE_VARIABLE) return DoSetNumber<TYPE_VARIABLE, TYPE_VARIABLE>;
    if (type1 == TYPE_INT32 && type2 == TYPE_VARIABLE) return DoSetNumber<TYPE_INT32, TYPE_VARIABLE>;
    if (type1 == TYPE_VARIABLE && type2 == TYPE_INT32) return DoSetNumber<TYPE_VARIABLE, TYPE_INT32>;
    if (type1 == TYPE_DOUBLE && type2 == TYPE_VARIABLE) return DoSetNumber<TYPE_DOUBLE, TYPE_VARIABLE>;
    if (type1 == TYPE_VARIABLE && type2 == TYPE_DOUBLE) return DoSetNumber<TYPE_VARIABLE, TYPE_DOUBLE>;
    return nullptr;
}

} // namespace

VMHandler VM_FastHandler(const uint32_t* instruction) {
    uint32_t word = *instruction;
    uint32_t type1 = vm::Type1Of(word), type2 = vm::Type2Of(word);
    bool extra = (word & vm::WORD_EXTRA_FLAG) != 0;
    switch (vm::OpcodeOf(word)) {
    case vm::OP_ADD: return ArithFor<VM_OP_ADD>(type1, type2);
    case vm::OP_SUB: return ArithFor<VM_OP_SUB>(type1, type2);
    case vm::OP_MUL: return ArithFor<VM_OP_MUL>(type1, type2);
    case vm::OP_DIV: return ArithFor<VM_OP_DIV>(type1, type2);
    case vm::OP_MOD: return ArithFor<VM_OP_MOD>(type1, type2);
    case vm::OP_SET: return SetFor(type1, type2);
    case vm::OP_CONV:
        if (type1 == vm::TYPE_VARIABLE && type2 == vm::TYPE_INT32) return DoConvNumber<vm::TYPE_INT32>;
        if (type1 == vm::TYPE_VARIABLE && type2 == vm::TYPE_BOOL) return DoConvNumber<vm::TYPE_BOOL>;
        if (type1 == vm::TYPE_STRING && type2 == vm::TYPE_VARIABLE) return DoConvStringToValue;
        return nullptr;
    case vm::OP_PUSHI: return DoPushInt16;
    case vm::OP_PUSH: {
        if (type1 == vm::TYPE_INT16) return DoPushInt16;
        if (!extra) return nullptr;
        if (type1 == vm::TYPE_INT32 || type1 == vm::TYPE_FLOAT || type1 == vm::TYPE_BOOL) return DoPushWord;
        if (type1 == vm::TYPE_DOUBLE || type1 == vm::TYPE_INT64) return DoPushDoubleWord;
        if (type1 != vm::TYPE_VARIABLE) return nullptr;
        uint32_t ref = instruction[1];
        uint32_t form = ref & (vm::VARREF_ACCESS | vm::VARREF_SCOPE_IN_WORD | vm::VARREF_SCOPE_PLUS | vm::VARREF_NO_INDEX);
        if ((form & vm::VARREF_SCOPE_IN_WORD) != 0 && (form & vm::VARREF_SCOPE_PLUS) == 0 &&
            form != (vm::VARREF_SCOPE_IN_WORD | vm::VARREF_NO_INDEX)) {
            return VM_ScopeHandler(word, ref);
        }
        if (form != (vm::VARREF_SCOPE_IN_WORD | vm::VARREF_NO_INDEX)) return nullptr;
        if (vm::Low16Of(word) == vm::SCOPE_ARGUMENT) return DoPushArgument;
        if (vm::Low16Of(word) == vm::SCOPE_STACKTOP) return DoPushMember;
        return VM_ScopeHandler(word, ref);
    }
    case vm::OP_POP: {
        if (!extra || type1 != vm::TYPE_VARIABLE || type2 != vm::TYPE_VARIABLE) return nullptr;
        uint32_t ref = instruction[1];
        uint32_t form = ref & (vm::VARREF_SCOPE_IN_WORD | vm::VARREF_SCOPE_PLUS | vm::VARREF_NO_INDEX);
        if (form == (vm::VARREF_SCOPE_IN_WORD | vm::VARREF_NO_INDEX) && vm::Low16Of(word) == vm::SCOPE_STACKTOP) {
            return DoPopMember;
        }
        return VM_ScopeHandler(word, ref);
    }
    case vm::OP_POPZ: return type1 == vm::TYPE_VARIABLE ? DoPopzValue : nullptr;
    case vm::OP_DUP:
        if (vm::TypeByteOf(word) != vm::TYPE_VARIABLE || (word & vm::DUP_EXCHANGE) != 0) return nullptr;
        return vm::DupCopyCountOf(word) == 1 ? DoDupValue : nullptr;
    case vm::OP_BREAK: return VM_ElementBreakHandler(word);
    case vm::OP_B: return DoJump;
    case vm::OP_BT: return DoBranchIf<true>;
    case vm::OP_BF: return DoBranchIf<false>;
    default: return nullptr;
    }
}

bool VM_IsFastJump(VMHandler handler) { return handler == DoJump || handler == DoJumpWithinCode; }
VMHandler VM_FastJumpWithinCode() { return DoJumpWithinCode; }
bool VM_IsFastDupOne(VMHandler handler) { return handler == DoDupValue; }
bool VM_IsFastPushMember(VMHandler handler) { return handler == DoPushMember; }
bool VM_IsFastConvStringToValue(VMHandler handler) { return handler == DoConvStringToValue; }
