// The instruction lines of a code unit.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Files/Code/VM_Opcodes.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/asm/AsmSyntax.h"
#include "tools/gamebuild/asm/CodeModel.h"

namespace gamebuild::asm_ {

namespace {

int64_t Integer(const Token& token, const Line& line, int64_t min, int64_t max) {
    // A quoted "5" is a text and is refused, even though its characters would convert.
    if (token.kind != Token::Kind::Word) line.Fail("expected a number, found a text");
    return ToInt(token, line, min, max);
}

// Negative values wrap, so -1 and 65535 give the same low half, 0xFFFF.
uint32_t Low16(int64_t value) { return static_cast<uint32_t>(value) & 0xFFFFu; }

void PushWords(Instruction& in, uint64_t bits, int words) {
    // Low word first: 0x100000002 is stored as 2, then 1. With one word the upper half of the bits
    // is dropped.
    in.extra.push_back(static_cast<uint32_t>(bits));
    if (words == 2) in.extra.push_back(static_cast<uint32_t>(bits >> 32));
}

double Real(const Token& token, const Line& line) {
    if (token.kind != Token::Kind::Word) line.Fail("expected a number");
    const std::string& t = token.text;
    // These spellings are handled before strtod, so they give fixed values whatever the library's
    // own parsing accepts.
    if (t == "nan") return std::nan("");
    if (t == "inf") return INFINITY;
    if (t == "-inf") return -INFINITY;
    char* end = nullptr;
    double value = std::strtod(t.c_str(), &end);
    // The number must fill the whole token: "1.5x" stops at the x, and a token without any number
    // leaves end at its start.
    if (end == t.c_str() || *end != '\0') line.Fail("'" + t + "' is not a number");
    return value;
}

// SCOPE.NAME with the modifiers [] (index on the stack) and {letters}: w the
// access bit, s the scope taken from the stack, p 100000 added to the scope.
void VariableOperand(const Token& token, const Line& line, Instruction& in) {
    if (token.kind != Token::Kind::Word) line.Fail("expected a variable such as self.x");
    const std::string& text = token.text;
    // The first dot ends the scope, and the first [ or { ends the name: self.x[]{w} splits into
    // self, x and []{w}.
    size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size()) line.Fail("expected SCOPE.NAME, found '" + text + "'");
    std::string scopeText = text.substr(0, dot);
    std::string rest = text.substr(dot + 1);
    size_t nameEnd = rest.find_first_of("[{");
    std::string name = rest.substr(0, nameEnd);
    std::string modifiers = nameEnd == std::string::npos ? std::string() : rest.substr(nameEnd);
    if (name.empty()) line.Fail("a variable needs a name");
    // A plain variable has both bits set; the modifiers and the stack scope work by clearing them.
    uint32_t flags = vm::VARREF_SCOPE_IN_WORD | vm::VARREF_NO_INDEX;
    int64_t scope = 0;
    // The scope then comes from the stack at run time, so the low half of the instruction stays 0.
    if (scopeText == "stack") {
        flags &= ~vm::VARREF_SCOPE_IN_WORD;
    } else if (std::optional<int32_t> named = ParseScopeName(scopeText)) {
        scope = *named;
    } else {
        char* end = nullptr;
        // Base 0 also accepts hexadecimal scopes such as 0x10.
        scope = std::strtoll(scopeText.c_str(), &end, 0);
        if (end == scopeText.c_str() || *end != '\0') line.Fail("unknown scope '" + scopeText + "'");
        // Instance ids are too large for the 16-bit scope field, so the base is taken off and a
        // flag records it: 100005 is stored as 5. The range test comes after the subtraction, so
        // it applies to the reduced value.
        if (scope >= vm::FIRST_INSTANCE_ID) {
            scope -= vm::FIRST_INSTANCE_ID;
            flags |= vm::VARREF_SCOPE_PLUS;
        }
        if (scope < -32768 || scope > 32767) line.Fail("scope " + scopeText + " does not fit the instruction");
    }
    for (size_t i = 0; i < modifiers.size();) {
        // Modifiers may come in any order and may repeat. A lone [ does not match and ends in the
        // error below.
        if (modifiers.compare(i, 2, "[]") == 0) {
            flags &= ~vm::VARREF_NO_INDEX;
            i += 2;
        } else if (modifiers[i] == '{') {
            size_t close = modifiers.find('}', i);
            if (close == std::string::npos) line.Fail("unclosed { in '" + text + "'");
            for (size_t j = i + 1; j < close; ++j) {
                switch (modifiers[j]) {
                case 'w': flags |= vm::VARREF_ACCESS; break;
                case 's': flags &= ~vm::VARREF_SCOPE_IN_WORD; break;
                case 'p': flags |= vm::VARREF_SCOPE_PLUS; break;
                default: line.Fail(std::string("unknown variable flag '") + modifiers[j] + "'");
                }
            }
            i = close + 1;
        } else {
            line.Fail("unexpected '" + modifiers.substr(i) + "' after the variable name");
        }
    }
    // Or-ing works because the low half is still 0 here: the word has just its opcode and types so
    // far.
    in.word |= Low16(scope);
    in.ref = RefKind::Variable;
    in.name = name;
    in.refFlags = flags;
    // A placeholder for the chain word that WriteCodeChunks computes. It must be the first data
    // word, as the layout looks for the reference right behind the instruction.
    in.extra.push_back(0);
}

// A function operand: a name (a reference the loader resolves) or an id.
void FunctionOperand(const Token& token, const Line& line, Instruction& in) {
    if (token.kind != Token::Kind::Word) line.Fail("expected a function name or id");
    char first = token.text[0];
    // A leading digit or minus sign marks an id, which is stored as it is and gets no place in the
    // function chain.
    if ((first >= '0' && first <= '9') || first == '-') {
        // The range covers signed and unsigned spellings, so -1 and 0xFFFFFFFF give the same word.
        in.extra.push_back(static_cast<uint32_t>(Integer(token, line, INT32_MIN, UINT32_MAX)));
        return;
    }
    in.ref = RefKind::Function;
    in.name = token.text;
    in.extra.push_back(0);
}

void Branch(const std::vector<Token>& operands, const Line& line, Instruction& in) {
    if (operands.empty()) line.Fail("a branch needs a label");
    const Token& target = operands[0];
    if (target.kind != Token::Kind::Word) line.Fail("a branch needs a label");
    // *-3 is a distance of three words back from the branch itself, written without a label. The
    // bounds are those of a signed 23-bit number.
    if (target.text[0] == '*') {
        Token number{Token::Kind::Word, target.text.substr(1)};
        in.rawOffset = static_cast<int32_t>(Integer(number, line, -(1 << 22), (1 << 22) - 1));
    } else {
        // Not looked up here, since the label may stand further down; WriteCodeChunks resolves it
        // and reports a missing one.
        in.label = target.text;
    }
}

// The data words of a typed constant.
void Constant(uint8_t type, const std::vector<Token>& operands, const Line& line, Instruction& in, StringTable& strings) {
    if (operands.size() != 1) line.Fail("expected one value");
    const Token& value = operands[0];
    switch (type) {
    case vm::TYPE_DOUBLE: {
        double d = Real(value, line);
        uint64_t bits;
        // Copies the bit pattern rather than converting the value: 1.0 is 0x3FF0000000000000,
        // stored as the words 0 and 0x3FF00000.
        std::memcpy(&bits, &d, sizeof bits);
        PushWords(in, bits, 2);
        break;
    }
    case vm::TYPE_FLOAT: {
        // Rounded to single precision first, so the word can hold a value slightly off the one
        // written.
        float f = static_cast<float>(Real(value, line));
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        PushWords(in, bits, 1);
        break;
    }
    case vm::TYPE_INT32: {
        // fn:NAME makes the constant a function reference, patched and chained like the operand of
        // a call.
        if (value.kind == Token::Kind::Word && value.text.rfind("fn:", 0) == 0) {
            FunctionOperand(Token{Token::Kind::Word, value.text.substr(3)}, line, in);
        } else {
            PushWords(in, static_cast<uint32_t>(Integer(value, line, INT32_MIN, UINT32_MAX)), 1);
        }
        break;
    }
    case vm::TYPE_INT64: PushWords(in, static_cast<uint64_t>(Integer(value, line, INT64_MIN, INT64_MAX)), 2); break;
    case vm::TYPE_BOOL:
        if (value.IsWord("true")) PushWords(in, 1, 1);
        else if (value.IsWord("false")) PushWords(in, 0, 1);
        else PushWords(in, static_cast<uint32_t>(Integer(value, line, INT32_MIN, UINT32_MAX)), 1);
        break;
    case vm::TYPE_STRING:
        // The quotes are required so that a bare word is not taken for a text by mistake.
        if (value.kind != Token::Kind::Text) line.Fail("expected a quoted text");
        PushWords(in, strings.Add(value.text), 1);
        break;
    // Given as a number, not as a text, so nothing is added to the string table.
    case vm::TYPE_DEBUGSTRING: PushWords(in, static_cast<uint32_t>(Integer(value, line, 0, UINT32_MAX)), 1); break;
    // The value sits in the low half of the instruction, and no data word follows.
    case vm::TYPE_INT16: in.word |= Low16(Integer(value, line, -32768, 65535)); break;
    default: line.Fail("type " + TypeName(type) + " has no constant form");
    }
}

// An optional raw low half (or, for `set`, a comparison name).
void OptionalLow(const std::vector<Token>& operands, const Line& line, Instruction& in) {
    // Without an operand the low half stays 0.
    if (operands.empty()) return;
    if (operands.size() != 1) line.Fail("too many operands");
    in.word |= Low16(Integer(operands[0], line, -32768, 65535));
}

// Extra words given as plain numbers (for encodings the text form has no name for).
void RawExtra(const std::vector<Token>& operands, size_t from, const Line& line, Instruction& in) {
    // The number of words is not judged here; ParseCodeLine compares it with the length the
    // instruction calls for.
    for (size_t i = from; i < operands.size(); ++i) {
        in.extra.push_back(static_cast<uint32_t>(Integer(operands[i], line, INT32_MIN, UINT32_MAX)));
    }
}

void Operands(const Spelling& s, const std::vector<Token>& operands, const Line& line, Instruction& in,
              StringTable& strings) {
    // The word arrives with opcode and types set. The cases fill the low half and append data
    // words, and rely on ParseCodeLine to reject a wrong amount of data.
    switch (s.opcode) {
    case vm::OP_PUSH:
        if (s.type1 == vm::TYPE_VARIABLE) {
            if (operands.size() != 1) line.Fail("expected one variable");
            VariableOperand(operands[0], line, in);
        } else if (vm::kExtraArgSize[s.type1] == 0 && s.type1 != vm::TYPE_INT16) {
            OptionalLow(operands, line, in);
        } else {
            Constant(s.type1, operands, line, in, strings);
        }
        return;
    case vm::OP_PUSHLOC:
    case vm::OP_PUSHGLB:
    case vm::OP_PUSHBLTN:
        if (s.type1 == vm::TYPE_VARIABLE && operands.size() == 1) {
            VariableOperand(operands[0], line, in);
        } else {
            // With any other type or number of operands the data is taken as plain numbers.
            RawExtra(operands, 0, line, in);
        }
        return;
    case vm::OP_POP:
        if (s.type1 == vm::TYPE_INT16) {
            if (operands.size() != 2) line.Fail("the exchange form needs two counts");
            // First count in the low byte, second in the byte above: 2 and 3 give 0x0302. Negative
            // counts wrap to eight bits.
            in.word |= (Low16(Integer(operands[0], line, -128, 255)) & 0xFFu) |
                       ((Low16(Integer(operands[1], line, -128, 255)) & 0xFFu) << 8);
        } else if ((s.type1 == vm::TYPE_VARIABLE || s.type1 == vm::TYPE_INT32) && operands.size() == 1) {
            VariableOperand(operands[0], line, in);
        } else {
            RawExtra(operands, 0, line, in);
        }
        return;
    case vm::OP_SET:
        if (operands.size() == 1 && operands[0].kind == Token::Kind::Word) {
            // A name fills bits 8 to 15 alone, where LegacyWord reads the kind. Anything else is
            // tried as a number for the whole low half.
            if (std::optional<uint8_t> kind = ParseCompareName(operands[0].text)) {
                in.word |= static_cast<uint32_t>(*kind) << 8;
                return;
            }
        }
        OptionalLow(operands, line, in);
        return;
    case vm::OP_CALL:
        if (operands.size() != 2) line.Fail("call.i needs a function and an argument count");
        FunctionOperand(operands[0], line, in);
        // The argument count travels in the instruction; the function takes the data word behind
        // it.
        in.word |= Low16(Integer(operands[1], line, 0, 65535));
        return;
    case vm::OP_CALLV:
        if (operands.size() != 1) line.Fail("call.v needs an argument count");
        in.word |= Low16(Integer(operands[0], line, 0, 65535));
        return;
    case vm::OP_B:
    case vm::OP_BT:
    case vm::OP_BF: Branch(operands, line, in); return;
    case vm::OP_PUSHENV:
        Branch(operands, line, in);
        if (operands.size() == 2 && operands[1].IsWord("direct")) in.word |= vm::WORD_DIRECT_ENV;
        else if (operands.size() != 1) line.Fail("expected pushenv LABEL [direct]");
        return;
    case vm::OP_POPENV:
        if (operands.size() == 1 && operands[0].IsWord("exit")) {
            // The layout tests for this same 0xF0 to leave the word without a branch offset, so
            // the two must agree.
            in.word |= 0x00F00000u;
            return;
        }
        Branch(operands, line, in);
        if (operands.size() != 1) line.Fail("expected popenv LABEL or popenv exit");
        return;
    case vm::OP_BREAK:
        if (operands.empty()) line.Fail("break needs its sub-code");
        in.word |= Low16(Integer(operands[0], line, 0, 65535));
        RawExtra(operands, 1, line, in);
        return;
    default:
        // For the remaining opcodes that carry data, the first operand is the low half and the
        // rest are data words.
        if ((in.word & vm::WORD_EXTRA_FLAG) != 0) {
            if (!operands.empty()) in.word |= Low16(Integer(operands[0], line, -32768, 65535));
            RawExtra(operands, 1, line, in);
        } else {
            OptionalLow(operands, line, in);
        }
        return;
    }
}

// pushref FUNCTION | pushref KIND INDEX; the other named sub-codes take no operand.
void NamedBreak(uint16_t code, uint8_t type, const std::vector<Token>& operands, const Line& line, Instruction& in) {
    // Replaces the whole word, so it must run before anything else is put into it.
    in.word = (uint32_t{vm::OP_BREAK} << 24) | (uint32_t{type} << 16) | code;
    if (code == vm::BREAK_PUSHREF && type == vm::TYPE_INT32) {
        if (operands.size() == 1) {
            const Token& target = operands[0];
            if (target.kind == Token::Kind::Word && target.text.rfind("fn:", 0) == 0) {
                FunctionOperand(Token{Token::Kind::Word, target.text.substr(3)}, line, in);
                return;
            }
        }
        if (operands.size() != 2) line.Fail("expected pushref fn:NAME or pushref KIND INDEX");
        uint32_t kind = static_cast<uint32_t>(Integer(operands[0], line, 0, 255));
        uint32_t index = static_cast<uint32_t>(Integer(operands[1], line, 0, 0xFFFFFF));
        // Kind in the top byte, index in the 24 bits below: kind 2 with index 5 gives 0x02000005.
        // The bounds above keep the two from overlapping.
        in.extra.push_back(kind << 24 | index);
        return;
    }
    RawExtra(operands, 0, line, in);
}

void Directive(const std::vector<Token>& tokens, const Line& line, CodeUnit& unit) {
    const std::string& name = tokens[0].text;
    if (name == ".entry") {
        if (tokens.size() < 2 || tokens[1].kind != Token::Kind::Word) line.Fail(".entry needs a name");
        Entry entry;
        entry.name = tokens[1].text;
        // The entry starts at whichever instruction is added next; at the end of the unit this
        // equals code.size(), which the layout takes as the block's end.
        entry.instruction = unit.code.size();
        // Attributes come as three tokens each: name, = and value. A later one of the same name
        // replaces the earlier.
        for (size_t i = 2; i < tokens.size(); i += 3) {
            if (i + 2 >= tokens.size() || !tokens[i + 1].IsWord("=")) line.Fail("expected attribute = value");
            int32_t value = static_cast<int32_t>(Integer(tokens[i + 2], line, 0, 0xFFFF));
            if (tokens[i].IsWord("args")) entry.args = value;
            else if (tokens[i].IsWord("locals")) entry.locals = value;
            else if (tokens[i].IsWord("flags")) entry.flags = value;
            else line.Fail("unknown attribute '" + tokens[i].text + "'");
        }
        unit.entries.push_back(entry);
        return;
    }
    Instruction in;
    in.line = line;
    // Marks a single word that the layout does not treat as an instruction: it gets no branch
    // offset and no conversion to the old opcodes.
    in.raw = true;
    if (name == ".word") {
        if (tokens.size() != 2) line.Fail(".word needs one value");
        in.word = static_cast<uint32_t>(Integer(tokens[1], line, INT32_MIN, UINT32_MAX));
    } else if (name == ".varref") {
        if (tokens.size() != 3) line.Fail(".varref needs a name and the flag bits");
        in.ref = RefKind::Variable;
        in.name = tokens[1].text;
        // The id bits are cleared because the layout puts the chain distance there.
        in.refFlags = static_cast<uint32_t>(Integer(tokens[2], line, 0, UINT32_MAX)) & ~vm::VARREF_ID_MASK;
    } else if (name == ".funcref") {
        if (tokens.size() != 2) line.Fail(".funcref needs a name");
        in.ref = RefKind::Function;
        in.name = tokens[1].text;
    } else {
        line.Fail("unknown directive '" + name + "'");
    }
    // Raw words skip the data length test that ParseCodeLine applies to instructions.
    unit.code.push_back(in);
}

} // namespace

