// Works out the stack shape of a function by following its control flow from
// its start (and from the catch and finally positions its try blocks name)
// with each instruction's pops and pushes. Shapes are kept as a tree of
// items (each shape is its top item and the shape beneath it), so a push is
// one new node. Analyses are kept per block of code and checked against the
// code's words before each use, so a block freed and replaced by other code
// at the same address is analysed afresh.
#include "Files/Code/VMStackShape.h"

#include <cstring>

#include "Files/Code/Builtin.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/RValue.h"
#include "Files/Code/VM_Opcodes.h"
#include "Platform/GrowDoubling.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int32_t EMPTY = -1;      // no items
constexpr int32_t UNREACHED = -2;  // no path found to the instruction yet
constexpr int32_t UNKNOWN = -3;    // paths disagree, or an instruction's effect is unknown

// Items of a layout that paths meeting at an instruction disagree on; it
// stands for everything beneath it (checked code only).
constexpr uint8_t VMITEM_WILD = 12;

struct Node {
    int32_t parent;
    uint8_t type;
    bool known;     // the item is a number the code wrote as a constant
    int64_t value;
    // A result of typed operands none of which is a string: a number whose
    // size follows the values, never a string.
    bool number = false;
    // The thrown value a try hook's catch or finally code starts with.
    bool resumed = false;
};

struct Analysis {
    const uint32_t* words;
    int32_t size;
    int32_t start;
    uint64_t hash;
    uint64_t checkedIn;  // the throw during which the words were last found unchanged
    int32_t wordCount;
    int32_t* state;     // per code word: the shape before the instruction starting there
    uint8_t* isStart;   // per code word: an instruction starts there
    Node* nodes;
    int32_t nodeCount;
    int32_t nodeCapacity;
    int32_t* work;      // positions waiting to be followed
    int32_t workCount;
    int32_t workCapacity;
    int32_t wild;       // the node of the wild item (checking only); -1 until made
    int32_t* pairs;     // scratch of a merge: node pairs of two shapes
    int32_t pairCount;
    int32_t pairCapacity;
    bool checking;      // ret takes its value off, so that its type is checked too
    int32_t mismatchAt; // the first instruction found taking off an item of another kind; -1 none
    uint8_t* computedScopes;  // per code word, when checking: the scope taken off is computed
};

// A debugger's string is a string item: it owns its reference as a string
// constant's does.
uint8_t ItemTypeOf(uint8_t type) {
    if (type == vm::TYPE_INT16) return vm::TYPE_INT32;
    return type == vm::TYPE_DEBUGSTRING ? static_cast<uint8_t>(vm::TYPE_STRING) : type;
}

// 1 for values, 2 for strings, 0 for items that own nothing.
int OwnershipOf(uint8_t type) { return type == vm::TYPE_VARIABLE ? 1 : type == vm::TYPE_STRING ? 2 : 0; }


uint64_t HashWords(const uint32_t* words, int32_t wordCount) {
    uint64_t hash = 1469598103934665603ull;
    for (int32_t i = 0; i < wordCount; ++i) hash = (hash ^ words[i]) * 1099511628211ull;
    return hash;
}

int32_t NewNode(Analysis& a, int32_t parent, uint8_t type, bool known, int64_t value) {
    if (parent == UNKNOWN) return UNKNOWN;
    if (!GrowDoubling(a.nodes, a.nodeCount, a.nodeCapacity, 256)) return UNKNOWN;
    a.nodes[a.nodeCount] = Node{parent, type, known, value};
    return a.nodeCount++;
}

bool SameShape(const Analysis& a, int32_t x, int32_t y) {
    while (x != y) {
        if (x < 0 || y < 0 || a.nodes[x].type != a.nodes[y].type) return false;
        x = a.nodes[x].parent;
        y = a.nodes[y].parent;
    }
    return true;
}

// An instruction's effect, applied to one shape.
struct Cursor {
    Analysis& a;
    int32_t top;
    int32_t pops = 0;
    bool ok = true;
    bool mismatch = false;  // an item was taken off as a type of another size or ownership
    bool computedScope = false;  // a scope was taken off that the code did not write as a constant

    // Takes a scope off; one the code computed is marked, since only a
    // constant may name the containers on the stack.
    Node PopScope() {
        Node scope = Pop(vm::INDEX_TYPE);
        if (ok && !scope.known) computedScope = true;
        return scope;
    }

