#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Files/Code/VM_Opcodes.h"
#include "tools/gamebuild/Source.h"
#include "tools/gamebuild/asm/CodeChecks.h"

namespace gamebuild::asm_ {

namespace {

// What an item on the stack is: a type of the instruction word, or Number,
// the result of arithmetic on typed operands (its size follows the values;
// never a string or a value), or Any, an item whose consumer decides (what
// an operation that stops the code with an error leaves, an item of the
// unknown part beneath).
enum class Kind : uint8_t { Double, Float, Int32, Int64, Bool, Value, String, DebugString, Number, Any };

struct Item {
    Kind kind;
    bool constant = false;  // a number the code wrote
    int64_t value = 0;      // an int32 constant's value
    int line = 0;           // where it was pushed
};

std::optional<Kind> KindOfType(uint8_t type) {
    switch (type) {
    case vm::TYPE_DOUBLE: return Kind::Double;
    case vm::TYPE_FLOAT: return Kind::Float;
    case vm::TYPE_INT32:
    case vm::TYPE_INT16: return Kind::Int32;
    case vm::TYPE_INT64: return Kind::Int64;
    case vm::TYPE_BOOL: return Kind::Bool;
    case vm::TYPE_VARIABLE: return Kind::Value;
    case vm::TYPE_STRING: return Kind::String;
    case vm::TYPE_DEBUGSTRING: return Kind::DebugString;
    default: return std::nullopt;
    }
}

constexpr uint8_t kTypeOfKind[] = {vm::TYPE_DOUBLE, vm::TYPE_FLOAT,  vm::TYPE_INT32,  vm::TYPE_INT64,
                                   vm::TYPE_BOOL,   vm::TYPE_VARIABLE, vm::TYPE_STRING, vm::TYPE_DEBUGSTRING};

int32_t SizeOf(Kind kind) {
    return kind < Kind::Number ? vm::kStackItemSize[kTypeOfKind[static_cast<int>(kind)]] : 0;
}

// 1 for values, 2 for strings (a debugger's strings among them), 0 for
// items that own nothing.
int OwnerOf(Kind kind) { return kind == Kind::Value ? 1 : kind == Kind::String || kind == Kind::DebugString ? 2 : 0; }

const char* NameOf(Kind kind) {
    static const char* const names[] = {"double", "float",        "int32",  "int64", "bool",
                                        "value",  "string", "debug string", "number", "item"};
    return names[static_cast<int>(kind)];
}

std::string WithArticle(Kind kind) {
    const std::string name = NameOf(kind);
    return (name == "int32" || name == "int64" || name == "item" ? "an " : "a ") + name;
}

// The type letter of a kind that conv and popz name.
const char* LetterOf(Kind kind) {
    static const char* const letters[] = {"d", "f", "i", "l", "b", "v", "s", "ds", nullptr, nullptr};
    return letters[static_cast<int>(kind)];
}

std::string Items(size_t count) { return std::to_string(count) + (count == 1 ? " item" : " items"); }

// Types an instruction may name for an item it takes off.
bool TakesAs(uint8_t type) { return type <= vm::TYPE_DEBUGSTRING || type == vm::TYPE_INT16; }

// Follows one unit's straight-line code. Everything an instruction does to
// the stack mirrors the runner's own analysis of it; where that depends on
// what the builder does not follow (an exchange of blocks, a scope the code
// computed from the unknown part), the stack is forgotten from there on.
class StackChecker {
public:
    explicit StackChecker(const CodeUnit& unit) : m_unit(unit) {}

    void Run() {
        std::set<size_t> starts;
        for (const auto& [label, index] : m_unit.labels) starts.insert(index);
        for (const Entry& entry : m_unit.entries) starts.insert(entry.instruction);
        for (size_t i = 0; i < m_unit.code.size(); ++i) {
            if (starts.count(i) != 0) Forget();
            const Instruction& in = m_unit.code[i];
            m_in = &in;
            m_depthBefore = m_items.size();
            m_pops = 0;
            m_underflow = false;
            m_argument = 0;
            m_lost = false;
            const bool followed = Step(in) && !m_lost;
            if (m_underflow) {
                Fail(Text() + " takes " + Items(m_pops) + " off the stack, which " +
                     (m_depthBefore == 0 ? std::string("is empty") : "holds only " + Items(m_depthBefore)) + " here");
            }
            if (!followed) Forget();
        }
        if (!m_unit.code.empty()) LeftOver("the code ends with " + std::string(), "left on the stack");
    }

private:
    void Forget() {
        m_items.clear();
        m_baseKnown = false;
    }