void ParseCodeLine(const Line& line, CodeUnit& unit, StringTable& strings) {
    std::vector<Token> tokens = line.Tokens();
    if (tokens.empty()) return;
    // A colon alone is not a label, as its name would be empty.
    if (tokens[0].kind == Token::Kind::Word && tokens[0].text.size() > 1 && tokens[0].text.back() == ':') {
        std::string label = tokens[0].text.substr(0, tokens[0].text.size() - 1);
        // A label holds the index of the next instruction, so several labels can share one, and a
        // label on the last line marks the unit's end.
        if (!unit.labels.emplace(label, unit.code.size()).second) line.Fail("label '" + label + "' defined twice");
        // An instruction or directive may follow the label on the same line.
        tokens.erase(tokens.begin());
        if (tokens.empty()) return;
    }
    if (tokens[0].kind != Token::Kind::Word) line.Fail("expected an instruction");
    if (tokens[0].text[0] == '.') return Directive(tokens, line, unit);
    std::vector<Token> operands(tokens.begin() + 1, tokens.end());
    Instruction in;
    in.line = line;
    const std::string& spelling = tokens[0].text;
    size_t dot = spelling.find('.');
    // Names of break sub-codes are tried first, on the part before the dot; without a dot, substr
    // takes the whole word.
    if (std::optional<uint16_t> code = ParseBreakName(spelling.substr(0, dot))) {
        uint8_t type = vm::TYPE_INT16;
        if (dot != std::string::npos) {
            std::optional<uint8_t> named = ParseTypeName(spelling.substr(dot + 1));
            if (!named) line.Fail("unknown type in '" + spelling + "'");
            type = *named;
        } else if (*code == vm::BREAK_PUSHREF) {
            // pushref without a type means int32, the type whose operand forms NamedBreak knows;
            // other sub-codes default to int16.
            type = vm::TYPE_INT32;
        }
        NamedBreak(*code, type, operands, line, in);
    } else {
        std::optional<Spelling> s = ParseSpelling(spelling);
        if (!s) line.Fail("unknown instruction '" + spelling + "'");
        // Opcode in the top byte, first type in bits 16 to 19, second type in bits 20 to 23.
        in.word = uint32_t{s->opcode} << 24 | uint32_t{s->type1} << 16 | uint32_t{s->type2} << 20;
        Operands(*s, operands, line, in, strings);
    }
    // The length is worked out from the finished word, so the operands must be in place first. An
    // instruction of 12 bytes wants (12 - 4) / 4 = 2 data words; with another amount, whoever
    // steps through the code would lose the start of the next instruction.
    size_t wanted = (vm::InstructionLength(in.word) - 4) / 4;
    if (in.extra.size() != wanted) {
        line.Fail("'" + spelling + "' carries " + std::to_string(wanted * 4) + " bytes of data, the operands give " +
                  std::to_string(in.extra.size() * 4));
    }
    unit.code.push_back(in);
}

void ParseUnitAttributes(const Section& section, size_t first, CodeUnit& unit) {
    const std::vector<Token>& args = section.args;
    // Starts at `first` because the words before it belong to the caller's header. Attributes that
    // are not given keep the value the unit already has.
    for (size_t i = first; i < args.size(); i += 3) {
        if (i + 2 >= args.size() || !args[i + 1].IsWord("=") || args[i + 2].kind != Token::Kind::Word) {
            section.Fail("expected attribute = value after the name");
        }
        char* end = nullptr;
        long value = std::strtol(args[i + 2].text.c_str(), &end, 0);
        // Trailing characters are refused along with values outside 0 to 65535. Base 0 above lets
        // 0x10 stand for 16.
        if (*end != '\0' || value < 0 || value > 0xFFFF) section.Fail("'" + args[i + 2].text + "' is not a count");
        if (args[i].IsWord("args")) unit.args = static_cast<int32_t>(value);
        else if (args[i].IsWord("locals")) unit.locals = static_cast<int32_t>(value);
        else if (args[i].IsWord("flags")) unit.flags = static_cast<int32_t>(value);
        else section.Fail("unknown attribute '" + args[i].text + "'");
    }
}

} // namespace gamebuild::asm_