    // Takes the top item (a copy: pushes move the node storage); `declared`
    // is the type the instruction reads it as (0xFF: any item).
    Node Pop(uint8_t declared) {
        Node none{UNKNOWN, VMITEM_SCALAR, false, 0};
        if (!ok || top < 0) {
            ok = false;
            return none;
        }
        Node node = a.nodes[top];
        if (node.type == VMITEM_WILD) return PopWild(declared);
        if (declared == 0xFF && node.type == VMITEM_WITH) {
            mismatch = true;
            ok = false;
            return none;
        }
        if (declared != 0xFF && (!Fits(node.type, ItemTypeOf(declared)) || (node.number && ItemTypeOf(declared) == vm::TYPE_STRING))) {
            mismatch = Mismatches(ItemTypeOf(declared));
            ok = false;
            return none;
        }
        top = node.parent;
        ++pops;
        return node;
    }
    // An item taken off the wild item, which stays: numbers only. A value
    // or a string read there would be let go of without being one.
    Node PopWild(uint8_t declared) {
        Node none{UNKNOWN, VMITEM_SCALAR, false, 0};
        uint8_t type = declared == 0xFF ? declared : ItemTypeOf(declared);
        if (type == vm::TYPE_VARIABLE || type == vm::TYPE_STRING) {
            mismatch = true;
            ok = false;
            return none;
        }
        if (type > vm::TYPE_STRING) {
            ok = false;
            return none;
        }
        ++pops;
        return Node{EMPTY, type, false, 0};
    }
    void Push(uint8_t type, bool known = false, int64_t value = 0) {
        if (!ok) return;
        top = NewNode(a, top, ItemTypeOf(type), known, value);
        if (top == UNKNOWN) ok = false;
    }
    void PushNumber() {
        Push(VMITEM_SCALAR);
        if (ok) a.nodes[top].number = true;
    }
    // Whether the item on top, which does not fit `declared`, is surely
    // taken off as another type. Declared codes that name no operand type
    // are left to the handlers, which report them.
    bool Mismatches(uint8_t declared) const {
        const Node& item = a.nodes[top];
        // A with-block's state read as anything else leaves the handlers
        // with a stack they cannot walk.
        if (item.type == VMITEM_WITH) return true;
        if (declared == vm::TYPE_VARIABLE) return !PlainValueLaidOut();
        return declared <= vm::TYPE_STRING;
    }
    // Whether the items from the top make a value laid out by hand that
    // holds no pointer: numbers the code wrote, the kind word a constant
    // of a kind without a payload to follow. Any other value made of
    // numbers would hand the handlers a kind and a pointer the code made up.
    // Items running out beneath is the handlers' to report.
    bool PlainValueLaidOut() const {
        int32_t bytes = 0;
        bool plainKind = false;
        for (int32_t n = top; bytes < vm::VALUE_SIZE; n = a.nodes[n].parent) {
            if (n < 0) return true;
            const Node& item = a.nodes[n];
            int32_t size = VMStackShape_ItemSize(item.type);
            if (size == 0 || OwnershipOf(item.type) != 0) return false;
            if (bytes + size == vm::VALUE_SIZE && bytes <= 12) {
                if (!item.known || (item.type != vm::TYPE_INT64 && item.type != vm::TYPE_INT32)) return false;
                uint64_t word = static_cast<uint64_t>(item.value);
                uint32_t kind = static_cast<uint32_t>(item.type == vm::TYPE_INT64 ? word >> 32 : word) & KIND_MASK;
                plainKind = kind == KIND_NUMBER || kind == KIND_UNDEFINED || kind == KIND_INT32 ||
                            kind == KIND_INT64 || kind == KIND_NULL || kind == KIND_BOOL || kind == KIND_UNSET;
            }
            bytes += size;
        }
        return bytes == vm::VALUE_SIZE && plainKind;
    }
    static bool Fits(uint8_t item, uint8_t declared) {
        if (item == VMITEM_WITH || declared == VMITEM_WITH) return item == declared;
        if (item == VMITEM_SCALAR) return declared != vm::TYPE_VARIABLE;
        return VMStackShape_ItemSize(item) == VMStackShape_ItemSize(declared) &&
               OwnershipOf(item) == OwnershipOf(declared);
    }
};

// Where control goes after an instruction, with the shape each place gets.
struct Successors {
    int32_t pos[4];
    int32_t shape[4];
    int32_t count = 0;
    void Add(int32_t p, int32_t s) {
        if (count < 4) {
            pos[count] = p;
            shape[count] = s;
            ++count;
        }
    }
};

