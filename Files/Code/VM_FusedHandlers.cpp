// The fused handlers. Each first checks everything its sequence needs
// (plain-number operands, the cells it reads and writes, a valid branch
// target) and only then changes anything; when a check fails it runs the
// first instruction alone. Like the loop, they go by the instruction words
// preparation took: a word the debugger writes over the code later does not
// change what the prepared instructions do.
#include <cmath>
#include <cstring>

#include "Files/Code/ArrayElementCells.h"
#include "Files/Code/DoubleTrunc.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/VM_CellKinds.h"
#include "Files/Code/VM_FusedForms.h"
#include "Files/Code/VM_FusedOperands.h"
#include "Files/Code/VM_ObjectStore.h"
#include "Files/Code/VM_StackItems.h"
#include "Files/Code/VM_Variables.h"
#include "Files/Instance/CInstance.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"

namespace vmfused {
namespace {

// Runs only the first instruction of the sequence, with the handler
// preparation chose for it before fusing.
[[gnu::noinline]] uint8_t* RunFirstOnly(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    return frame->buffer->unfused[op - frame->ops](op, sp, frame);
}

// Looks a local up for the cache of instruction `at`, then runs the
// handler of the running sequence again; without the local, only the first
// instruction runs. After another activation of the same code (a recursion)
// the local is mostly where its id hashes to.
[[gnu::noinline]] uint8_t* LookUpAndRetry(VMOp* op, uint8_t* sp, VMExecFrame* frame, VMOp* at, uint32_t ref) {
    if (VM_LookUpLocalCell(at, frame, static_cast<int32_t>(ref & vm::VARREF_ID_MASK), false) == nullptr) {
        return RunFirstOnly(op, sp, frame);
    }
    return op->handler(op, sp, frame);
}

// LookUpAndRetry for the sequence's first local, named by its first extra
// word, which is read here: a move whose common way reads no extra word
// then keeps no register for it (nor moves the frame out of the way).
[[gnu::noinline]] uint8_t* LookUpFirstAndRetry(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    return LookUpAndRetry(op, sp, frame, op, op->extra[0]);
}

// The same for the local of the sequence's instruction `First`, named by its
// extra word `Word`: a sequence whose common way reads no extra word keeps
// no register for the words, and loads none ahead of its tests.
template <int First, int Word>
[[gnu::noinline]] uint8_t* LookUpOperandAndRetry(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    return LookUpAndRetry(op, sp, frame, op + First, op->extra[Word]);
}

// The plain struct held in a local's cell when it has members, or null.
[[gnu::always_inline]] inline const ZZObjectBase* StructIn(const RValue* holder) {
    const ZZObjectBase* object = VM_PlainStruct(holder);
    if (object == nullptr) return nullptr;
    return object->members != nullptr ? object : nullptr;
}

// The member cell of such a struct (or null without one), or null when the
// member is not where its id hashes to (a small map is searched whole).
[[gnu::always_inline]] inline RValue* MemberOf(const ZZObjectBase* object, uint32_t ref) {
    if (object == nullptr) return nullptr;
    return object->members->HomeCell(ObjectMemberMap::HashOf(static_cast<int32_t>(ref & vm::VARREF_ID_MASK)));
}

// The member cell of the plain struct held in a local's cell, or null.
[[gnu::always_inline]] inline RValue* MemberIn(const RValue* holder, uint32_t ref) {
    return MemberOf(StructIn(holder), ref);
}

constexpr bool NeedsLocal(Src s) { return s == Src::Local || s == Src::LocalMember || IsElement(s); }

// What an element access of a local array leaves behind: no element
// holder, no variable owner, no index error.
[[gnu::always_inline]] inline void ElementRead() {
    LastElementHolder = nullptr;
    CurrentVariableOwner = nullptr;
    ArrayIndexError.set = false;
}

// Element `index` (the number in the index local, truncated) of the array in
// a local, when it is a plain number that a read takes as it stands: the
// array has its owner already and the element lies inside it.
[[gnu::always_inline]] inline const RValue* ElementIn(const VMExecFrame* frame, const RValue* indexCell,
                                                      const RValue* arrayCell) {
    const ZZObjectBase* locals = frame->locals;
    if (locals == nullptr || locals->slotCount == 0 || !VM_IsPlainNumber(indexCell)) return nullptr;
    const RValue* element = ArrayCell_ElementToRead(arrayCell, Double_TruncToInt32(indexCell->real));
    return element != nullptr && VM_IsPlainNumber(element) ? element : nullptr;
}
constexpr bool NeedsLocal(Sink k) { return k == Sink::PopLocal || k == Sink::PopMember || IsElement(k); }

// Whether a store into a[i] alone, which clears only the index error, as the
// local's and the scope's own element stores do.
constexpr bool ClearsOnlyIndexError(Sink k) { return k == Sink::PopElement || k == Sink::PopElementScoped; }

// What a sequence with element operands or stores leaves behind: a store
// into a[i] alone clears only the index error; an element read or a write
// access leaves ElementRead's.
template <Src A, Src B, Sink K>
[[gnu::always_inline]] inline void ElementsDone() {
    if constexpr (IsElement(A) || IsElement(B) || (IsElement(K) && !ClearsOnlyIndexError(K))) ElementRead();
    else if constexpr (ClearsOnlyIndexError(K)) ArrayIndexError.set = false;
}

// An element operand or store names locals at more instructions than its
// first: the array (two on) and, for a[i][j], the column (three on).
// Looking one up that its instruction's cache lacks: the instruction, or null.
struct ElementLocals {
    const RValue* index = nullptr;
    const RValue* array = nullptr;
    const RValue* column = nullptr;
    VMOp* missing = nullptr;
    uint32_t missingRef = 0;
    int32_t scope = 0;  // the array variable's
};

// The cell of the array variable of self, other or a global an element
// push names (scope and reference word): its own member, null for a
// built-in variable or none.
[[gnu::always_inline]] inline const RValue* ArrayVariableOf(const VMExecFrame* frame, int32_t scope, uint32_t ref) {
    const ZZObjectBase* object = VM_ScopeObject(frame, scope);
    auto id = static_cast<int32_t>(ref & vm::VARREF_ID_MASK);
    if (object == nullptr || (id >= 0 && id < g_BuiltinInstanceVariableCount && object->objectKind == OBJKIND_INSTANCE)) {
        return nullptr;
    }
    return VM_MemberCell(object, id);
}

// The cells of the locals (and the array variable) of an element operand
// or store starting at instruction `at` (its words at `ip`); `index` is
// the first one's. An array variable that is not there leaves `array` null.
template <bool TwoIndices>
[[gnu::always_inline]] inline ElementLocals ElementLocalsAt(const VMExecFrame* frame, VMOp* at, const uint32_t* ip,
                                                            const RValue* index) {
    ElementLocals cells;
    cells.index = index;
    // The scope as preparation read it (the word the loop hands the push).
    int32_t scope = vm::Low16Of(at[2].word);
    cells.scope = scope;
    cells.array = scope == vm::SCOPE_LOCAL ? VM_CachedCell(at + 2, frame) : ArrayVariableOf(frame, scope, ip[4]);
    if (cells.array == nullptr && scope == vm::SCOPE_LOCAL) {
        cells.missing = at + 2;
        cells.missingRef = ip[4];
        return cells;
    }
    if constexpr (TwoIndices) {
        cells.column = VM_CachedCell(at + 3, frame);
        if (cells.column == nullptr) {
            cells.missing = at + 3;
            cells.missingRef = ip[6];
        }
    }
    return cells;
}

// An index local's number as conv.v.i makes it, when it is a plain number.
[[gnu::always_inline]] inline bool IndexIn(const RValue* cell, int32_t* index) {
    if (!VM_IsPlainNumber(cell)) return false;
    *index = Double_TruncToInt32(cell->real);
    return true;
}

// The element of the array at the index local's number (truncated), when
// the activation has its locals and the element lies inside the array; null
// otherwise.
[[gnu::always_inline]] inline const RValue* ElementAtIndexLocal(const VMExecFrame* frame, const ElementLocals& cells) {
    const ZZObjectBase* locals = frame->locals;
    int32_t index;
    if (locals == nullptr || locals->slotCount == 0 || !IndexIn(cells.index, &index)) return nullptr;
    return ArrayCell_ElementToRead(cells.array, index);
}

// The cell an element operand reads: a[i] of a local array (a plain number
// in it, with ElementIn), a[i][j] (the row, an array with an owner, read through pushaf)
// or a[i].member (of a plain struct); null when the general handlers have
// anything more to do. `ip` is the operand's words.
template <Src S>
[[gnu::always_inline]] inline const RValue* ElementOperandCell(const VMExecFrame* frame, const ElementLocals& cells,
                                                               const uint32_t* ip) {
    if (cells.array == nullptr) return nullptr;
    if constexpr (S == Src::LocalElement) {
        (void)ip;
        return ElementIn(frame, cells.index, cells.array);
    } else {
        const RValue* element = ElementAtIndexLocal(frame, cells);
        if (element == nullptr) return nullptr;
        if constexpr (S == Src::LocalElement2D) {
            int32_t column;
            if (!IndexIn(cells.column, &column) || RValue_Kind(element) != KIND_ARRAY) return nullptr;
            return ArrayCell_ElementToRead(element, column);
        } else {
            return MemberOf(StructIn(element), ip[6]);
        }
    }
}

// The cell an element store writes: a[i] of a local array (the array
// grown when the index lies past its end, as its local store grows it),
// a[i][j] (through a write access to a row the running code owns, then
// popaf, the row grown likewise) or a[i].member (of a plain struct); null
// when the general handlers have anything more to do. A plain value may
// then be freed and overwritten. Nothing may fail after it: an array may
// have grown already.
template <Sink K>
[[gnu::always_inline]] inline RValue* ElementStoreCell(const VMExecFrame* frame, const ElementLocals& cells,
                                                       const uint32_t* ip) {
    const ZZObjectBase* locals = frame->locals;
    int32_t index;
    if (cells.array == nullptr || locals == nullptr || locals->slotCount == 0 || !IndexIn(cells.index, &index)) {
        return nullptr;
    }
    if constexpr (K == Sink::PopElement) {
        (void)ip;
        // The local's own cell (the array's owner may be taken in it).
        return ArrayCell_ElementToStore(const_cast<RValue*>(cells.array), index);
    } else if constexpr (K == Sink::PopElementScoped) {
        (void)ip;
        // As the scope's own element store: none while a rollback session
        // runs or where the object has a slot array (which a store writes
        // first).
        const ZZObjectBase* object = VM_ScopeObject(frame, cells.scope);
        if (g_RollbackSessionRunning || object == nullptr || object->slots != nullptr) return nullptr;
        return ArrayCell_ElementToStore(const_cast<RValue*>(cells.array), index);
    } else if constexpr (K == Sink::PopElement2D) {
        (void)ip;
        int32_t column;
        RValue* row = ArrayCell_ElementToAccess(cells.array, index);
        if (row == nullptr || !IndexIn(cells.column, &column)) return nullptr;
        return ArrayCell_ElementToStore(row, column);
    } else {
        if (g_RollbackSessionRunning) return nullptr;
        const RValue* element = ArrayCell_ElementToRead(cells.array, index);
        RValue* member = element != nullptr ? MemberOf(StructIn(element), ip[6]) : nullptr;
        return member != nullptr && VM_IsPlainValue(member) ? member : nullptr;
    }
}

// The cell of a scoped variable among its object's members, or null (no
// object, or the variable is not made yet), as the scope's own push finds
// it. A game keeps many globals, so some lie away from where their ids hash
// to: the table is searched for those. `atHome` is set when the cell is the
// entry the id hashes to, the one a store into self's or other's takes.
template <Src S>
[[gnu::always_inline]] inline RValue* ScopedCell(const VMExecFrame* frame, uint32_t ref, bool* atHome) {
    const ZZObjectBase* object = VM_ScopeObject(frame, ScopeCodeOf(S));
    if (object == nullptr) return nullptr;
    const auto id = static_cast<int32_t>(ref & vm::VARREF_ID_MASK);
    if (RValue* cell = VM_HomeMemberCell(object, id)) {
        *atHome = true;
        return cell;
    }
    return VM_MemberCellAwayFromHome(object, id);
}

// The cell of a scoped variable that the scope's own store would overwrite
// with a number as it stands, or null: none while a rollback session runs
// or where the object has a slot array (which a store writes first). A
// global's store finds its cell in the table too; self's and other's take
// only the cell where the id hashes to, as the scope's store does. `read` is the
// cell the sequence read the same variable from (for self's or other's, the
// one where the id hashes to), or null.
template <Sink K>
[[gnu::always_inline]] inline RValue* ScopedStoreCell(const VMExecFrame* frame, uint32_t ref, RValue* read) {
    const ZZObjectBase* object = VM_ScopeObject(frame, ScopeCodeOf(StoredBy(K)));
    if (g_RollbackSessionRunning || object == nullptr || object->slots != nullptr) return nullptr;
    auto id = static_cast<int32_t>(ref & vm::VARREF_ID_MASK);
    RValue* cell = read;
    if (cell == nullptr) cell = K == Sink::PopGlobal ? VM_MemberCell(object, id) : VM_HomeMemberCell(object, id);
    return cell != nullptr && VM_StoresAsBytes(cell, KIND_NUMBER) ? cell : nullptr;
}

// The word preparation took for instruction `at` (the loop hands every
// handler that word too, whatever the code holds now).
[[gnu::always_inline]] inline uint32_t PreparedWord(const VMOp* at) { return at->word; }

// The argument a push.v arg.argumentN (its prepared instruction `at`)
// reads, or null when the running function has no such argument.
[[gnu::always_inline]] inline const RValue* ArgumentOf(const VMExecFrame* frame, const VMOp* at) {
    // Preparation numbered it (VMBuffer_NumberArguments): one unsigned test
    // for both ends (ids below the arguments wrap round).
    auto argument = static_cast<uint32_t>(at->target);
    if (argument >= static_cast<uint32_t>(frame->argCount)) return nullptr;
    RValue* args = frame->args;
    if (args == nullptr) __builtin_unreachable();  // a function given arguments has them on the stack
    return args + argument;
}

// An operand as a double when it is a plain number (`cell`: the local's
// cell for the operands that read a local).
template <Src S>
[[gnu::always_inline]] inline bool ReadOperand(const uint32_t* ip, const VMOp* at, const RValue* cell,
                                               const uint8_t* item, VMExecFrame* frame, double* out) {
    if constexpr (S == Src::Stack) {
        const RValue value = VM_LoadValue(item);
        if (!VM_IsPlainNumber(&value)) return false;
        *out = value.real;
    } else if constexpr (S == Src::Local) {
        if (!VM_IsPlainNumber(cell)) return false;
        *out = cell->real;
    } else if constexpr (S == Src::Arg) {
        const RValue* value = ArgumentOf(frame, at);
        if (value == nullptr || !VM_IsPlainNumber(value)) return false;
        *out = value->real;
    } else if constexpr (S == Src::ConstE) {
        *out = VMOp_ShortConstant(at);
    } else if constexpr (S == Src::ConstI) {
        int32_t value;
        std::memcpy(&value, ip + 1, sizeof value);
        *out = value;
    } else if constexpr (S == Src::ConstD) {
        std::memcpy(out, ip + 1, sizeof *out);
    } else {
        // Element operands are read through ElementOperandCell.
        static_assert(S == Src::LocalMember || IsScopedVariable(S));
        // `cell` is the member's or the scoped variable's cell here (or null without one).
        if (cell == nullptr || !VM_IsPlainNumber(cell)) return false;
        *out = cell->real;
    }
    return true;
}

template <Op O>
[[gnu::always_inline]] inline double Apply(double a, double b) {
    if constexpr (O == OP_ADD) return a + b;
    else if constexpr (O == OP_SUB) return a - b;
    else if constexpr (O == OP_MUL) return a * b;
    else return a / b;
}

// A cell that a plain number may simply overwrite: no object or array to
// hand over, no reference to release.
[[gnu::always_inline]] inline bool Overwritable(const RValue* cell) { return !RValue_KindMayOwn(cell->kind); }

// Self's instance, whose built-in numbers self's and the built-in scope
// name; null when self is no instance (a struct, in a constructor or a with
// over one, whose variables of the built-ins' names are its members).
[[gnu::always_inline]] inline CInstance* SelfInstance(const VMExecFrame* frame) {
    ZZObjectBase* self = ObjectOf(frame->self);
    return IsInstanceObject(self) ? AsCInstance(self) : nullptr;
}

// A built-in number of self's instance `owner` as a double, as its push
// reads it, when the variable in the reference word still has a number field.
[[gnu::always_inline]] inline bool ReadBuiltinNumber(const CInstance* owner, uint32_t ref, double* out) {
    const BuiltinVariableEntry* entry = VM_NumberBuiltin(static_cast<int32_t>(ref & vm::VARREF_ID_MASK));
    if (entry == nullptr || entry->numberField == nullptr) return false;
    *out = owner->*(entry->numberField);
    return true;
}

// What a built-in number operand or store is where self is no instance: a
// variable of self's, found among its members.
constexpr Src AsMember(Src s) { return s == Src::Builtin ? Src::Self : s; }
constexpr Sink AsMember(Sink k) { return k == Sink::PopBuiltin ? Sink::PopSelf : k; }

// The setter a store of a number into the built-in variable in the
// reference word goes through, as its pop stores it; null when the store
// takes the general way: the variable has none now, or a rollback session
// runs (which may refuse the write).
[[gnu::always_inline]] inline BuiltinNumberSetter BuiltinNumberStore(uint32_t ref) {
    const BuiltinVariableEntry* entry = VM_NumberBuiltin(static_cast<int32_t>(ref & vm::VARREF_ID_MASK));
    return entry == nullptr || g_RollbackSessionRunning ? nullptr : entry->setNumber;
}

// The end of a sequence of `Count` instructions from `op` that ran whole:
// the loop goes on after it, or, for a chaining sequence, the next sequence
// runs at once.
template <bool Chain, int Count>
[[gnu::always_inline]] inline uint8_t* Finish(VMExecFrame* frame, VMOp* op, uint8_t* top) {
    if constexpr (Chain) {
        VMOp* next = op + Count;
        frame->pc = next + 1;
        return next->handler(next, top, frame);
    } else {
        frame->pc = op + Count;
        return top;
    }
}

// The end of a sequence whose last instruction stored through a built-in's
// setter, which may raise an error: its throw moves the frame on to the try
// block's catch and lowers every running frame's stack limit. So the frame
// is moved past the sequence before the setter runs (an error names the
// store, as when it runs alone), and the next sequence runs here only while
// the stack top stays at or above the limit (nothing thrown, the reserve
// there) and the chain within its share of the native stack.
template <bool Chain, int Count>
[[gnu::always_inline]] inline uint8_t* FinishAfterSetter(VMExecFrame* frame, VMOp* op, uint8_t* top) {
    if constexpr (Chain) {
        if (top < frame->stackLimit || VM_ChainTooDeep(frame)) return top;
        VMOp* next = op + Count;
        frame->pc = next + 1;
        return next->handler(next, top, frame);
    } else {
        (void)frame;
        (void)op;
        return top;
    }
}

// Whether an a[i].member operand at the sequence's start and an a[i].member
// store at instruction `firstSink` (words from `wordsSink`) name the same
// member of the same element: the same index local (one cell), the same
// array variable and the same member.
[[gnu::always_inline]] inline bool SameElementMember(const VMOp* op, const uint32_t* ip, int firstSink, int wordsSink,
                                                      const RValue* indexA, const RValue* indexK) {
    return indexA == indexK && vm::Low16Of(PreparedWord(op + 2)) == vm::Low16Of(PreparedWord(op + firstSink + 2)) &&
           ip[4] == ip[wordsSink + 4] && ip[6] == ip[wordsSink + 6];
}

// The op a fused sequence's bt or bf lands on, which preparation kept in
// the branch's cache (it fuses only a branch that lands on an instruction
// or the end of the code): one load, where its number would be multiplied
// out against the frame's ops.
[[gnu::always_inline]] inline VMOp* LandsOn(const VMOp* branch) { return reinterpret_cast<VMOp*>(branch->cache.key); }

// Whether a difference d (not NaN) passes the test J of a compare-and-branch.
template <Judge J>
[[gnu::always_inline]] inline bool Passes(double d) {
    static_assert(J != Judge::ByWord, "a branch's test is chosen at preparation");
    const double eps = g_MathEpsilon;
    if constexpr (J == Judge::Below) return d < -eps;
    else if constexpr (J == Judge::Above) return d > eps;
    else return std::fabs(d) > eps;
}

// A compare-and-branch's difference of a and b as its test J judges it, and
// whether that passes: Below (a - b < -eps) is judged as b - a > eps, which
// needs no negated epsilon (rounding is symmetric: b - a is exactly
// -(a - b)); the other tests judge a - b as Passes does.
template <Judge J>
[[gnu::always_inline]] inline double Judged(double a, double b) {
    return J == Judge::Below ? b - a : a - b;
}
template <Judge J>
[[gnu::always_inline]] inline bool PassesJudged(double judged) {
    if constexpr (J == Judge::Below) return Passes<Judge::Above>(judged);
    else return Passes<J>(judged);
}

// A set followed by a branch tests the difference by J: the branch of
// BranchTrue is taken when it passes, of BranchFalse when it fails.
template <Src A, Src B, Op O, Sink K, bool Chain, Judge J = Judge::ByWord>
uint8_t* DoFused(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    // Self's instance, whose built-in numbers the sequence reads and writes;
    // on a struct (a constructor's or a method's self, a with over one)
    // they are its members, as self's variables of any other name.
    CInstance* owner = nullptr;
    if constexpr (HasBuiltinOperand(A, B)) {
        owner = SelfInstance(frame);
        if (owner == nullptr) {
            return DoFused<AsMember(A), AsMember(B), O, AsMember(K), Chain, J>(op, sp, frame);
        }
    }
    const uint32_t* extra = op->extra;
    constexpr int wordsB = WordsOf(A), wordsOp = wordsB + WordsOf(B), wordsSink = wordsOp + 1;
    constexpr int firstB = InstructionsOf(A), firstOp = firstB + InstructionsOf(B), firstSink = firstOp + 1;
    constexpr int count = firstSink + InstructionsOf(K);
    constexpr int stackBytes = (A == Src::Stack ? vm::VALUE_SIZE : 0) + (B == Src::Stack ? vm::VALUE_SIZE : 0);
    const uint32_t* ip = extra - 1;
    uint8_t* top = sp + stackBytes;  // the stack once the stack operands are taken
    if constexpr (stackBytes > 0) {
        if (!VM_HasItems(frame, sp, stackBytes)) return RunFirstOnly(op, sp, frame);
    }
    // The cells of the locals the sequence reads and writes, from the caches.
    RValue* cellA = nullptr;
    RValue* cellB = nullptr;
    RValue* cellK = nullptr;
    if constexpr (NeedsLocal(A)) {
        cellA = VM_CachedCell(op, frame);
        if (cellA == nullptr) return LookUpFirstAndRetry(op, sp, frame);
    }
    if constexpr (NeedsLocal(B)) {
        cellB = VM_CachedCell(op + firstB, frame);
        if (cellB == nullptr) return LookUpOperandAndRetry<firstB, wordsB>(op, sp, frame);
    }
    if constexpr (NeedsLocal(K)) {
        cellK = VM_CachedCell(op + firstSink, frame);
        if (cellK == nullptr) return LookUpOperandAndRetry<firstSink, wordsSink>(op, sp, frame);
    }
    // The structs of member operands and of a member store; a struct that
    // another of them holds already (the same local) is checked once.
    const ZZObjectBase* structA = nullptr;
    const ZZObjectBase* structB = nullptr;
    RValue* memberA = cellA;
    RValue* memberB = cellB;
    if constexpr (A == Src::LocalMember) {
        structA = StructIn(cellA);
        memberA = MemberOf(structA, ip[3]);
    }
    if constexpr (B == Src::LocalMember) {
        structB = A == Src::LocalMember && cellB == cellA ? structA : StructIn(cellB);
        memberB = MemberOf(structB, ip[wordsB + 3]);
    }
    bool homeA = false, homeB = false;
    if constexpr (IsScopedVariable(A)) memberA = ScopedCell<A>(frame, ip[1], &homeA);
    if constexpr (IsScopedVariable(B)) memberB = ScopedCell<B>(frame, ip[wordsB + 1], &homeB);
    double a, b;
    const RValue* elementA = nullptr;
    if constexpr (A == Src::Builtin) {
        if (!ReadBuiltinNumber(owner, ip[1], &a)) return RunFirstOnly(op, sp, frame);
    } else if constexpr (IsElement(A)) {
        ElementLocals cells = ElementLocalsAt<A == Src::LocalElement2D>(frame, op, ip, cellA);
        if (cells.missing != nullptr) return LookUpAndRetry(op, sp, frame, cells.missing, cells.missingRef);
        elementA = ElementOperandCell<A>(frame, cells, ip);
        if (elementA == nullptr || !VM_IsPlainNumber(elementA)) return RunFirstOnly(op, sp, frame);
        a = elementA->real;
    } else if (!ReadOperand<A>(ip, op, memberA, B == Src::Stack ? sp + vm::VALUE_SIZE : sp, frame, &a)) {
        return RunFirstOnly(op, sp, frame);
    }
    if constexpr (B == Src::Builtin) {
        if (!ReadBuiltinNumber(owner, ip[wordsB + 1], &b)) return RunFirstOnly(op, sp, frame);
    } else if constexpr (IsElement(B)) {
        ElementLocals cells = ElementLocalsAt<B == Src::LocalElement2D>(frame, op + firstB, ip + wordsB, cellB);
        if (cells.missing != nullptr) return LookUpAndRetry(op, sp, frame, cells.missing, cells.missingRef);
        const RValue* element = ElementOperandCell<B>(frame, cells, ip + wordsB);
        if (element == nullptr || !VM_IsPlainNumber(element)) return RunFirstOnly(op, sp, frame);
        b = element->real;
    } else if (!ReadOperand<B>(ip + wordsB, op + firstB, memberB, sp, frame, &b)) {
        return RunFirstOnly(op, sp, frame);
    }
    if constexpr (O == OP_SET) {
        double d;
        if constexpr (K == Sink::Push) d = a - b;
        else d = Judged<J>(a, b);
        if (d != d) return RunFirstOnly(op, sp, frame);
        if constexpr (K == Sink::Push) {
            top -= vm::COMPARE_RESULT_SIZE;
            VM_Store<int32_t>(top, VM_JudgeDifference(PreparedWord(op + firstOp), d) ? 1 : 0);
        } else if (PassesJudged<J>(d) == (K == Sink::BranchTrue)) {
            // Preparation fused only a branch that lands on an instruction.
            ElementsDone<A, B, K>();
            return VM_RunOp(frame, LandsOn(op + firstSink), top);
        } else {
            ElementsDone<A, B, K>();
            return VM_RunOp(frame, op + count, top);
        }
    } else {
        double result = Apply<O>(a, b);
        if constexpr (K == Sink::Push) {
            top -= sizeof(RValue);
            VM_StoreReal(top, result);
        } else if constexpr (K == Sink::PopLocal) {
            if (!Overwritable(cellK)) return RunFirstOnly(op, sp, frame);
            RValue_InitReal(cellK, result);
        } else if constexpr (IsScopedStore(K)) {
            // v = v op b: the variable the operand read is the one stored
            // into, found once (self's or other's when the read found it
            // where the store looks).
            RValue* read = nullptr;
            if constexpr (A == StoredBy(K)) {
                if (((ip[1] ^ ip[wordsSink + 1]) & vm::VARREF_ID_MASK) == 0 && (K == Sink::PopGlobal || homeA)) {
                    read = memberA;
                }
            }
            RValue* cell = ScopedStoreCell<K>(frame, ip[wordsSink + 1], read);
            if (cell == nullptr) return RunFirstOnly(op, sp, frame);
            if constexpr (K == Sink::PopGlobal) {
                // A global keeps its flags over a store, as the scope's store keeps them.
                cell->real = result;
                cell->kind = KIND_NUMBER;
            } else {
                RValue_InitReal(cell, result);
            }
        } else if constexpr (IsElement(K)) {
            RValue* target = nullptr;
            if constexpr (A == Src::LocalElementMember && K == Sink::PopElementMember) {
                // a[i].m = a[i].m op b: the member the operand read, a plain
                // number, is the one stored into, found once.
                if (SameElementMember(op, ip, firstSink, wordsSink, cellA, cellK) && !g_RollbackSessionRunning) {
                    target = const_cast<RValue*>(elementA);
                }
            }
            if (target == nullptr) {
                ElementLocals cells =
                    ElementLocalsAt<K == Sink::PopElement2D>(frame, op + firstSink, ip + wordsSink, cellK);
                if (cells.missing != nullptr) return LookUpAndRetry(op, sp, frame, cells.missing, cells.missingRef);
                target = ElementStoreCell<K>(frame, cells, ip + wordsSink);
                if (target == nullptr) return RunFirstOnly(op, sp, frame);
                RValue_Free(target);
            }
            RValue_InitReal(target, result);
        } else if constexpr (K == Sink::PopBuiltin) {
            BuiltinNumberSetter store = BuiltinNumberStore(ip[wordsSink + 1]);
            if (store == nullptr) return RunFirstOnly(op, sp, frame);
            frame->pc = op + count;
            store(owner, static_cast<float>(result));
            return FinishAfterSetter<Chain, count>(frame, op, top);
        } else {
            const ZZObjectBase* structK = A == Src::LocalMember && cellK == cellA   ? structA
                                          : B == Src::LocalMember && cellK == cellB ? structB
                                                                                    : StructIn(cellK);
            RValue* member = g_RollbackSessionRunning ? nullptr : MemberOf(structK, ip[wordsSink + 3]);
            if (member == nullptr || !Overwritable(member)) return RunFirstOnly(op, sp, frame);
            RValue_InitReal(member, result);
        }
    }
    ElementsDone<A, B, K>();
    return Finish<Chain, count>(frame, op, top);
}

// Pushes a counted copy of a value (a text) and ends the sequence: apart
// from the moves of plain values, so that they save no registers. Handed
// the handler's arguments in the handler's order, so that the move that
// comes here keeps them in the registers they came in.
template <bool Chain, int Count>
[[gnu::noinline]] uint8_t* PushCopyAndFinish(VMOp* op, uint8_t* sp, VMExecFrame* frame, const RValue* value) {
    uint8_t* top = sp - sizeof(RValue);
    VM_StoreCopy(top, value);
    return Finish<Chain, Count>(frame, op, top);
}

// The value on the stack, or a local's value its push would copy as it
// stands, stored into an element (sink K), every case the handler takes.
template <Src A, Sink K, bool Chain>
[[gnu::always_inline]] inline uint8_t* MoveIntoElement(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    constexpr int count = InstructionsOf(A) + InstructionsOf(K);
    const uint32_t* ip = op->extra - 1;
    // The value on the stack, or a local's value its push would copy as
    // it stands, into an element.
    static_assert(A == Src::Stack || A == Src::Local);
    VMOp* store = op + InstructionsOf(A);
    const uint32_t* storeIp = ip + WordsOf(A);
    RValue value;
    if constexpr (A == Src::Stack) {
        if (!VM_HasItems(frame, sp, vm::VALUE_SIZE)) return RunFirstOnly(op, sp, frame);
    } else {
        const RValue* cell = VM_CachedCell(op, frame);
        if (cell == nullptr) return LookUpAndRetry(op, sp, frame, op, ip[1]);
        if (!VM_ReadsAsBytes(cell)) return RunFirstOnly(op, sp, frame);
        value = *cell;
    }
    const RValue* index = VM_CachedCell(store, frame);
    if (index == nullptr) return LookUpAndRetry(op, sp, frame, store, storeIp[1]);
    ElementLocals cells = ElementLocalsAt<K == Sink::PopElement2D>(frame, store, storeIp, index);
    if (cells.missing != nullptr) return LookUpAndRetry(op, sp, frame, cells.missing, cells.missingRef);
    if constexpr (A == Src::Stack) value = VM_LoadValue(sp);
    // A struct or method moves into an element of a local array as its
    // bytes too (the collector's, it has no count to take), the write
    // barrier told of the array, as the local's element store does it.
    const bool object = K == Sink::PopElement && RValue_Kind(&value) == KIND_OBJECT;
    if (!object && !ArrayCell_MovesIn(&value)) return RunFirstOnly(op, sp, frame);
    RValue* target = ElementStoreCell<K>(frame, cells, storeIp);
    if (target == nullptr) return RunFirstOnly(op, sp, frame);
    RValue_Free(target);
    *target = value;
    if (object) GC_WriteBarrierOnMainThread(cells.array->arr->thing, value.obj);
    ElementsDone<A, Src::Stack, K>();
    return Finish<Chain, count>(frame, op, A == Src::Stack ? sp + vm::VALUE_SIZE : sp);
}

// The same apart from the common store, so that the common store saves no
// registers for the calls the others make.
template <Src A, Sink K, bool Chain>
[[gnu::noinline]] uint8_t* MoveIntoElementFully(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    return MoveIntoElement<A, K, Chain>(op, sp, frame);
}

// The element of a 1-D store that a value owning nothing overwrites as it
// stands with nothing to call: one that owns nothing either, or one
// appended into the spare room, of an array written in place; the array
// takes its owner. Null for every other case, with nothing changed.
[[gnu::always_inline]] inline RValue* ElementToOverwrite(const RValue* arrayCell, int32_t index) {
    if (arrayCell == nullptr) return nullptr;
    RValueArray* record = ArrayCell_RecordWrittenInPlace(arrayCell);
    if (record == nullptr || index < 0) return nullptr;
    if (index < record->length) {
        if (!Overwritable(&record->items[index])) return nullptr;
    } else if (index == record->length && index < record->capacity && index < g_ArrayLengthLimit) {
        record->length = index + 1;
    } else {
        return nullptr;
    }
    if (record->owner == 0) record->owner = CurrentArrayOwner;
    return &record->items[index];
}

// The common 1-D store (a number or another value owning nothing, over an
// element owning nothing or appended, the array found where its id hashes
// to), else the full one.
template <Src A, Sink K, bool Chain>
[[gnu::always_inline]] inline uint8_t* MoveIntoElementCommonly(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    constexpr int count = InstructionsOf(A) + InstructionsOf(K);
    const uint32_t* ip = op->extra - 1;
    VMOp* store = op + InstructionsOf(A);
    const uint32_t* storeIp = ip + WordsOf(A);
    RValue value;
    if constexpr (A == Src::Stack) {
        if (!VM_HasItems(frame, sp, vm::VALUE_SIZE)) return MoveIntoElementFully<A, K, Chain>(op, sp, frame);
        value = VM_LoadValue(sp);
    } else {
        const RValue* cell = VM_CachedCell(op, frame);
        if (cell == nullptr) return MoveIntoElementFully<A, K, Chain>(op, sp, frame);
        value = *cell;
    }
    const RValue* index = VM_CachedCell(store, frame);
    const ZZObjectBase* locals = frame->locals;
    if (index == nullptr || locals == nullptr || locals->slotCount == 0 || !VM_IsPlainNumber(index) ||
        !VM_KindIn(value.kind, vmkinds::kOverwritten)) {
        return MoveIntoElementFully<A, K, Chain>(op, sp, frame);
    }
    const RValue* arrayCell;
    if constexpr (K == Sink::PopElement) {
        arrayCell = VM_CachedCell(store + 2, frame);
    } else {
        ZZObjectBase* object = VM_ScopeObject(frame, vm::Low16Of(store[2].word));
        auto id = static_cast<int32_t>(storeIp[4] & vm::VARREF_ID_MASK);
        arrayCell = g_RollbackSessionRunning || object == nullptr || object->slots != nullptr ||
                            (id >= 0 && id < g_BuiltinInstanceVariableCount && object->objectKind == OBJKIND_INSTANCE)
                        ? nullptr
                        : VM_HomeMemberCell(object, id);
    }
    RValue* target = ElementToOverwrite(arrayCell, Double_TruncToInt32(index->real));
    if (target == nullptr) return MoveIntoElementFully<A, K, Chain>(op, sp, frame);
    *target = value;
    ArrayIndexError.set = false;
    return Finish<Chain, count>(frame, op, A == Src::Stack ? sp + vm::VALUE_SIZE : sp);
}

// Sequences that only move a value: a local, argument, member, small
// number or real constant as a value pushed (sink Push), the value on the stack stored into
// a member of the struct a local holds (A Stack, sink PopMember) or into an
// element, or a local's or an argument's value stored into a local (sink
// PopLocal).
template <Src A, Sink K, bool Chain>
uint8_t* DoMove(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t* extra = op->extra;
    constexpr int count = InstructionsOf(A) + InstructionsOf(K);
    const uint32_t* ip = extra - 1;
    if constexpr (IsElement(K)) {
        (void)extra;
        if constexpr (ClearsOnlyIndexError(K)) return MoveIntoElementCommonly<A, K, Chain>(op, sp, frame);
        else return MoveIntoElement<A, K, Chain>(op, sp, frame);
    } else if constexpr (IsElement(A)) {
        // An element pushed.
        const RValue* index = VM_CachedCell(op, frame);
        if (index == nullptr) return LookUpAndRetry(op, sp, frame, op, ip[1]);
        ElementLocals cells = ElementLocalsAt<A == Src::LocalElement2D>(frame, op, ip, index);
        if (cells.missing != nullptr) return LookUpAndRetry(op, sp, frame, cells.missing, cells.missingRef);
        // a[i] pushed alone may hold any value (its push tells which it takes).
        const RValue* value = A != Src::LocalElement ? ElementOperandCell<A>(frame, cells, ip)
                              : cells.array != nullptr ? ElementAtIndexLocal(frame, cells)
                                                       : nullptr;
        if (value == nullptr || !VM_IsPlainValue(value)) {
            // A struct in a[i] is pushed as its bytes (the collector's, with
            // no count to take), as the element's own push pushes it.
            if (A != Src::LocalElement || value == nullptr || RValue_Kind(value) != KIND_OBJECT ||
                RValue_HoldsProperty(value)) {
                return RunFirstOnly(op, sp, frame);
            }
        }
        uint8_t* top = sp - sizeof(RValue);
        if (RValue_Kind(value) != KIND_OBJECT && RValue_KindNeedsWork(value->kind)) VM_StoreCopy(top, value);
        else std::memcpy(top, value, sizeof(RValue));
        ElementRead();
        return Finish<Chain, count>(frame, op, top);
    } else if constexpr (K == Sink::PopMember) {
        if (g_RollbackSessionRunning || !VM_HasItems(frame, sp, vm::VALUE_SIZE)) return RunFirstOnly(op, sp, frame);
        const RValue* holder = VM_CachedCell(op, frame);
        if (holder == nullptr) return LookUpAndRetry(op, sp, frame, op, ip[1]);
        RValue* cell = MemberIn(holder, ip[3]);
        const RValue value = VM_LoadValue(sp);
        if (cell == nullptr || !VM_IsPlainValue(cell) || !VM_IsPlainValue(&value) ||
            RValue_IsPtr(&value)) {
            return RunFirstOnly(op, sp, frame);
        }
        RValue_Free(cell);
        *cell = value;
        return Finish<Chain, count>(frame, op, sp + vm::VALUE_SIZE);
    } else if constexpr (K == Sink::PopLocal) {
        // A set value that owns nothing, copied over one that owns nothing.
        const RValue* value;
        if constexpr (A == Src::Arg) {
            value = ArgumentOf(frame, op);
            if (value == nullptr) return RunFirstOnly(op, sp, frame);
        } else {
            value = VM_CachedCell(op, frame);
            if (value == nullptr) return LookUpFirstAndRetry(op, sp, frame);
        }
        RValue* target = VM_CachedCell(op + 1, frame);
        if (target == nullptr) return LookUpOperandAndRetry<1, WordsOf(A)>(op, sp, frame);
        // A number, the common value moved, by one compare; any other kind
        // by the set of those that own nothing.
        const uint32_t kind = value->kind;
        if (__builtin_expect(kind != KIND_NUMBER, 0) && !VM_KindIn(kind, vmkinds::kOverwritten)) {
            return RunFirstOnly(op, sp, frame);
        }
        if (!Overwritable(target)) return RunFirstOnly(op, sp, frame);
        *target = *value;
        return Finish<Chain, count>(frame, op, sp);
    } else if constexpr (A == Src::ConstValue) {
        uint8_t* top = sp - sizeof(RValue);
        VM_StoreReal(top, VMOp_ShortConstant(op));
        return Finish<Chain, count>(frame, op, top);
    } else if constexpr (A == Src::ConstIValue) {
        uint8_t* top = sp - sizeof(RValue);
        VM_StoreReal(top, static_cast<int32_t>(extra[0]));
        return Finish<Chain, count>(frame, op, top);
    } else if constexpr (A == Src::ConstDValue) {
        double value;
        std::memcpy(&value, extra, sizeof value);
        uint8_t* top = sp - sizeof(RValue);
        VM_StoreReal(top, value);
        return Finish<Chain, count>(frame, op, top);
    } else if constexpr (A == Src::Builtin) {
        const CInstance* owner = SelfInstance(frame);
        if (owner == nullptr) return DoMove<Src::Self, K, Chain>(op, sp, frame);
        double value;
        if (!ReadBuiltinNumber(owner, ip[1], &value)) return RunFirstOnly(op, sp, frame);
        uint8_t* top = sp - sizeof(RValue);
        VM_StoreReal(top, value);
        return Finish<Chain, count>(frame, op, top);
    } else if constexpr (K == Sink::PopBuiltin) {
        // A number on the stack stored through the setter; any other value
        // is left to the pop.
        CInstance* owner = SelfInstance(frame);
        BuiltinNumberSetter store = BuiltinNumberStore(ip[1]);
        if (owner == nullptr || store == nullptr || !VM_HasItems(frame, sp, vm::VALUE_SIZE)) {
            return RunFirstOnly(op, sp, frame);
        }
        const RValue value = VM_LoadValue(sp);
        if (!RValue_IsNumber(&value)) return RunFirstOnly(op, sp, frame);
        frame->pc = op + count;
        store(owner, static_cast<float>(value.real));
        return FinishAfterSetter<Chain, count>(frame, op, sp + vm::VALUE_SIZE);
    } else if constexpr (IsScopedVariable(A)) {
        // A global's, self's or other's variable pushed as its own push
        // copies it at once: found where its id hashes to, with nothing to
        // count. Anything else is left to that push. (ScopedCell's search
        // away from home is a call, which would make every such push save
        // registers: 6 or 7 instructions more a push.)
        const ZZObjectBase* object = VM_ScopeObject(frame, ScopeCodeOf(A));
        const RValue* value =
            object != nullptr ? VM_HomeMemberCell(object, static_cast<int32_t>(ip[1] & vm::VARREF_ID_MASK)) : nullptr;
        if (value == nullptr || !VM_ReadsAsBytes(value)) return RunFirstOnly(op, sp, frame);
        uint8_t* top = sp - sizeof(RValue);
        std::memcpy(top, value, sizeof(RValue));
        return Finish<Chain, count>(frame, op, top);
    } else {
        const RValue* value;
        if constexpr (A == Src::Arg) {
            value = ArgumentOf(frame, op);
            if (value == nullptr) return RunFirstOnly(op, sp, frame);
        } else {
            const RValue* holder = VM_CachedCell(op, frame);
            if (holder == nullptr) return LookUpFirstAndRetry(op, sp, frame);
            value = A == Src::Local ? holder : MemberIn(holder, ip[3]);
        }
        // The common value, with nothing to count, by one kind test (for a
        // local or a member also a struct or method, which their own pushes
        // copy as they stand too); the rest by the full ones.
        uint8_t* top = sp - sizeof(RValue);
        if (value != nullptr &&
            (A == Src::Arg ? VM_KindIn(value->kind, vmkinds::kReadAsBytes) : VM_ReadsAsBytes(value))) {
            std::memcpy(top, value, sizeof(RValue));
            return Finish<Chain, count>(frame, op, top);
        }
        if (value == nullptr || !VM_IsPlainValue(value)) return RunFirstOnly(op, sp, frame);
        if (RValue_KindNeedsWork(value->kind)) return PushCopyAndFinish<Chain, count>(op, sp, frame, value);
        std::memcpy(top, value, sizeof(RValue));
        return Finish<Chain, count>(frame, op, top);
    }
}

// The end of a struct or method moved into a local whose container the
// write barrier must hear of: out of line, so that the common move, which
// has nothing to record, saves no registers for the call.
template <bool Chain, int Count>
[[gnu::noinline]] uint8_t* RecordLocalStoreAndFinish(VMExecFrame* frame, VMOp* op, uint8_t* sp, ZZObjectBase* value) {
    GC_RecordStore(frame->locals, value);
    return Finish<Chain, Count>(frame, op, sp);
}

// o.m stored into a local (x = o.m, o = o.next: the member's push and the
// local store): a value that owns nothing over a cell that owns nothing,
// and a struct or method over a cell with nothing to let go of, the write
// barrier told as the local store tells it. Any other value or cell takes
// the member's push alone and then the store, as they run one by one.
// The object is tested first: walking a list or a ring of structs moves
// one struct over another at every step.
template <bool Chain>
uint8_t* DoMemberIntoLocal(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    constexpr int count = InstructionsOf(Src::LocalMember) + InstructionsOf(Sink::PopLocal);
    const uint32_t* ip = op->extra - 1;
    const RValue* holder = VM_CachedCell(op, frame);
    if (holder == nullptr) return LookUpAndRetry(op, sp, frame, op, ip[1]);
    VMOp* store = op + InstructionsOf(Src::LocalMember);
    RValue* target = VM_CachedCell(store, frame);
    if (target == nullptr) return LookUpAndRetry(op, sp, frame, store, ip[WordsOf(Src::LocalMember) + 1]);
    const RValue* member = MemberIn(holder, ip[3]);
    if (member == nullptr) return DoMove<Src::LocalMember, Sink::Push, false>(op, sp, frame);
    const RValue value = *member;
    if (value.kind == KIND_OBJECT) {
        // A "Property" read runs its getter; one over the cell, its setter.
        if (value.obj != nullptr && value.obj->objectKind == OBJKIND_PROPERTY) {
            return DoMove<Src::LocalMember, Sink::Push, false>(op, sp, frame);
        }
        if (target->kind == KIND_OBJECT ? RValue_HoldsProperty(target) : !VM_OverwritesFreely(target->kind)) {
            return DoMove<Src::LocalMember, Sink::Push, false>(op, sp, frame);
        }
        *target = value;
        if (value.obj != nullptr && GC_StoreNeedsRecord(frame->locals, value.obj)) {
            return RecordLocalStoreAndFinish<Chain, count>(frame, op, sp, value.obj);
        }
        return Finish<Chain, count>(frame, op, sp);
    }
    if (!VM_KindIn(value.kind, vmkinds::kOverwritten) || !Overwritable(target)) {
        return DoMove<Src::LocalMember, Sink::Push, false>(op, sp, frame);
    }
    *target = value;
    return Finish<Chain, count>(frame, op, sp);
}

// add, sub, mul or div as an operation word names it.
[[gnu::always_inline]] inline double ApplyWord(uint32_t word, double a, double b) {
    switch (vm::OpcodeOf(word)) {
    case vm::OP_ADD: return a + b;
    case vm::OP_SUB: return a - b;
    case vm::OP_MUL: return a * b;
    default: return a / b;
    }
}

// a op2 (b op1 c): push a, push b, push c, op1, op2, then the sink.
template <Src A, Src B, Src C, Sink K, bool Chain>
uint8_t* DoNested(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t* extra = op->extra;
    constexpr int wordsB = WordsOf(A), wordsC = wordsB + WordsOf(B), wordsOp1 = wordsC + WordsOf(C);
    constexpr int wordsOp2 = wordsOp1 + 1, wordsSink = wordsOp2 + 1;
    constexpr int sinkNumber = 5, count = sinkNumber + InstructionsOf(K);
    const uint32_t* ip = extra - 1;
    RValue* cellA = nullptr;
    RValue* cellB = nullptr;
    RValue* cellC = nullptr;
    RValue* cellK = nullptr;
    if constexpr (NeedsLocal(A)) {
        cellA = VM_CachedCell(op, frame);
        if (cellA == nullptr) return LookUpAndRetry(op, sp, frame, op, ip[1]);
    }
    if constexpr (NeedsLocal(B)) {
        cellB = VM_CachedCell(op + 1, frame);
        if (cellB == nullptr) return LookUpAndRetry(op, sp, frame, op + 1, ip[wordsB + 1]);
    }
    if constexpr (NeedsLocal(C)) {
        cellC = VM_CachedCell(op + 2, frame);
        if (cellC == nullptr) return LookUpAndRetry(op, sp, frame, op + 2, ip[wordsC + 1]);
    }
    if constexpr (NeedsLocal(K)) {
        cellK = VM_CachedCell(op + sinkNumber, frame);
        if (cellK == nullptr) return LookUpAndRetry(op, sp, frame, op + sinkNumber, ip[wordsSink + 1]);
    }
    double a, b, c;
    if (!ReadOperand<A>(ip, op, cellA, sp, frame, &a) || !ReadOperand<B>(ip + wordsB, op + 1, cellB, sp, frame, &b) ||
        !ReadOperand<C>(ip + wordsC, op + 2, cellC, sp, frame, &c)) {
        return RunFirstOnly(op, sp, frame);
    }
    double result = ApplyWord(PreparedWord(op + 4), a, ApplyWord(PreparedWord(op + 3), b, c));
    uint8_t* top = sp;
    if constexpr (K == Sink::Push) {
        top -= sizeof(RValue);
        VM_StoreReal(top, result);
    } else {
        if (!Overwritable(cellK)) return RunFirstOnly(op, sp, frame);
        RValue_InitReal(cellK, result);
    }
    return Finish<Chain, count>(frame, op, top);
}

template <Src A, Src B, Src C>
VMHandler NestedWithSink(Sink sink, bool chain) {
    if (sink == Sink::Push) return chain ? DoNested<A, B, C, Sink::Push, true> : DoNested<A, B, C, Sink::Push, false>;
    if (sink == Sink::PopLocal) {
        return chain ? DoNested<A, B, C, Sink::PopLocal, true> : DoNested<A, B, C, Sink::PopLocal, false>;
    }
    return nullptr;
}

template <Src A, Src B>
VMHandler NestedWithC(Src c, Sink sink, bool chain) {
    switch (c) {
    case Src::ConstE: return NestedWithSink<A, B, Src::ConstE>(sink, chain);
    case Src::ConstI: return NestedWithSink<A, B, Src::ConstI>(sink, chain);
    case Src::ConstD: return NestedWithSink<A, B, Src::ConstD>(sink, chain);
    case Src::Local: return NestedWithSink<A, B, Src::Local>(sink, chain);
    case Src::Arg: return NestedWithSink<A, B, Src::Arg>(sink, chain);
    default: return nullptr;
    }
}

template <Src A>
VMHandler NestedWithB(Src b, Src c, Sink sink, bool chain) {
    if (b == Src::Local) return NestedWithC<A, Src::Local>(c, sink, chain);
    if (b == Src::Arg) return NestedWithC<A, Src::Arg>(c, sink, chain);
    return nullptr;
}

// The branch is taken when the test J of the stepped local's difference
// from c passes (WhenTrue) or fails. The test follows the step, or (`Jump`)
// the step's b leads back to it (a loop tested at the top): the jump's own
// handler would have run it next, and preparation made sure it lands on the
// test's first instruction, whose branch lands on an instruction too.
template <Src B, Op O, Src C, Judge J, bool WhenTrue, bool Jump>
uint8_t* DoStep(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t* extra = op->extra;
    // Words: push.l.v, B, op, pop.v.v, then b or the test (push.l.v, C, set,
    // branch).
    constexpr int wordsB = 2, wordsOp = wordsB + WordsOf(B), wordsPop = wordsOp + 1, wordsAfter = wordsPop + 2;
    const uint32_t* ip = extra - 1;
    // One local throughout: its cell from the cache of the first push.
    RValue* cell = VM_CachedCell(op, frame);
    if (cell == nullptr) return LookUpAndRetry(op, sp, frame, op, ip[1]);
    // The test's first instruction and words.
    VMOp* test = Jump ? LandsOn(op + kStepInstructions) : op + kStepInstructions;
    const uint32_t* testIp = Jump ? test->extra - 1 : ip + wordsAfter;
    double x, b, c;
    if (!ReadOperand<Src::Local>(ip, op, cell, sp, frame, &x)) {
        return RunFirstOnly(op, sp, frame);
    }
    ReadOperand<B>(ip + wordsB, op + 1, nullptr, sp, frame, &b);
    ReadOperand<C>(testIp + 2, test + 1, nullptr, sp, frame, &c);
    double stepped = Apply<O>(x, b);
    double d = stepped - c;
    if (d != d) return RunFirstOnly(op, sp, frame);
    // The branch, after the set, which preparation read.
    VMOp* branch = test + kTestInstructions - 1;
    if (Passes<J>(d) == WhenTrue) {
        RValue_InitReal(cell, stepped);
        return VM_RunOp(frame, LandsOn(branch), sp);
    }
    RValue_InitReal(cell, stepped);
    return VM_RunOp(frame, branch + 1, sp);
}

template <Src B, Op O, Src C, Judge J, bool Jump>
VMHandler StepWhen(bool whenPasses) {
    return whenPasses ? DoStep<B, O, C, J, true, Jump> : DoStep<B, O, C, J, false, Jump>;
}

template <Src B, Op O, Src C, bool Jump>
VMHandler StepJudged(bool whenPasses, uint8_t kind) {
    switch (JudgeOf(kind)) {
    case Judge::Below: return StepWhen<B, O, C, Judge::Below, Jump>(whenPasses);
    case Judge::Above: return StepWhen<B, O, C, Judge::Above, Jump>(whenPasses);
    default: return StepWhen<B, O, C, Judge::Outside, Jump>(whenPasses);
    }
}

// A step's bt after a kind that is true when its test passes, or bf after
// one that is true when it fails, branches when the test passes.
template <Src B, Op O, Src C>
VMHandler StepWithSink(Sink sink, uint8_t kind) {
    if (!IsStepAndTest(sink)) return nullptr;
    const bool whenPasses = (sink == Sink::StepBranchTrue || sink == Sink::StepJumpTrue) != FailsWhenTrue(kind);
    if (JumpsToTest(sink)) return StepJudged<B, O, C, true>(whenPasses, kind);
    return StepJudged<B, O, C, false>(whenPasses, kind);
}

template <Src B, Op O>
VMHandler StepWithC(Src c, Sink sink, uint8_t kind) {
    switch (c) {
    case Src::ConstE: return StepWithSink<B, O, Src::ConstE>(sink, kind);
    case Src::ConstI: return StepWithSink<B, O, Src::ConstI>(sink, kind);
    case Src::ConstD: return StepWithSink<B, O, Src::ConstD>(sink, kind);
    default: return nullptr;
    }
}

template <Src B>
VMHandler StepWithOp(Op op, Src c, Sink sink, uint8_t kind) {
    if (op == OP_ADD) return StepWithC<B, OP_ADD>(c, sink, kind);
    if (op == OP_SUB) return StepWithC<B, OP_SUB>(c, sink, kind);
    return nullptr;
}

template <Src A, Src B, Op O, Sink K>
VMHandler WithChain(bool chain) {
    if (chain) return DoFused<A, B, O, K, true>;
    return DoFused<A, B, O, K, false>;
}

template <Src A, Src B, Judge J>
VMHandler BranchWhen(bool whenPasses) {
    return whenPasses ? DoFused<A, B, OP_SET, Sink::BranchTrue, false, J>
                      : DoFused<A, B, OP_SET, Sink::BranchFalse, false, J>;
}

// A bt after a kind that is true when its test passes, or a bf after one
// that is true when it fails, branches when the test passes.
template <Src A, Src B>
VMHandler BranchOfKind(Sink sink, uint8_t kind) {
    const bool whenPasses = (sink == Sink::BranchTrue) != FailsWhenTrue(kind);
    switch (JudgeOf(kind)) {
    case Judge::Below: return BranchWhen<A, B, Judge::Below>(whenPasses);
    case Judge::Above: return BranchWhen<A, B, Judge::Above>(whenPasses);
    default: return BranchWhen<A, B, Judge::Outside>(whenPasses);
    }
}

template <Src A, Src B, Op O>
VMHandler WithSink(Sink sink, bool chain, uint8_t kind) {
    if constexpr (O == OP_SET) {
        switch (sink) {
        case Sink::Push: return WithChain<A, B, O, Sink::Push>(chain);
        case Sink::BranchTrue:
        case Sink::BranchFalse: return BranchOfKind<A, B>(sink, kind);
        default: return nullptr;
        }
    } else {
        switch (sink) {
        case Sink::Push: return WithChain<A, B, O, Sink::Push>(chain);
        case Sink::PopLocal: return WithChain<A, B, O, Sink::PopLocal>(chain);
        case Sink::PopGlobal:
            if constexpr (StoresInto(Sink::PopGlobal, A, B)) return WithChain<A, B, O, Sink::PopGlobal>(chain);
            else return nullptr;
        case Sink::PopSelf:
            if constexpr (StoresInto(Sink::PopSelf, A, B)) return WithChain<A, B, O, Sink::PopSelf>(chain);
            else return nullptr;
        case Sink::PopOther:
            if constexpr (StoresInto(Sink::PopOther, A, B)) return WithChain<A, B, O, Sink::PopOther>(chain);
            else return nullptr;
        case Sink::PopBuiltin:
            if constexpr (A == Src::Builtin) return WithChain<A, B, O, Sink::PopBuiltin>(chain);
            else return nullptr;
        default: break;
        }
        // Member and element stores take no scoped operand nor a built-in.
        if constexpr (HasScopedOperand(A, B) || HasBuiltinOperand(A, B)) {
            return nullptr;
        } else {
            switch (sink) {
            case Sink::PopMember: return WithChain<A, B, O, Sink::PopMember>(chain);
            case Sink::PopElement: return WithChain<A, B, O, Sink::PopElement>(chain);
            case Sink::PopElement2D: return WithChain<A, B, O, Sink::PopElement2D>(chain);
            case Sink::PopElementMember: return WithChain<A, B, O, Sink::PopElementMember>(chain);
            default: return nullptr;
            }
        }
    }
}

template <Src A, Src B>
VMHandler WithOp(Op op, Sink sink, bool chain, uint8_t kind) {
    switch (op) {
    case OP_ADD: return WithSink<A, B, OP_ADD>(sink, chain, kind);
    case OP_SUB: return WithSink<A, B, OP_SUB>(sink, chain, kind);
    case OP_MUL: return WithSink<A, B, OP_MUL>(sink, chain, kind);
    case OP_DIV: return WithSink<A, B, OP_DIV>(sink, chain, kind);
    case OP_SET: return WithSink<A, B, OP_SET>(sink, chain, kind);
    case OP_NONE: return nullptr;
    }
    return nullptr;
}

// The pairs whose second operand is a member or an element of a local.
template <Src A>
VMHandler WithLocalCompound(Src b, Op op, Sink sink, bool chain, uint8_t kind) {
    switch (b) {
    case Src::LocalMember: return WithOp<A, Src::LocalMember>(op, sink, chain, kind);
    case Src::LocalElement: return WithOp<A, Src::LocalElement>(op, sink, chain, kind);
    case Src::LocalElement2D: return WithOp<A, Src::LocalElement2D>(op, sink, chain, kind);
    case Src::LocalElementMember: return WithOp<A, Src::LocalElementMember>(op, sink, chain, kind);
    default: return nullptr;
    }
}

// The pairs whose second operand is a scoped variable.
template <Src A>
VMHandler WithScopedSecond(Src b, Op op, Sink sink, bool chain, uint8_t kind) {
    switch (b) {
    case Src::Global:
        if constexpr (FusesScopedPair(A, Src::Global)) return WithOp<A, Src::Global>(op, sink, chain, kind);
        break;
    case Src::Self:
        if constexpr (FusesScopedPair(A, Src::Self) || FusesBuiltinPair(A, Src::Self)) {
            return WithOp<A, Src::Self>(op, sink, chain, kind);
        }
        break;
    case Src::Other:
        if constexpr (FusesScopedPair(A, Src::Other)) return WithOp<A, Src::Other>(op, sink, chain, kind);
        break;
    default: break;
    }
    return nullptr;
}

template <Src A>
VMHandler WithB(Src b, Op op, Sink sink, bool chain, uint8_t kind) {
    switch (b) {
    case Src::Stack:
        // Both operands on the stack with the result left there only in a chain.
        if constexpr (A == Src::Stack) return sink == Sink::Push && !chain ? nullptr : WithOp<A, Src::Stack>(op, sink, chain, kind);
        else return nullptr;
    case Src::Local: return WithOp<A, Src::Local>(op, sink, chain, kind);
    case Src::Arg: return WithOp<A, Src::Arg>(op, sink, chain, kind);
    case Src::ConstE: return WithOp<A, Src::ConstE>(op, sink, chain, kind);
    case Src::ConstI: return WithOp<A, Src::ConstI>(op, sink, chain, kind);
    case Src::ConstD: return WithOp<A, Src::ConstD>(op, sink, chain, kind);
    case Src::LocalMember:
    case Src::LocalElement:
    case Src::LocalElement2D:
    case Src::LocalElementMember:
        // A scoped variable or a built-in takes no member or element partner.
        if constexpr (IsScopedVariable(A) || A == Src::Builtin) return nullptr;
        else return WithLocalCompound<A>(b, op, sink, chain, kind);
    case Src::Global:
    case Src::Self:
    case Src::Other: return WithScopedSecond<A>(b, op, sink, chain, kind);
    case Src::Builtin:
        if constexpr (A == Src::Builtin) return WithOp<A, Src::Builtin>(op, sink, chain, kind);
        else return nullptr;
    case Src::ConstValue:
    case Src::ConstDValue:
    case Src::ConstIValue: return nullptr;  // only moved
    }
    return nullptr;
}

} // namespace

VMHandler SelectNested(Src a, Src b, Src c, Sink sink, bool chain) {
    if (a == Src::Local) return NestedWithB<Src::Local>(b, c, sink, chain);
    if (a == Src::Arg) return NestedWithB<Src::Arg>(b, c, sink, chain);
    return nullptr;
}

VMHandler SelectStep(Src b, Op op, Src c, Sink sink, uint8_t kind) {
    switch (b) {
    case Src::ConstE: return StepWithOp<Src::ConstE>(op, c, sink, kind);
    case Src::ConstI: return StepWithOp<Src::ConstI>(op, c, sink, kind);
    case Src::ConstD: return StepWithOp<Src::ConstD>(op, c, sink, kind);
    default: return nullptr;
    }
}

VMHandler Select(Src a, Src b, Op op, Sink sink, bool chain, uint8_t kind) {
    if (op == OP_NONE) {
        if (b != Src::Stack) return nullptr;
        if (a == Src::Stack && sink == Sink::PopMember) {
            return chain ? DoMove<Src::Stack, Sink::PopMember, true> : DoMove<Src::Stack, Sink::PopMember, false>;
        }
        if (a == Src::Stack && sink == Sink::PopElement) {
            return chain ? DoMove<Src::Stack, Sink::PopElement, true> : DoMove<Src::Stack, Sink::PopElement, false>;
        }
        if (a == Src::Stack && sink == Sink::PopElementScoped) {
            return chain ? DoMove<Src::Stack, Sink::PopElementScoped, true>
                         : DoMove<Src::Stack, Sink::PopElementScoped, false>;
        }
        if (a == Src::Local && sink == Sink::PopElement) {
            return chain ? DoMove<Src::Local, Sink::PopElement, true> : DoMove<Src::Local, Sink::PopElement, false>;
        }
        if (a == Src::Local && sink == Sink::PopElementScoped) {
            return chain ? DoMove<Src::Local, Sink::PopElementScoped, true>
                         : DoMove<Src::Local, Sink::PopElementScoped, false>;
        }
        if (a == Src::Stack && sink == Sink::PopElement2D) {
            return chain ? DoMove<Src::Stack, Sink::PopElement2D, true> : DoMove<Src::Stack, Sink::PopElement2D, false>;
        }
        if (a == Src::Stack && sink == Sink::PopBuiltin) return chain ? DoMove<Src::Stack, Sink::PopBuiltin, true> : nullptr;
        if (a == Src::Stack && sink == Sink::PopElementMember) {
            return chain ? DoMove<Src::Stack, Sink::PopElementMember, true>
                         : DoMove<Src::Stack, Sink::PopElementMember, false>;
        }
        if (sink == Sink::PopLocal) {
            if (a == Src::Local) return chain ? DoMove<Src::Local, Sink::PopLocal, true> : DoMove<Src::Local, Sink::PopLocal, false>;
            if (a == Src::Arg) return chain ? DoMove<Src::Arg, Sink::PopLocal, true> : DoMove<Src::Arg, Sink::PopLocal, false>;
            if (a == Src::LocalMember) return chain ? DoMemberIntoLocal<true> : DoMemberIntoLocal<false>;
            return nullptr;
        }
        if (sink != Sink::Push) return nullptr;
        switch (a) {
        case Src::Local: return chain ? DoMove<Src::Local, Sink::Push, true> : DoMove<Src::Local, Sink::Push, false>;
        case Src::Arg: return chain ? DoMove<Src::Arg, Sink::Push, true> : DoMove<Src::Arg, Sink::Push, false>;
        case Src::Global: return chain ? DoMove<Src::Global, Sink::Push, true> : nullptr;
        case Src::Self: return chain ? DoMove<Src::Self, Sink::Push, true> : nullptr;
        case Src::Other: return chain ? DoMove<Src::Other, Sink::Push, true> : nullptr;
        case Src::Builtin: return chain ? DoMove<Src::Builtin, Sink::Push, true> : nullptr;
        case Src::ConstValue:
            return chain ? DoMove<Src::ConstValue, Sink::Push, true> : DoMove<Src::ConstValue, Sink::Push, false>;
        case Src::ConstDValue:
            return chain ? DoMove<Src::ConstDValue, Sink::Push, true> : DoMove<Src::ConstDValue, Sink::Push, false>;
        case Src::ConstIValue:
            return chain ? DoMove<Src::ConstIValue, Sink::Push, true> : DoMove<Src::ConstIValue, Sink::Push, false>;
        case Src::LocalMember:
            return chain ? DoMove<Src::LocalMember, Sink::Push, true> : DoMove<Src::LocalMember, Sink::Push, false>;
        case Src::LocalElement:
            return chain ? DoMove<Src::LocalElement, Sink::Push, true> : DoMove<Src::LocalElement, Sink::Push, false>;
        case Src::LocalElement2D:
            return chain ? DoMove<Src::LocalElement2D, Sink::Push, true> : DoMove<Src::LocalElement2D, Sink::Push, false>;
        case Src::LocalElementMember:
            return chain ? DoMove<Src::LocalElementMember, Sink::Push, true>
                         : DoMove<Src::LocalElementMember, Sink::Push, false>;
        default: return nullptr;
        }
    }
    switch (a) {
    case Src::Stack: return WithB<Src::Stack>(b, op, sink, chain, kind);
    case Src::Local: return WithB<Src::Local>(b, op, sink, chain, kind);
    case Src::Arg: return WithB<Src::Arg>(b, op, sink, chain, kind);
    case Src::LocalMember: return WithB<Src::LocalMember>(b, op, sink, chain, kind);
    case Src::LocalElementMember: return WithB<Src::LocalElementMember>(b, op, sink, chain, kind);
    case Src::Global: return WithB<Src::Global>(b, op, sink, chain, kind);
    case Src::Self: return WithB<Src::Self>(b, op, sink, chain, kind);
    case Src::Other: return WithB<Src::Other>(b, op, sink, chain, kind);
    case Src::Builtin: return WithB<Src::Builtin>(b, op, sink, chain, kind);
    default: return nullptr;  // a constant is never the left operand of a fused sequence
    }
}

} // namespace vmfused