    // The instruction as written, without its label.
    std::string Text() const {
        std::string text = m_in->line.text;
        size_t start = text.find_first_not_of(" \t");
        text = start == std::string::npos ? std::string() : text.substr(start);
        size_t colon = text.find(':');
        size_t blank = text.find_first_of(" \t");
        if (colon != std::string::npos && (blank == std::string::npos || colon < blank)) {
            size_t next = text.find_first_not_of(" \t", colon + 1);
            text = next == std::string::npos ? std::string() : text.substr(next);
        }
        return "'" + text + "'";
    }

    [[noreturn]] void Fail(const std::string& message) const { m_in->line.Fail(message); }

    void Push(Kind kind, bool constant = false, int64_t value = 0) {
        m_items.push_back(Item{kind, constant, value, m_in->line.number});
    }

    // Takes the top item off as `type` (0xFF: as whatever it is).
    Item Pop(uint8_t type) {
        ++m_pops;
        if (m_lost) return Item{Kind::Any};
        if (m_items.empty()) {
            if (m_baseKnown) m_underflow = true;
            return Item{Kind::Any};
        }
        if (type != 0xFF) CheckTop(*KindOfType(type));
        if (m_lost) return Item{Kind::Any};
        Item item = m_items.back();
        m_items.pop_back();
        return item;
    }

    void CheckTop(Kind wanted) {
        const Item& item = m_items.back();
        if (item.kind == Kind::Any || item.kind == wanted) return;
        bool wrong;
        if (wanted == Kind::Value) {
            wrong = !MayBeLaidOutValue();
            // A value laid out by hand spans several items: the stack is
            // not followed past it.
            m_lost = !wrong;
        } else if (item.kind == Kind::Number) wrong = wanted == Kind::String;
        else wrong = SizeOf(item.kind) != SizeOf(wanted) || OwnerOf(item.kind) != OwnerOf(wanted);
        if (!wrong) return;
        std::string message = m_argument > 0 ? Text() + " takes argument " + std::to_string(m_argument) + " as a value"
                                             : Text() + " takes " + WithArticle(wanted) + " off the stack";
        message += ", but finds the " + std::string(NameOf(item.kind)) + " from line " + std::to_string(item.line);
        const char* letter = LetterOf(item.kind);
        if (wanted == Kind::Value && letter != nullptr) message += "; convert it with conv." + std::string(letter) + ".v";
        Fail(message);
    }

    // Whether the items on top may be a value the code laid out by hand:
    // numbers that own nothing, the last of them a constant int32 or int64
    // (the value's kind word) that completes the value's bytes.
    bool MayBeLaidOutValue() const {
        int32_t bytes = 0;
        for (size_t i = m_items.size(); i-- > 0;) {
            const Item& item = m_items[i];
            if (item.kind == Kind::Any) return true;
            const int32_t size = SizeOf(item.kind);
            if (size == 0 || OwnerOf(item.kind) != 0) return false;
            bytes += size;
            if (bytes == vm::VALUE_SIZE) return item.constant && (item.kind == Kind::Int32 || item.kind == Kind::Int64);
            if (bytes > vm::VALUE_SIZE) return false;
        }
        return !m_baseKnown;
    }

    void LeftOver(const std::string& what, const std::string& where) {
        if (!m_baseKnown || m_items.empty()) return;
        const Item& top = m_items.back();
        std::string message = what + Items(m_items.size()) + " " + where + ", " +
                              (m_items.size() == 1 ? "the " : "the last the ") + NameOf(top.kind) + " from line " +
                              std::to_string(top.line);
        if (const char* letter = LetterOf(top.kind)) message += " (popz." + std::string(letter) + " takes it off)";
        Fail(message);
    }