void PushConstant(Cursor& c, uint32_t word, const uint32_t* extra, bool hasExtra) {
    uint8_t type = vm::Type1Of(word);
    switch (type) {
    case vm::TYPE_DOUBLE: {
        if (!hasExtra) break;
        double d;
        std::memcpy(&d, extra, sizeof d);
        bool whole = d >= -2147483648.0 && d <= 2147483647.0 && static_cast<double>(static_cast<int64_t>(d)) == d;
        c.Push(type, whole, whole ? static_cast<int64_t>(d) : 0);
        return;
    }
    case vm::TYPE_INT64: {
        if (!hasExtra) break;
        int64_t l;
        std::memcpy(&l, extra, sizeof l);
        c.Push(type, true, l);
        return;
    }
    case vm::TYPE_FLOAT:
        if (hasExtra) c.Push(type);
        return;
    case vm::TYPE_INT32:
    case vm::TYPE_BOOL:
        if (hasExtra) c.Push(type, true, static_cast<int32_t>(extra[0]));
        return;
    case vm::TYPE_INT16: c.Push(type, true, vm::Low16Of(word)); return;
    case vm::TYPE_STRING:
        // A string the game file does not have pushes nothing (after its error).
        if (hasExtra) c.Push(type);
        return;
    case vm::TYPE_DEBUGSTRING: c.Push(type); return;
    default: break;
    }
}

// The scope of a variable access: from the word, or the constant the code
// pushed for it. A scope computed at run time is taken to name no container.
int64_t ScopeOf(uint32_t word, const Node* fromStack, bool plus) {
    int64_t scope = fromStack == nullptr ? vm::Low16Of(word) : fromStack->known ? fromStack->value : 0;
    return plus ? scope + vm::FIRST_INSTANCE_ID : scope;
}

void PopContainers(Cursor& c, int64_t scope) {
    if (scope == vm::SCOPE_STACKTOP) c.Pop(vm::TYPE_VARIABLE);
    if (scope == vm::SCOPE_MEMBER) {
        c.Pop(vm::TYPE_VARIABLE);
        c.Pop(vm::TYPE_VARIABLE);
    }
}

void PushVariable(Cursor& c, uint32_t word, uint32_t ref) {
    bool takesIndex = (ref & vm::VARREF_NO_INDEX) == 0 || (ref & vm::VARREF_ACCESS) != 0;
    if (takesIndex) c.Pop(vm::INDEX_TYPE);
    bool inWord = (ref & vm::VARREF_SCOPE_IN_WORD) != 0;
    Node scope = inWord ? Node{} : c.PopScope();
    PopContainers(c, ScopeOf(word, inWord ? nullptr : &scope, (ref & vm::VARREF_SCOPE_PLUS) != 0));
    c.Push(vm::TYPE_VARIABLE);
}

// "pop" and "popv": a store, the delete form, or the exchange form. False
// when the instruction only reports an error.
bool Store(Cursor& c, uint32_t word, const uint32_t* extra) {
    uint8_t type1 = vm::Type1Of(word), type2 = vm::Type2Of(word);
    if (type1 == vm::TYPE_INT16) {
        int32_t size = vm::OperandItemSize(type2);
        int32_t distance = vm::PopSwapDistanceOf(word);
        int32_t move = vm::PopSwapMoveOf(word);
        if (size > 0 && distance == size) {
            Node first = c.Pop(type2);
            Node second = c.Pop(type2);
            if (!c.ok) return true;
            c.Push(first.type, first.known, first.value);
            c.Push(second.type, second.known, second.value);
            c.pops -= 2;
        }
        for (; move > 0 && c.ok;) {
            Node n = c.Pop(0xFF);
            int32_t bytes = c.ok ? VMStackShape_ItemSize(n.type) : 0;
            // Moving part of an item leaves the rest to be read as another.
            if (bytes > move) c.mismatch = true;
            if (bytes == 0 || bytes > move) c.ok = false;
            move -= bytes;
        }
        for (; move < 0; move += 4) c.Push(vm::TYPE_INT32, true, 0);
        return true;
    }
    const int32_t valueSize = vm::PopValueSize(word);
    if (valueSize < 0) return false;
    const bool variableFirst = type1 == vm::TYPE_VARIABLE;
    const bool hasValue = valueSize > 0;
    uint32_t ref = extra[0];
    if (!variableFirst) c.Pop(type2);
    if ((ref & vm::VARREF_NO_INDEX) == 0) c.Pop(vm::INDEX_TYPE);
    bool inWord = (ref & vm::VARREF_SCOPE_IN_WORD) != 0;
    Node scope = inWord ? Node{} : c.PopScope();
    PopContainers(c, ScopeOf(word, inWord ? nullptr : &scope, (ref & vm::VARREF_SCOPE_PLUS) != 0));
    if (variableFirst && hasValue) c.Pop(type2);
    if (type2 == vm::TYPE_DELETE) c.Push(vm::TYPE_VARIABLE);
    return true;
}

