/*
 * Converts between the text of instructions and their numeric codes through constant tables, each
 * searched from front to back in both directions, so a new name needs one table entry to be both
 * read and written. ParseSpelling cuts a text at its dots and tries to match a mnemonic plus type
 * suffixes, while SpellInstruction builds the same text from an opcode and its types. Scopes,
 * comparisons and break codes share the FindNamed and NameOf templates. Nothing here throws on an
 * unknown name or code: the result is an empty optional, an empty string or null, and the caller
 * has to check it.
 */
#include "tools/gamebuild/asm/AsmSyntax.h"

#include <cstring>
#include <vector>

#include "Files/Code/VM_Opcodes.h"

namespace gamebuild::asm_ {

namespace {

// A mnemonic may itself contain a dot, as "push.i" does, and "call" stands here twice;
// ParseSpelling has a rule for each case. FindOpcode returns pointers into this table, which stay
// valid for the whole run.
const OpcodeInfo kOpcodes[] = {
    {vm::OP_POPV, "popv", TypeArity::Two},     {vm::OP_CONV, "conv", TypeArity::Two},
    {vm::OP_MUL, "mul", TypeArity::Two},       {vm::OP_DIV, "div", TypeArity::Two},
    {vm::OP_REM, "rem", TypeArity::Two},       {vm::OP_MOD, "mod", TypeArity::Two},
    {vm::OP_ADD, "add", TypeArity::Two},       {vm::OP_SUB, "sub", TypeArity::Two},
    {vm::OP_AND, "and", TypeArity::Two},       {vm::OP_OR, "or", TypeArity::Two},
    {vm::OP_XOR, "xor", TypeArity::Two},       {vm::OP_NEG, "neg", TypeArity::Two},
    {vm::OP_NOT, "not", TypeArity::Two},       {vm::OP_SHL, "shl", TypeArity::Two},
    {vm::OP_SHR, "shr", TypeArity::Two},       {vm::OP_SET, "set", TypeArity::Two},
    {vm::OP_POP, "pop", TypeArity::Two},       {vm::OP_PUSHV, "pushv", TypeArity::One},
    {vm::OP_PUSHI, "push.i", TypeArity::One},  {vm::OP_DUP, "dup", TypeArity::One},
    {vm::OP_CALLV, "call", TypeArity::One},    {vm::OP_RET, "ret", TypeArity::One},
    {vm::OP_EXIT, "exit", TypeArity::One},     {vm::OP_POPZ, "popz", TypeArity::One},
    {vm::OP_B, "b", TypeArity::None},          {vm::OP_BT, "bt", TypeArity::None},
    {vm::OP_BF, "bf", TypeArity::None},        {vm::OP_PUSHENV, "pushenv", TypeArity::None},
    {vm::OP_POPENV, "popenv", TypeArity::None}, {vm::OP_PUSH, "push", TypeArity::One},
    {vm::OP_PUSHLOC, "push.l", TypeArity::One}, {vm::OP_PUSHGLB, "push.g", TypeArity::One},
    {vm::OP_PUSHBLTN, "push.b", TypeArity::One}, {vm::OP_CALL, "call", TypeArity::One},
    {vm::OP_BREAK, "break", TypeArity::One},
};

// The position is the type code, so entries can't be moved. All sixteen codes have distinct names,
// which lets any 4-bit type be spelled and parsed back.
const char* const kTypeNames[16] = {"d", "f", "i", "l", "b", "v", "s", "ds", "~", "u",
                                    "t10", "t11", "t12", "t13", "t14", "e"};

struct Named {
    const char* name;
    int32_t value;
};

// The codes have gaps: -11 and -12 have no name, so ScopeName returns null for them.
const Named kScopes[] = {
    {"self", -1},       {"other", -2},    {"all", -3},      {"noone", -4},    {"global", -5},
    {"builtin", -6},    {"local", -7},    {"localself", -8}, {"stacktop", -9}, {"member", -10},
    {"captured", -13},  {"notset", -14},  {"arg", -15},     {"static", -16},
};

const Named kCompares[] = {{"lt", 1}, {"le", 2}, {"eq", 3}, {"ne", 4}, {"ge", 5}, {"gt", 6}};

const Named kBreaks[] = {
    {"pushref", vm::BREAK_PUSHREF},   {"isnullish", vm::BREAK_ISNULLISH}, {"restorearef", vm::BREAK_RESTOREAREF},
    {"savearef", vm::BREAK_SAVEAREF}, {"setstatic", vm::BREAK_SETSTATIC}, {"isstaticok", vm::BREAK_ISSTATICOK},
    {"setowner", vm::BREAK_SETOWNER}, {"pushac", vm::BREAK_PUSHAC},       {"popaf", vm::BREAK_POPAF},
    {"pushaf", vm::BREAK_PUSHAF},     {"chkindex", vm::BREAK_CHKINDEX},
};

template <size_t N>
std::optional<int32_t> FindNamed(const Named (&table)[N], const std::string& text) {
    for (const Named& entry : table) {
        if (text == entry.name) return entry.value;
    }
    return std::nullopt;
}

template <size_t N>
const char* NameOf(const Named (&table)[N], int32_t value) {
    for (const Named& entry : table) {
        if (entry.value == value) return entry.name;
    }
    return nullptr;
}

// Empty parts are kept, so "a..b" gives "a", "" and "b", and even an empty text gives one part.
// ParseSpelling relies on that when it reads parts[0].
std::vector<std::string> SplitDots(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

size_t SuffixCount(TypeArity arity) { return arity == TypeArity::None ? 0 : arity == TypeArity::One ? 1 : 2; }

} // namespace

const OpcodeInfo* FindOpcode(uint8_t opcode) {
    for (const OpcodeInfo& info : kOpcodes) {
        if (info.opcode == opcode) return &info;
    }
    return nullptr;
}

std::optional<uint8_t> ParseTypeName(const std::string& text) {
    for (uint8_t i = 0; i < 16; ++i) {
        if (text == kTypeNames[i]) return i;
    }
    return std::nullopt;
}

// Only the low four bits count, which keeps the index inside the table: 18 is spelled like 2.
std::string TypeName(uint8_t type) { return kTypeNames[type & 15]; }

std::optional<Spelling> ParseSpelling(const std::string& text) {
    std::vector<std::string> parts = SplitDots(text);
    // The mnemonic is one or two dotted parts; the rest are type suffixes.
    for (size_t mnemonicParts = 1; mnemonicParts <= 2 && mnemonicParts <= parts.size(); ++mnemonicParts) {
        // The short mnemonic is tried first. "push.i" therefore matches "push" with the suffix
        // "i", whereas "push.i.e" fails as "push" with two suffixes and matches "push.i" with the
        // suffix "e" on the second pass.
        std::string mnemonic = parts[0];
        if (mnemonicParts == 2) mnemonic += "." + parts[1];
        size_t suffixes = parts.size() - mnemonicParts;
        std::vector<uint8_t> types;
        bool typesOk = true;
        for (size_t i = mnemonicParts; i < parts.size(); ++i) {
            std::optional<uint8_t> type = ParseTypeName(parts[i]);
            if (!type) typesOk = false;
            else types.push_back(*type);
        }
        // An unknown suffix isn't final, since the part may belong to the mnemonic: in "push.g.v"
        // the "g" is no type, but "push.g" is an opcode.
        if (!typesOk) continue;
        for (const OpcodeInfo& info : kOpcodes) {
            if (mnemonic != info.mnemonic || SuffixCount(info.arity) != suffixes) continue;
            // "call" is two opcodes: by function id (type int32) and by value.
            if (info.opcode == vm::OP_CALL && types[0] != vm::TYPE_INT32) continue;
            // Reading types[0] is valid because both call entries take one suffix and the count
            // has just been compared.
            if (info.opcode == vm::OP_CALLV && types[0] == vm::TYPE_INT32) continue;
            Spelling spelling{info.opcode, 0, 0};
            // Types that aren't written stay 0, which is also the code of "d"; the opcode's arity
            // tells whether a type was given.
            if (suffixes >= 1) spelling.type1 = types[0];
            if (suffixes == 2) spelling.type2 = types[1];
            return spelling;
        }
    }
    return std::nullopt;
}

// Types beyond the opcode's arity are dropped from the text, so a branch with nonzero type bits
// reads back with zeros.
std::string SpellInstruction(uint8_t opcode, uint8_t type1, uint8_t type2) {
    const OpcodeInfo* info = FindOpcode(opcode);
    if (info == nullptr) return std::string();
    // These pairs would print as the other call opcode's spelling and be parsed back as that one,
    // so they get no spelling.
    if ((opcode == vm::OP_CALL && type1 != vm::TYPE_INT32) || (opcode == vm::OP_CALLV && type1 == vm::TYPE_INT32)) {
        return std::string();
    }
    std::string text = info->mnemonic;
    if (info->arity != TypeArity::None) text += "." + TypeName(type1);
    if (info->arity == TypeArity::Two) text += "." + TypeName(type2);
    return text;
}

std::optional<int32_t> ParseScopeName(const std::string& text) { return FindNamed(kScopes, text); }
const char* ScopeName(int32_t scope) { return NameOf(kScopes, scope); }

std::optional<uint8_t> ParseCompareName(const std::string& text) {
    std::optional<int32_t> value = FindNamed(kCompares, text);
    if (!value) return std::nullopt;
    return static_cast<uint8_t>(*value);
}
// Null for any kind outside 1 to 6, including 0.
const char* CompareName(uint8_t kind) { return NameOf(kCompares, kind); }

std::optional<uint16_t> ParseBreakName(const std::string& text) {
    std::optional<int32_t> value = FindNamed(kBreaks, text);
    if (!value) return std::nullopt;
    return static_cast<uint16_t>(*value);
}
const char* BreakName(uint16_t code) { return NameOf(kBreaks, code); }

} // namespace gamebuild::asm_