    // The effect of one instruction; false when it is not followed.
    bool Step(const Instruction& in) {
        if (in.raw) return false;
        const uint32_t word = in.word;
        const uint8_t type1 = vm::Type1Of(word), type2 = vm::Type2Of(word);
        const bool hasExtra = (word & vm::WORD_EXTRA_FLAG) != 0;
        if (vm::OpcodeOf(word) == vm::OP_BREAK) return Break(word);
        switch (vm::SlotOf(word)) {
        case vm::SLOT_PUSH:
            if (type1 == vm::TYPE_VARIABLE) return in.ref == RefKind::Variable && PushVariable(in);
            return PushConstant(in, type1);
        case vm::SLOT_PUSHLOC:
        case vm::SLOT_PUSHGLB:
        case vm::SLOT_PUSHBLTN:
            if (!hasExtra) return false;
            Push(Kind::Value);
            return true;
        case vm::SLOT_PUSHI: Push(Kind::Int32, true, vm::Low16Of(word)); return true;
        case vm::SLOT_POP: return Store(in);
        case vm::SLOT_DUP: return Duplicate(word);
        case vm::SLOT_CONV: {
            std::optional<Kind> to = KindOfType(type2);
            if (!TakesAs(type1) || !to) return false;
            Item from = Pop(type1);
            const bool number = *to != Kind::Value && *to != Kind::String && *to != Kind::DebugString;
            Push(*to, number && from.constant, from.value);
            return true;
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
            if (!TakesAs(type1) || !TakesAs(type2)) return false;
            Pop(type1);
            Pop(type2);
            Push(ResultOf(vm::SlotOf(word), type1, type2));
            return true;
        case vm::SLOT_NEG:
        case vm::SLOT_NOT:
            if (!TakesAs(type1)) return false;
            Pop(type1);
            Push(type1 == vm::TYPE_VARIABLE ? Kind::Value : Kind::Number);
            return true;
        case vm::SLOT_SET:
            if (type1 > vm::TYPE_STRING || type2 > vm::TYPE_STRING) return false;
            Pop(type1);
            Pop(type2);
            Push(*KindOfType(vm::COMPARE_RESULT_TYPE));
            return true;
        case vm::SLOT_BT:
        case vm::SLOT_BF: Pop(vm::CONDITION_TYPE); return true;
        case vm::SLOT_CALL: return Call(word, hasExtra);
        case vm::SLOT_PUSHENV:
            if (word & vm::WORD_DIRECT_ENV) Pop(vm::TYPE_VARIABLE);
            else Pop(vm::INDEX_TYPE);
            return false;
        case vm::SLOT_RET: {
            const uint8_t type = vm::TypeByteOf(word);
            if (type <= vm::TYPE_STRING) Pop(type);
            LeftOver(Text() + " leaves ", "on the stack beneath its result");
            return false;
        }
        case vm::SLOT_EXIT: LeftOver(Text() + " leaves ", "on the stack"); return false;
        case vm::SLOT_B:
        case vm::SLOT_POPENV: return false;
        default:
            // popz
            if (type1 > vm::TYPE_STRING) return false;
            Pop(type1);
            return true;
        }
    }

    bool PushConstant(const Instruction& in, uint8_t type) {
        std::optional<Kind> kind = KindOfType(type);
        const bool hasExtra = (in.word & vm::WORD_EXTRA_FLAG) != 0;
        if (!kind || (type != vm::TYPE_INT16 && !hasExtra)) return false;
        if (type == vm::TYPE_INT16) Push(*kind, true, vm::Low16Of(in.word));
        else if (type == vm::TYPE_INT32) Push(*kind, true, in.ref == RefKind::None ? static_cast<int32_t>(in.extra[0]) : 0);
        else Push(*kind, *kind != Kind::String && *kind != Kind::DebugString);
        return true;
    }

    // The result of a binary instruction: a value when an operand is one;
    // with a text, a string for a text added to a text or a text (right)
    // repeated by a double or an int32 (left), an item any consumer takes
    // for the other pairs of add and mul, which stop the code with an error,
    // a number for the rest.
    static Kind ResultOf(uint8_t slot, uint8_t type1, uint8_t type2) {
        if (type1 == vm::TYPE_VARIABLE || type2 == vm::TYPE_VARIABLE) return Kind::Value;
        if (type1 != vm::TYPE_STRING && type2 != vm::TYPE_STRING) return Kind::Number;
        if (slot == vm::SLOT_ADD) {
            if (type1 == vm::TYPE_STRING && type2 == vm::TYPE_STRING) return Kind::String;
            const bool numberAdded = type1 == vm::TYPE_STRING && (type2 == vm::TYPE_DOUBLE ||
                                                                  type2 == vm::TYPE_INT32 || type2 == vm::TYPE_INT64);
            return numberAdded ? Kind::Number : Kind::Any;
        }
        if (slot == vm::SLOT_MUL) {
            const bool repeated = type1 == vm::TYPE_STRING && (type2 == vm::TYPE_DOUBLE || type2 == vm::TYPE_INT32);
            return repeated ? Kind::String : Kind::Any;
        }
        return Kind::Number;
    }

    // The scope item of an access that takes it off the stack; false when it
    // comes from the unknown part, whose constants the builder does not see.
    bool PopScope(int64_t& scope) {
        const bool fromKnown = !m_items.empty();
        Item item = Pop(vm::INDEX_TYPE);
        if (!fromKnown) return false;
        // A scope the code computed is taken to name no container.
        scope = item.constant ? item.value : 0;
        return true;
    }

    // The containers a stacktop or member scope takes off beneath the access.
    void PopContainers(int64_t scope) {
        if (scope == vm::SCOPE_STACKTOP) Pop(vm::TYPE_VARIABLE);
        if (scope == vm::SCOPE_MEMBER) {
            Pop(vm::TYPE_VARIABLE);
            Pop(vm::TYPE_VARIABLE);
        }
    }

    // The scope, from the word or the stack (with the +100000 flag).
    bool AccessScope(const Instruction& in, int64_t& scope) {
        if ((in.refFlags & vm::VARREF_SCOPE_IN_WORD) != 0) scope = vm::Low16Of(in.word);
        else if (!PopScope(scope)) return false;
        if ((in.refFlags & vm::VARREF_SCOPE_PLUS) != 0) scope += vm::FIRST_INSTANCE_ID;
        return true;
    }

    bool PushVariable(const Instruction& in) {
        const bool takesIndex = (in.refFlags & vm::VARREF_NO_INDEX) == 0 || (in.refFlags & vm::VARREF_ACCESS) != 0;
        if (takesIndex) Pop(vm::INDEX_TYPE);
        int64_t scope = 0;
        if (!AccessScope(in, scope)) return false;
        PopContainers(scope);
        Push(Kind::Value);
        return true;
    }

    // A store into a variable (the exchange form is not followed).
    bool Store(const Instruction& in) {
        const uint8_t type1 = vm::Type1Of(in.word), type2 = vm::Type2Of(in.word);
        if (type1 == vm::TYPE_INT16 || in.ref != RefKind::Variable) return false;
        const int32_t valueSize = vm::PopValueSize(in.word);
        if (valueSize < 0) return false;
        const bool variableFirst = type1 == vm::TYPE_VARIABLE;
        if (!variableFirst) Pop(type2);
        if ((in.refFlags & vm::VARREF_NO_INDEX) == 0) Pop(vm::INDEX_TYPE);
        int64_t scope = 0;
        if (!AccessScope(in, scope)) return false;
        PopContainers(scope);
        if (variableFirst && valueSize > 0) Pop(type2);
        if (type2 == vm::TYPE_DELETE) Push(Kind::Value);
        return true;
    }

    // dup: copies of the top items (the exchange form is not followed).
    bool Duplicate(uint32_t word) {
        const uint8_t type = vm::TypeByteOf(word);
        const int32_t itemSize = vm::OperandItemSize(type);
        if (itemSize == 0 || (word & vm::DUP_EXCHANGE) != 0) return false;
        // Values and strings are copied with references of their own, so the
        // items copied must be of that type.
        const bool copiesOwn = type == vm::TYPE_VARIABLE || type == vm::TYPE_STRING;
        const int32_t wanted = vm::DupCopyCountOf(word) * itemSize;
        std::vector<Item> taken;
        for (int32_t bytes = 0; bytes < wanted;) {
            if (m_items.empty()) return false;
            Item item = Pop(copiesOwn ? type : 0xFF);
            const int32_t size = SizeOf(item.kind);
            if (size == 0 || (!copiesOwn && OwnerOf(item.kind) != 0)) return false;
            taken.push_back(item);
            bytes += size;
            if (bytes > wanted) return false;
        }
        for (int copy = 0; copy < 2; ++copy) {
            for (size_t i = taken.size(); i-- > 0;) m_items.push_back(taken[i]);
        }
        return true;
    }

    bool Call(uint32_t word, bool hasExtra) {
        const int32_t argc = vm::CallArgCountOf(word);
        const uint8_t type1 = vm::Type1Of(word);
        if (type1 != vm::TYPE_INT32 && type1 != vm::TYPE_VARIABLE) return false;
        if (type1 == vm::TYPE_INT32 && !hasExtra) return false;
        for (m_argument = 1; m_argument <= argc; ++m_argument) Pop(vm::TYPE_VARIABLE);
        m_argument = 0;
        // Beneath the arguments of call.v: the function and its self.
        if (type1 == vm::TYPE_VARIABLE) {
            Pop(vm::TYPE_VARIABLE);
            Pop(vm::TYPE_VARIABLE);
        }
        Push(*KindOfType(vm::CALL_RESULT_TYPE));
        return true;
    }

    bool Break(uint32_t word) {
        switch (word & 0xFFFFu) {
        case vm::BREAK_PUSHREF:
            if (vm::InstructionLength(word) < 8) return false;
            Push(Kind::Value);
            return true;
        case vm::BREAK_ISNULLISH:
        case vm::BREAK_ISSTATICOK: Push(Kind::Bool); return true;
        case vm::BREAK_SETOWNER:
        case vm::BREAK_PUSHAC:
        case vm::BREAK_PUSHAF: Pop(vm::INDEX_TYPE); return true;
        case vm::BREAK_POPAF:
            Pop(vm::INDEX_TYPE);
            Pop(vm::TYPE_VARIABLE);
            Pop(vm::TYPE_VARIABLE);
            return true;
        case vm::BREAK_RESTOREAREF:
        case vm::BREAK_SAVEAREF:
        case vm::BREAK_SETSTATIC:
        case vm::BREAK_CHKINDEX: return true;
        default: return false;
        }
    }

    const CodeUnit& m_unit;
    std::vector<Item> m_items;    // above the unknown part, oldest first
    bool m_baseKnown = true;      // nothing lies beneath the items
    const Instruction* m_in = nullptr;
    size_t m_depthBefore = 0;
    size_t m_pops = 0;
    bool m_underflow = false;
    int32_t m_argument = 0;       // the call argument being taken off, from 1
    bool m_lost = false;          // the instruction took off what the builder does not follow
};

// Code that branches to a position rather than a label, or that a try block
// resumes at a position its code computes, meets other paths where the
// builder sees no label: it is not followed.
bool Followable(const CodeUnit& unit) {
    for (const Instruction& in : unit.code) {
        if (in.raw) continue;
        const uint8_t slot = vm::SlotOf(in.word);
        const bool branch = slot == vm::SLOT_B || slot == vm::SLOT_BT || slot == vm::SLOT_BF ||
                            slot == vm::SLOT_PUSHENV ||
                            (slot == vm::SLOT_POPENV && vm::TypeByteOf(in.word) != vm::POPENV_BREAK_OUT);
        if (branch && in.label.empty()) return false;
        if (in.ref == RefKind::Function && in.name == "@@try_hook@@") return false;
    }
    return true;
}

} // namespace

void CheckStack(const CodeUnit& unit) {
    if (!Followable(unit)) return;
    StackChecker(unit).Run();
}

} // namespace gamebuild::asm_