// "dup": copies of the top items, or the exchange of two blocks of them.
void Duplicate(Cursor& c, uint32_t word) {
    uint32_t type = vm::TypeByteOf(word);
    int32_t itemSize = vm::OperandItemSize(type);
    if (itemSize == 0) return;
    bool exchange = (word & vm::DUP_EXCHANGE) != 0;
    if (exchange && type != vm::TYPE_INT32 && type != vm::TYPE_VARIABLE) return;
    int32_t firstBytes = (exchange ? vm::DupTopBlockOf(word) : vm::DupCopyCountOf(word)) * itemSize;
    int32_t secondBytes = exchange ? vm::DupBelowBlockOf(word) * itemSize : 0;
    // Copies of values and strings take references of their own, so the
    // items copied must be of that type: taken off as declared.
    const bool copiesOwn = !exchange && (type == vm::TYPE_VARIABLE || type == vm::TYPE_STRING);
    const uint8_t declared = copiesOwn ? static_cast<uint8_t>(type) : 0xFF;
    // The items of the two blocks, top first.
    Node taken[64];
    int32_t count = 0, firstCount = 0;
    for (int32_t bytes = 0; bytes < firstBytes + secondBytes && c.ok;) {
        Node n = c.Pop(declared);
        if (!c.ok || count == 64) {
            c.ok = false;
            return;
        }
        int32_t size = VMStackShape_ItemSize(n.type);
        if (size == 0) {
            c.ok = false;
            return;
        }
        taken[count++] = n;
        bytes += size;
        if (bytes == firstBytes) firstCount = count;
        // A block that ends inside an item would copy or move part of it: a
        // part of a value or string read as a whole one later.
        if ((bytes > firstBytes && firstCount == 0) || bytes > firstBytes + secondBytes) {
            c.mismatch = true;
            c.ok = false;
            return;
        }
    }
    if (!c.ok) return;
    if (exchange) {
        // Beneath: the top block, then the block that was beneath it on top.
        for (int32_t i = firstCount - 1; i >= 0; --i) c.Push(taken[i].type, taken[i].known, taken[i].value);
        for (int32_t i = count - 1; i >= firstCount; --i) c.Push(taken[i].type, taken[i].known, taken[i].value);
        c.pops -= count;
        return;
    }
    for (int32_t i = count - 1; i >= 0; --i) c.Push(taken[i].type, taken[i].known, taken[i].value);
    c.pops -= count;
    // Values and strings are copied with their own references; other
    // types copy the bytes, which own nothing even when they hold a value.
    for (int32_t i = count - 1; i >= 0; --i) {
        if (type == vm::TYPE_VARIABLE || type == vm::TYPE_STRING) {
            // A copy takes a reference of what the item may not hold.
            if (taken[i].type != type) {
                c.mismatch = true;
                c.ok = false;
                return;
            }
            c.Push(taken[i].type);
        } else if (OwnershipOf(taken[i].type) == 0) {
            c.Push(taken[i].type, taken[i].known, taken[i].value);
        } else {
            for (int32_t b = 0; b < VMStackShape_ItemSize(taken[i].type); b += 4) c.Push(vm::TYPE_INT32);
        }
    }
}

void Break(Cursor& c, uint32_t word) {
    switch (word & 0xFFFFu) {
    case vm::BREAK_PUSHREF:
        if (vm::InstructionLength(word) >= 8) c.Push(vm::TYPE_VARIABLE);
        return;
    case vm::BREAK_ISNULLISH:
    case vm::BREAK_ISSTATICOK: c.Push(vm::TYPE_BOOL); return;
    case vm::BREAK_SETOWNER:
    case vm::BREAK_PUSHAC:
    case vm::BREAK_PUSHAF: c.Pop(vm::INDEX_TYPE); return;
    case vm::BREAK_POPAF:
        c.Pop(vm::INDEX_TYPE);
        c.Pop(vm::TYPE_VARIABLE);
        c.Pop(vm::TYPE_VARIABLE);
        return;
    default: return;
    }
}

bool IsTryHook(int32_t id) {
    if (id < 0 || id >= FUNCTION_ID_SCRIPT_BASE) return false;
    BuiltinFunctionEntry* entry = Builtin_Entry(id);
    return entry != nullptr && entry->routine == F_TryHook;
}

// The result of a binary instruction of two typed operands (the right one's
// type first), one of them a text: a string for a text added to a text and
// a text (right) repeated by a double or an int32 (left); nothing for the
// other pairs of add and mul, which stop the code with an error (an item
// any consumer may take); a number for a number added to a text and for
// every other operation, which reads texts as numbers.
enum class TextResult { String, Never, Number };
TextResult ResultWithText(uint8_t slot, uint8_t type1, uint8_t type2) {
    if (slot == vm::SLOT_ADD) {
        if (type1 == vm::TYPE_STRING && type2 == vm::TYPE_STRING) return TextResult::String;
        bool numberAdded = type1 == vm::TYPE_STRING &&
                           (type2 == vm::TYPE_DOUBLE || type2 == vm::TYPE_INT32 || type2 == vm::TYPE_INT64);
        return numberAdded ? TextResult::Number : TextResult::Never;
    }
    if (slot == vm::SLOT_MUL) {
        bool repeated = type1 == vm::TYPE_STRING && (type2 == vm::TYPE_DOUBLE || type2 == vm::TYPE_INT32);
        return repeated ? TextResult::String : TextResult::Never;
    }
    return TextResult::Number;
}

// The effect of the instruction at `pos` on the shape `in`: the shape after
// it completes (in `c`) and the places control goes next.
void Step(Analysis& a, int32_t pos, Cursor& c, Successors& next) {
    const uint32_t* ip = a.words + pos / 4;
    uint32_t word = *ip;
    int32_t length = static_cast<int32_t>(vm::InstructionLength(word));
    if (pos + length > a.wordCount * 4) return;
    const uint32_t* extra = ip + 1;
    bool hasExtra = (word & vm::WORD_EXTRA_FLAG) != 0;
    uint8_t type1 = vm::Type1Of(word), type2 = vm::Type2Of(word);
    int32_t after = pos + length;
    int32_t target = pos + 4 * vm::BranchOffsetOf(word);
    bool falls = true;
    bool branches = false;
    switch (vm::SlotOf(word)) {
    case vm::SLOT_PUSH:
        if (type1 == vm::TYPE_VARIABLE) {
            if (!hasExtra) return;
            PushVariable(c, word, extra[0]);
        } else {
            PushConstant(c, word, extra, hasExtra);
        }
        break;
    case vm::SLOT_PUSHLOC:
    case vm::SLOT_PUSHGLB:
    case vm::SLOT_PUSHBLTN:
        if (hasExtra) c.Push(vm::TYPE_VARIABLE);
        else if (type1 == vm::TYPE_VARIABLE) return;
        else PushConstant(c, word, extra, hasExtra);
        break;
    case vm::SLOT_PUSHI: c.Push(vm::TYPE_INT32, true, vm::Low16Of(word)); break;
    case vm::SLOT_POP:
        if (!Store(c, word, extra)) return;
        break;
    case vm::SLOT_DUP: Duplicate(c, word); break;
    case vm::SLOT_CONV: {
        Node from = c.Pop(type1);
        if (VMStackShape_ItemSize(type2) == 0) return;
        bool known = c.ok && from.known;
        c.Push(type2, known, known ? from.value : 0);
        break;
    }
    case vm::SLOT_MUL:
    case vm::SLOT_DIV:
    case vm::SLOT_REM:
    case vm::SLOT_MOD:
    case vm::SLOT_ADD:
    case vm::SLOT_SUB:
    case vm::SLOT_AND:
    case vm::SLOT_OR:
    case vm::SLOT_XOR:
    case vm::SLOT_SHL:
    case vm::SLOT_SHR:
        // A typed result's size follows the operands' values; its consumer
        // names it. A number must not be taken off as a string.
        c.Pop(type1);
        c.Pop(type2);
        if (type1 == vm::TYPE_VARIABLE || type2 == vm::TYPE_VARIABLE) {
            c.Push(vm::TYPE_VARIABLE);
        } else if (type1 != vm::TYPE_STRING && type2 != vm::TYPE_STRING) {
            c.PushNumber();
        } else {
            switch (ResultWithText(vm::SlotOf(word), type1, type2)) {
            case TextResult::String: c.Push(vm::TYPE_STRING); break;
            case TextResult::Never: c.Push(VMITEM_SCALAR); break;
            case TextResult::Number: c.PushNumber(); break;
            }
        }
        break;
    case vm::SLOT_NEG:
    case vm::SLOT_NOT:
        // A text is read as a number first.
        c.Pop(type1);
        if (type1 == vm::TYPE_VARIABLE) c.Push(vm::TYPE_VARIABLE);
        else c.PushNumber();
        break;
    case vm::SLOT_SET:
        if (type1 > vm::TYPE_STRING || type2 > vm::TYPE_STRING) return;
        c.Pop(type1);
        c.Pop(type2);
        c.Push(vm::COMPARE_RESULT_TYPE);
        break;
    case vm::SLOT_B:
        falls = false;
        branches = true;
        break;
    case vm::SLOT_BT:
    case vm::SLOT_BF:
        c.Pop(vm::CONDITION_TYPE);
        branches = true;
        break;
    case vm::SLOT_CALL: {
        int32_t argc = vm::CallArgCountOf(word);
        if (type1 == vm::TYPE_VARIABLE) {
            for (int32_t i = 0; i < argc + 2; ++i) c.Pop(vm::TYPE_VARIABLE);
        } else if (type1 == vm::TYPE_INT32 && hasExtra) {
            Node catchPos = argc >= 1 ? c.Pop(vm::TYPE_VARIABLE) : Node{};
            Node finallyPos = argc >= 2 ? c.Pop(vm::TYPE_VARIABLE) : Node{};
            if (c.ok && argc >= 2 && IsTryHook(static_cast<int32_t>(extra[0]))) {
                // The catch and finally code start with the thrown value
                // over the stack the hook's arguments were pushed on.
                int32_t resumed = NewNode(a, c.top, vm::TYPE_VARIABLE, false, 0);
                if (resumed >= 0) a.nodes[resumed].resumed = true;
                if (catchPos.known && catchPos.value >= 0) next.Add(static_cast<int32_t>(catchPos.value), resumed);
                if (finallyPos.known && finallyPos.value >= 0) next.Add(static_cast<int32_t>(finallyPos.value), resumed);
            }
            for (int32_t i = 2; i < argc; ++i) c.Pop(vm::TYPE_VARIABLE);
        } else {
            return;
        }
        c.Push(vm::CALL_RESULT_TYPE);
        break;
    }
    case vm::SLOT_PUSHENV:
        if (word & vm::WORD_DIRECT_ENV) {
            c.Pop(vm::TYPE_VARIABLE);
        } else {
            Node scope = c.PopScope();
            if (c.ok && scope.known && scope.value == vm::SCOPE_STACKTOP) c.Pop(vm::TYPE_VARIABLE);
        }
        c.Push(VMITEM_WITH);
        branches = true;
        break;
    case vm::SLOT_POPENV: {
        bool breakOut = vm::TypeByteOf(word) == vm::POPENV_BREAK_OUT;
        if (c.ok && c.top >= 0 && a.nodes[c.top].type != VMITEM_WITH) {
            // The handler would take the item's bytes for the instance to
            // run as next, or for the self and other to give back.
            c.mismatch = true;
            c.ok = false;
            break;
        }
        if (c.top < 0) {
            c.ok = false;
            break;
        }
        // Another iteration goes back with the state still on the stack.
        if (!breakOut) next.Add(target, c.top);
        c.Pop(VMITEM_WITH);
        break;
    }
    case vm::SLOT_RET:
        if (a.checking) {
            uint8_t type = vm::TypeByteOf(word);
            if (type <= vm::TYPE_STRING) c.Pop(type);
        }
        return;
    case vm::SLOT_EXIT: return;
    default:
        if (vm::OpcodeOf(word) == vm::OP_BREAK) {
            Break(c, word);
        } else if (type1 <= vm::TYPE_STRING) {
            c.Pop(type1);
        }
        break;
    }
    int32_t shape = c.ok ? c.top : UNKNOWN;
    if (falls) next.Add(after, shape);
    if (branches) next.Add(target, shape);
}

// Whether two items one instruction may find in the same place take the
// same bytes and own the same: a handler that reads one as the other reads
// it whole, and lets go of what it holds.
bool Alike(const Node& x, const Node& y) {
    if (x.type == y.type) return x.number == y.number;
    int32_t size = VMStackShape_ItemSize(x.type);
    return size != 0 && size == VMStackShape_ItemSize(y.type) && OwnershipOf(x.type) == OwnershipOf(y.type);
}

// Whether the shapes ending at `x` and `y` hold a thrown value pushed at a
// resume above the items they share.
bool HoldsResumed(const Analysis& a, int32_t x, int32_t y) {
    auto depth = [&](int32_t n) {
        int32_t d = 0;
        for (; n >= 0; n = a.nodes[n].parent) ++d;
        return d;
    };
    for (int32_t dx = depth(x), dy = depth(y); x != y;) {
        int32_t& n = dx >= dy ? x : y;
        if (a.nodes[n].resumed) return true;
        n = a.nodes[n].parent;
        --(dx >= dy ? dx : dy);
    }
    return false;
}

// The shape an instruction has when the paths reaching it carry the shapes
// `x` and `y`. The items alike from the top stay (a constant only where both
// paths wrote the same one); beneath the first that differ, or where one
// path has fewer items, lies the wild item: a layout only one path knows,
// from which only items that own nothing may be taken off. UNKNOWN when a
// thrown value pushed at a resume is among what differs: the try hooks meet
// code reached without a throw there.
int32_t Merge(Analysis& a, int32_t x, int32_t y) {
    a.pairCount = 0;
    int32_t i = x, j = y;
    for (; i != j && i >= 0 && j >= 0 && i != a.wild && j != a.wild && Alike(a.nodes[i], a.nodes[j]);
         i = a.nodes[i].parent, j = a.nodes[j].parent) {
        if (!GrowDoubling(a.pairs, a.pairCount, a.pairCapacity, 64)) return UNKNOWN;
        a.pairs[a.pairCount++] = i;
        if (!GrowDoubling(a.pairs, a.pairCount, a.pairCapacity, 64)) return UNKNOWN;
        a.pairs[a.pairCount++] = j;
    }
    int32_t top = i;
    if (i != j) {
        if (HoldsResumed(a, i, j)) return UNKNOWN;
        if (a.wild < 0) a.wild = NewNode(a, EMPTY, VMITEM_WILD, false, 0);
        if (a.wild == UNKNOWN) return UNKNOWN;
        top = a.wild;
    }
    // Rebuilt from the bottom; x's own nodes serve while nothing differs.
    bool same = top == i;
    for (int32_t p = a.pairCount - 2; p >= 0; p -= 2) {
        Node nx = a.nodes[a.pairs[p]];
        const Node& ny = a.nodes[a.pairs[p + 1]];
        bool known = nx.known && ny.known && nx.value == ny.value;
        bool resumed = nx.resumed || ny.resumed;
        if (same && known == nx.known && resumed == nx.resumed) {
            top = a.pairs[p];
            continue;
        }
        same = false;
        top = NewNode(a, top, nx.type, known, known ? nx.value : 0);
        if (top == UNKNOWN) return UNKNOWN;
        a.nodes[top].number = nx.number;
        a.nodes[top].resumed = resumed;
    }
    return top;
}

void Reach(Analysis& a, int32_t pos, int32_t shape) {
    if (pos < 0 || pos >= a.wordCount * 4 || (pos & 3) != 0 || !a.isStart[pos / 4]) return;
    int32_t& state = a.state[pos / 4];
    // A check follows every path whose shape is known: a path of unknown
    // shape meeting it (one that took off more than it put on, which the VM
    // stops at) must not hide what the known one would do after they meet.
    if (a.checking && shape == UNKNOWN && state != UNREACHED) return;
    if (state == UNKNOWN && !(a.checking && shape != UNKNOWN)) return;
    if (state == UNREACHED || state == UNKNOWN) {
        state = shape;
    } else if (shape != UNKNOWN && SameShape(a, state, shape)) {
        return;
    } else if (shape != UNKNOWN && a.checking) {
        int32_t merged = Merge(a, state, shape);
        if (merged == state) return;
        state = merged;
    } else {
        state = UNKNOWN;
    }
    if (!GrowDoubling(a.work, a.workCount, a.workCapacity, 64)) {
        state = UNKNOWN;
        return;
    }
    a.work[a.workCount++] = pos;
}

void Follow(Analysis& a) {
    while (a.workCount > 0) {
        int32_t pos = a.work[--a.workCount];
        int32_t shape = a.state[pos / 4];
        Cursor c{a, shape};
        if (shape == UNKNOWN) c.ok = false;
        Successors next;
        Step(a, pos, c, next);
        if (c.mismatch && (a.mismatchAt < 0 || pos < a.mismatchAt)) a.mismatchAt = pos;
        if (c.computedScope && a.computedScopes != nullptr) a.computedScopes[pos / 4] = 1;
        for (int32_t i = 0; i < next.count; ++i) Reach(a, next.pos[i], shape == UNKNOWN ? UNKNOWN : next.shape[i]);
    }
}

void FreeAnalysis(Analysis* a) {
    if (a == nullptr) return;
    MemoryManager::Free(a->state);
    MemoryManager::Free(a->isStart);
    MemoryManager::Free(a->nodes);
    MemoryManager::Free(a->work);
    MemoryManager::Free(a->pairs);
    MemoryManager::Free(a);
}

// An analysis of the code with nothing reached yet.
Analysis* NewAnalysis(const uint32_t* words, int32_t size, int32_t start, uint64_t hash) {
    auto* a = static_cast<Analysis*>(MemoryManager::Alloc(sizeof(Analysis), __FILE__, __LINE__, true));
    if (a == nullptr) return nullptr;
    a->words = words;
    a->size = size;
    a->start = start;
    a->hash = hash;
    a->wordCount = size > 0 ? size / 4 : 0;
    uint64_t cells = static_cast<uint64_t>(a->wordCount) + 1;
    a->state = static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t) * cells, __FILE__, __LINE__, false));
    a->isStart = static_cast<uint8_t*>(MemoryManager::Alloc(cells, __FILE__, __LINE__, true));
    if (a->state == nullptr || a->isStart == nullptr) {
        FreeAnalysis(a);
        return nullptr;
    }
    for (int32_t i = 0; i < a->wordCount; ++i) a->state[i] = UNREACHED;
    for (int64_t pos = 0; pos < a->wordCount * 4ll; pos += vm::InstructionLength(words[pos / 4])) a->isStart[pos / 4] = 1;
    a->mismatchAt = -1;
    a->wild = -1;
    return a;
}

Analysis* Analyse(const uint32_t* words, int32_t size, int32_t start, uint64_t hash) {
    Analysis* a = NewAnalysis(words, size, start, hash);
    if (a == nullptr) return nullptr;
    Reach(*a, start, EMPTY);
    Follow(*a);
    return a;
}

// The analyses kept, newest replacing the oldest when full.
constexpr int32_t kKept = 32;
Analysis* g_kept[kKept] = {};
int32_t g_nextSlot = 0;
// Counts throws; code is not freed while one throw is being handled, so a
// block's words are compared once per throw (a deep recursion asks about
// the same code at every level).
uint64_t g_throw = 1;

Analysis* AnalysisFor(const uint32_t* words, int32_t size, int32_t start) {
    for (Analysis* a : g_kept) {
        if (a != nullptr && a->words == words && a->size == size && a->start == start && a->checkedIn == g_throw) return a;
    }
    uint64_t hash = HashWords(words, size > 0 ? size / 4 : 0);
    for (Analysis* a : g_kept) {
        if (a != nullptr && a->words == words && a->size == size && a->start == start && a->hash == hash) {
            a->checkedIn = g_throw;
            return a;
        }
    }
    Analysis* a = Analyse(words, size, start, hash);
    if (a == nullptr) return nullptr;
    a->checkedIn = g_throw;
    FreeAnalysis(g_kept[g_nextSlot]);
    g_kept[g_nextSlot] = a;
    g_nextSlot = (g_nextSlot + 1) % kKept;
    return a;
}

// Writes the shape ending at node `top` into `out`, oldest first.
bool Unfold(const Analysis& a, int32_t top, VMShape* out) {
    out->Clear();
    int32_t depth = 0;
    for (int32_t n = top; n >= 0; n = a.nodes[n].parent) ++depth;
    for (int32_t i = 0; i < depth; ++i)
        if (!out->Push(0)) return false;
    for (int32_t n = top, i = depth - 1; n >= 0; n = a.nodes[n].parent, --i) out->types[i] = a.nodes[n].type;
    return true;
}

} // namespace

VMShape::~VMShape() { MemoryManager::Free(types); }

bool VMShape::Push(uint8_t type) {
    if (count == m_capacity) {
        int32_t grown = m_capacity ? m_capacity * 2 : 32;
        auto* block = static_cast<uint8_t*>(MemoryManager::ReAlloc(types, static_cast<uint64_t>(grown), __FILE__, __LINE__));
        if (block == nullptr) return false;
        types = block;
        m_capacity = grown;
    }
    types[count++] = type;
    return true;
}

bool VMShape::AssignPrefix(const VMShape& other, int32_t n) {
    Clear();
    for (int32_t i = 0; i < n && i < other.count; ++i)
        if (!Push(other.types[i])) return false;
    return true;
}

int32_t VMStackShape_ItemSize(uint8_t type) {
    if (type == VMITEM_WITH || type == VMITEM_SCALAR) return 0;
    return vm::kStackItemSize[type & 0xFu];
}

bool VMStackShape_At(const uint32_t* words, int32_t size, int32_t start, int32_t pos, VMShapeStep* out) {
    if (words == nullptr || size <= 0 || pos < 0 || pos >= size || (pos & 3) != 0) return false;
    Analysis* a = AnalysisFor(words, size, start);
    if (a == nullptr || !a->isStart[pos / 4]) return false;
    int32_t shape = a->state[pos / 4];
    if (shape == UNREACHED || shape == UNKNOWN) return false;
    if (!Unfold(*a, shape, &out->before)) return false;
    // The nodes of the shape after it are only needed here.
    int32_t kept = a->nodeCount;
    Cursor c{*a, shape};
    Successors next;
    Step(*a, pos, c, next);
    // An instruction that ends the function, or that only reports an error,
    // is taken to complete with what it read taken off.
    out->pops = c.pops;
    bool known = c.ok && Unfold(*a, c.top, &out->after);
    a->nodeCount = kept;
    return known;
}

void VMStackShape_NextThrow() { ++g_throw; }

int32_t VMStackShape_FindMismatch(const uint32_t* words, int32_t size, uint8_t* computedScopes) {
    if (words == nullptr || size <= 0) return -1;
    Analysis* a = NewAnalysis(words, size, 0, 0);
    if (a == nullptr) return -1;
    a->checking = true;
    a->computedScopes = computedScopes;
    // Code not reached from the start is a function of its own (or code no
    // path runs), which starts on an empty stack: items it takes off beneath
    // its own are unknown, never a mismatch.
    for (int32_t word = 0; word < a->wordCount; ++word) {
        if (!a->isStart[word] || a->state[word] != UNREACHED) continue;
        Reach(*a, word * 4, EMPTY);
        Follow(*a);
    }
    int32_t found = a->mismatchAt;
    FreeAnalysis(a);
    return found;
}
