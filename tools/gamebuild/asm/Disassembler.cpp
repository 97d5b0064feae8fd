/*
 * Turns the bytes of a game file into text that the assembler's sections can read. Run first
 * indexes the chunks, then loads the strings and walks the reference chains of the variable and
 * function records, which yields maps from file offsets to names. The printing steps look operands
 * up in those maps, so they must come after the reading steps. An instruction that the text form
 * can't express exactly is written as raw words instead. PrintCode also collects the code names
 * that the script and global lists need, so it runs before them. A read outside the file ends the
 * work with an Error.
 */
#include "tools/gamebuild/asm/Disassembler.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "Files/Code/VM_Opcodes.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/asm/AsmSyntax.h"

namespace gamebuild::asm_ {

namespace {

// Bounds-checked little-endian reads at absolute file offsets. It holds a reference, so the byte
// vector must outlive it.
struct Reader {
    const std::vector<uint8_t>& file;
    // Compares against the room left instead of adding at + length, which could wrap around. In a
    // 10-byte file, at = 8 leaves 2 bytes, so a length of 4 is refused.
    bool Holds(uint64_t at, uint64_t length) const { return at <= file.size() && length <= file.size() - at; }
    uint32_t U32(uint64_t at) const {
        if (!Holds(at, 4)) throw Error("the game file ends inside a record (offset " + std::to_string(at) + ")");
        return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 | uint32_t(file[at + 3]) << 24;
    }
    // Goes through U32, so four bytes have to be there, not two. Its uses are fields in the middle
    // of a code record, with more of the record behind them.
    uint16_t U16(uint64_t at) const { return static_cast<uint16_t>(U32(at) & 0xFFFFu); }
};

// at is the file offset of the chunk's content, past its 8-byte heading. present tells a missing
// chunk from an empty one, since looking up an unknown tag in m_chunks creates a default span.
struct ChunkSpan {
    uint32_t at = 0;
    uint32_t size = 0;
    bool present = false;
};

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string Quote(const std::string& text) {
    std::string out = "\"";
    // Going through unsigned char keeps bytes from 0x80 up out of the control range, so UTF-8 text
    // passes unchanged. A byte of 1 becomes \x01.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02X", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// A number spelled so that it reads back to the same bits, or empty.
std::string Real(double d) {
    // A NaN can have many bit patterns, and the word nan can stand for just one of them. Any other
    // pattern gives an empty text, which makes the caller fall back to raw words.
    if (std::isnan(d)) {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        double canonical = std::nan("");
        uint64_t canonicalBits;
        std::memcpy(&canonicalBits, &canonical, sizeof canonicalBits);
        return bits == canonicalBits ? "nan" : std::string();
    }
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char text[40];
    // Seventeen significant digits are enough to restore any finite double exactly; 0.1 comes out
    // as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", d);
    return text;
}

// Good for one Run: the reading steps append to the members and the output gathers in m_out, so a
// second call would repeat content.
class Disassembly {
public:
    explicit Disassembly(const std::vector<uint8_t>& file) : m_in{file} {}

    std::string Run() {
        ReadChunks();
        // The bytecode version is the second byte of GEN8. Without it 17 is assumed. m_new then
        // selects record sizes, chain layout and opcode mapping in the rest of the class, so it
        // has to be set before the other readers run.
        m_version = m_chunks["GEN8"].present && m_in.Holds(m_chunks["GEN8"].at, 2) ? m_in.file[m_chunks["GEN8"].at + 1] : 17;
        m_new = m_version > vm::LAST_OLD_FORMAT_VERSION;
        ReadStrings();
        ReadChains();
        // The code stands as the file holds it, mistakes included: the
        // builder's checks would refuse what a test file holds on purpose.
        m_out << "; code of a game file, in the assembler's text form\n[checks off]\n[header]\nbytecode_version = "
              << static_cast<int>(m_version) << "\n";
        PrintStrings();
        PrintVariables();
        PrintFunctions();
        PrintCode();
        PrintScripts();
        PrintGlobals();
        return m_out.str();
    }

private:
    void ReadChunks() {
        // The second word of the file counts what follows the 8-byte container heading: a file of
        // 100 bytes must hold 92 there.
        if (m_in.file.size() < 8 || m_in.U32(4) != m_in.file.size() - 8) throw Error("not a game file (container size)");
        uint64_t at = 8;
        // Fewer than 8 bytes left can't hold another chunk heading and end the walk.
        while (at + 8 <= m_in.file.size()) {
            std::string tag(reinterpret_cast<const char*>(&m_in.file[at]), 4);
            uint32_t size = m_in.U32(at + 4);
            if (!m_in.Holds(at + 8, size)) throw Error("chunk " + tag + " runs past the end of the file");
            ChunkSpan& span = m_chunks[tag];
            // The first chunk with a given tag is kept; later ones with the same tag are skipped.
            if (!span.present) span = ChunkSpan{static_cast<uint32_t>(at + 8), size, true};
            at += 8ull + size;
        }
    }

    // The chunk holds a count and a table of absolute file offsets. Each offset leads to a 4-byte
    // word with the text behind it; that word is skipped and the text is read up to its zero byte.
    // The order must be kept, as string pushes refer to m_strings by index.
    void ReadStrings() {
        const ChunkSpan& strg = m_chunks["STRG"];
        if (!strg.present || strg.size < 4) return;
        uint32_t count = m_in.U32(strg.at);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t entry = m_in.U32(strg.at + 4 + 4ull * i);
            std::string text = Text(entry + 4ull);
            m_strings.push_back(text);
            m_stringAt[entry + 4] = i;
        }
    }

    std::string Text(uint64_t at) const {
        std::string text;
        for (;; ++at) {
            if (!m_in.Holds(at, 1)) throw Error("a text runs past the end of the file");
            if (m_in.file[at] == 0) return text;
            text += static_cast<char>(m_in.file[at]);
        }
    }

    // A name reference is the file offset of the characters themselves, with no word to skip, and
    // 0 stands for no name.
    std::string Name(uint32_t reference) const { return reference == 0 ? std::string() : Text(reference); }

    // Variable and function records and the sites their chains reach.
    void ReadChains() {
        const ChunkSpan& vari = m_chunks["VARI"];
        if (vari.present) {
            // Old records are 12 bytes from the start of the chunk: name, count, first site. New
            // ones are 20 bytes after a head of three counts, with type and id following the name.
            // In both, the count and the first site are the last two words, hence recordSize - 8
            // and recordSize - 4 below.
            uint32_t head = m_new ? 12 : 0;
            uint32_t recordSize = m_new ? 20 : 12;
            if (m_new && vari.size >= 12) {
                for (int i = 0; i < 3; ++i) m_counts[i] = m_in.U32(vari.at + 4ull * i);
            }
            for (uint64_t r = head; r + recordSize <= vari.size; r += recordSize) {
                uint64_t p = vari.at + r;
                uint32_t nameRef = m_in.U32(p);
                // In the new format a record with no name ends the list, so zero padding at the
                // end of the chunk isn't read as records.
                if (m_new && nameRef == 0) break;
                Record record{Name(nameRef), 0, 0};
                if (m_new) {
                    record.type = static_cast<int32_t>(m_in.U32(p + 4));
                    record.id = static_cast<int32_t>(m_in.U32(p + 8));
                }
                uint32_t count = m_in.U32(p + recordSize - 8);
                uint64_t site = m_in.U32(p + recordSize - 4);
                // A site is the offset of an instruction, and its reference word lies 4 bytes on.
                // That word holds the signed distance to the next instruction in the chain. The
                // count ends the walk, so the distance in the last word is applied but never
                // followed.
                for (uint32_t i = 0; i < count; ++i) {
                    uint32_t word = m_in.U32(site + 4);
                    m_variableSites[static_cast<uint32_t>(site + 4)] = record.name;
                    // The shifts drop the flag bits and extend the sign of the rest: 28 bits in
                    // the new format, 29 in the old. A new word 0x8FFFFFF8 becomes 0xFFFFFF80 and
                    // then -8, so the next site lies 8 bytes earlier.
                    int32_t distance = m_new ? static_cast<int32_t>(word << 4) >> 4 : static_cast<int32_t>(word << 3) >> 3;
                    site = static_cast<uint64_t>(static_cast<int64_t>(site) + distance);
                }
                m_variables.push_back(record);
            }
        }
        const ChunkSpan& func = m_chunks["FUNC"];
        if (func.present) {
            uint64_t begin = func.at, end = func.at + func.size;
            // The new format puts a record count before the records; in the old one they fill the
            // chunk.
            if (m_new) {
                if (func.size < 4) return;
                end = begin + 4 + 12ull * m_in.U32(func.at);
                begin += 4;
            }
            for (uint64_t p = begin; p + 12 <= end; p += 12) {
                std::string name = Name(m_in.U32(p));
                uint32_t count = m_in.U32(p + 4);
                uint64_t site = m_in.U32(p + 8);
                for (uint32_t i = 0; i < count; ++i) {
                    // New chains point at the function word itself, old ones at the instruction 4
                    // bytes before it. The distance is added to site, not to word, so site keeps
                    // the same meaning from step to step. Here the whole word is distance, with no
                    // flags to strip.
                    uint64_t word = m_new ? site : site + 4;
                    m_functionSites[static_cast<uint32_t>(word)] = name;
                    site = static_cast<uint64_t>(static_cast<int64_t>(site) + static_cast<int32_t>(m_in.U32(word)));
                }
                m_functions.push_back(name);
            }
        }
    }

    void PrintStrings() {
        if (m_strings.empty()) return;
        m_out << "\n[strings]\n";
        for (const std::string& text : m_strings) m_out << Quote(text) << "\n";
    }

    void PrintVariables() {
        // Tests for the chunk, not for records, so an empty chunk still yields its section and its
        // counts.
        if (!m_chunks["VARI"].present) return;
        m_out << "\n[variables";
        if (m_new) m_out << " global=" << m_counts[0] << " instance=" << m_counts[1] << " locals=" << m_counts[2];
        m_out << "]\n";
        for (const Record& v : m_variables) {
            m_out << v.name;
            if (m_new) m_out << " type=" << v.type << " id=" << v.id;
            m_out << "\n";
        }
    }

    void PrintFunctions() {
        if (!m_chunks["FUNC"].present) return;
        m_out << "\n[functions]\n";
        for (const std::string& name : m_functions) m_out << name << "\n";
    }

    // bytecode is an absolute file offset. start is the byte position inside the block where the
    // record begins: 0 marks the record that owns the block, and old records leave it at 0.
    struct CodeRecord {
        std::string name;
        uint32_t bytecode = 0;
        uint32_t length = 0;
        uint32_t start = 0;
        int32_t locals = 0, args = 0, flags = 0;
    };

    void PrintCode() {
        const ChunkSpan& code = m_chunks["CODE"];
        if (!code.present || code.size < 4) return;
        uint32_t count = m_in.U32(code.at);
        std::vector<CodeRecord> records;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t at = m_in.U32(code.at + 4 + 4ull * i);
            CodeRecord record;
            record.name = Name(m_in.U32(at));
            record.length = m_in.U32(at + 4ull);
            if (m_new) {
                record.locals = m_in.U16(at + 8ull);
                uint16_t argField = m_in.U16(at + 10ull);
                // The field packs 13 bits of argument count under 3 bits of flags: 0x2002 gives
                // args 2 and flags 1.
                record.args = argField & 0x1FFF;
                record.flags = argField >> 13;
                // The stored offset is signed and counts from its own field, 12 bytes into the
                // record. For a record at 1000 with -200 stored, the bytecode begins at 812.
                record.bytecode = static_cast<uint32_t>(static_cast<int64_t>(at) + 12 + static_cast<int32_t>(m_in.U32(at + 12ull)));
                record.start = m_in.U32(at + 16ull);
            } else {
                // Old code follows directly after the record's name and length words.
                record.bytecode = at + 8;
            }
            // Names are kept for all records, inner entries included, because the script and
            // global lists refer to code by record index.
            m_codeNames.push_back(record.name);
            records.push_back(record);
        }
        std::set<size_t> printed;
        for (size_t i = 0; i < records.size(); ++i) {
            if (printed.count(i) || records[i].start != 0) continue;
            std::map<uint32_t, std::vector<size_t>> entries;
            // Gathers later records that share this block's bytecode but start inside it; they are
            // printed as .entry lines in the owner's unit. The search looks forward from i, so an
            // owner has to come before its entries.
            for (size_t j = i + 1; j < records.size(); ++j) {
                if (records[j].bytecode == records[i].bytecode && records[j].start != 0 && !printed.count(j)) {
                    // Several records may start at the same position, hence a list for each start.
                    entries[records[j].start].push_back(j);
                    printed.insert(j);
                }
            }
            PrintUnit(records, i, entries);
        }
        // What remains with a nonzero start found no owner above. Leaving it out would lose a
        // record and shift the indexes of those after it, so this is an error.
        for (size_t i = 0; i < records.size(); ++i) {
            if (printed.count(i) || records[i].start == 0) continue;
            throw Error("code record " + records[i].name + " starts inside a block that no record owns");
        }
    }

    // Makes three passes over the block: find the instruction starts, find the branch targets
    // among them, then print. A label has to be known before its line is reached, and a backward
    // branch reveals its target only later.
    void PrintUnit(const std::vector<CodeRecord>& records, size_t index, const std::map<uint32_t, std::vector<size_t>>& entries) {
        const CodeRecord& unit = records[index];
        m_out << "\n[code " << unit.name;
        if (unit.args) m_out << " args=" << unit.args;
        if (unit.locals) m_out << " locals=" << unit.locals;
        if (unit.flags) m_out << " flags=" << unit.flags;
        m_out << "]\n";
        uint32_t base = unit.bytecode;
        uint32_t length = unit.length;
        // The length is rounded up to whole words for the bounds test, so 6 bytes need 8 in the
        // file.
        if (!m_in.Holds(base, (length + 3ull) & ~3ull)) throw Error("the bytecode of " + unit.name + " lies outside the file");
        // Instruction starts, for labels.
        std::set<uint32_t> starts;
        for (uint32_t pos = 0; pos < length;) {
            starts.insert(pos);
            pos += vm::InstructionLength(m_in.U32(base + pos));
        }
        std::set<uint32_t> targets;
        for (uint32_t pos : starts) {
            uint32_t word = Remapped(m_in.U32(base + pos));
            if (IsBranch(word)) {
                // Branch offsets count 4-byte words from the branch itself: at position 16 an
                // offset of -3 leads to 4, printed as L4.
                int64_t target = int64_t{pos} + 4ll * vm::BranchOffsetOf(word);
                // The end of the block is a valid target although no instruction starts there; its
                // label is printed after the loop. A target outside the block or in the middle of
                // an instruction gets no label, and Decode writes the bare offset.
                if (target == length || (target >= 0 && starts.count(static_cast<uint32_t>(target)))) {
                    targets.insert(static_cast<uint32_t>(target));
                }
            }
        }
        for (uint32_t pos = 0; pos < length;) {
            auto entry = entries.find(pos);
            if (entry != entries.end()) {
                for (size_t j : entry->second) {
                    const CodeRecord& e = records[j];
                    m_out << ".entry " << e.name;
                    if (e.args) m_out << " args=" << e.args;
                    if (e.locals) m_out << " locals=" << e.locals;
                    if (e.flags) m_out << " flags=" << e.flags;
                    m_out << "\n";
                }
            }
            if (targets.count(pos)) m_out << "L" << pos << ":\n";
            pos = PrintInstruction(base, pos, length, targets);
        }
        if (targets.count(length)) m_out << "L" << length << ":\n";
    }

    // Brings old words to the current opcodes so that one decoder serves both formats. Instruction
    // lengths and raw output still use the word as stored in the file.
    uint32_t Remapped(uint32_t word) const { return m_new ? word : vm::RemapLegacyWord(word); }

    static bool IsBranch(uint32_t word) {
        uint8_t opcode = vm::OpcodeOf(word);
        // A popenv with 0xF0 in bits 16 to 23 is the exit form and has no target.
        return opcode == vm::OP_B || opcode == vm::OP_BT || opcode == vm::OP_BF || opcode == vm::OP_PUSHENV ||
               (opcode == vm::OP_POPENV && ((word >> 16) & 0xFFu) != 0xF0u);
    }

    // Spells a variable as SCOPE.NAME, with [] when the no-index flag is clear and with letters in
    // braces for flags the spelling alone doesn't show. A zero low half with neither scope flag is
    // the stack form, so x with no flags at all becomes stack.x[].
    std::string VariableOperand(uint32_t word, uint32_t ref, const std::string& name) const {
        int32_t scope = vm::Low16Of(word);
        bool inWord = (ref & vm::VARREF_SCOPE_IN_WORD) != 0;
        bool plus = (ref & vm::VARREF_SCOPE_PLUS) != 0;
        std::string text, letters;
        if (!inWord && scope == 0 && !plus) {
            text = "stack";
        } else {
            if (!inWord) letters += "s";
            if (plus && scope >= 0) {
                // With the plus flag, a scope of 0 or more is an instance id counted from
                // FIRST_INSTANCE_ID, so the full id is printed. A negative scope can't be written
                // that way and keeps its flag as the letter p.
                text = std::to_string(scope + vm::FIRST_INSTANCE_ID);
            } else {
                if (plus) letters += "p";
                const char* named = ScopeName(scope);
                text = named ? named : std::to_string(scope);
            }
        }
        text += "." + name;
        if ((ref & vm::VARREF_NO_INDEX) == 0) text += "[]";
        if ((ref & vm::VARREF_ACCESS) != 0) letters += "w";
        if (!letters.empty()) text += "{" + letters + "}";
        return text;
    }

    // The flag bits of a reference word before its fix-up (in old bytecode
    // bits 27 and 28 still belong to the chain's distance).
    uint32_t Flags(uint32_t ref) const { return m_new ? ref : ref & ~(vm::VARREF_ACCESS | vm::VARREF_KEPT); }

    // A word that no chain reaches has no name and is printed as a signed number.
    std::string Function(uint32_t at, uint32_t value) const {
        auto site = m_functionSites.find(at);
        return site != m_functionSites.end() ? site->second : std::to_string(static_cast<int32_t>(value));
    }

    // The text of one instruction, or empty when only raw words express it.
    std::string Decode(uint32_t base, uint32_t pos, uint32_t word, const std::set<uint32_t>& targets) {
        uint8_t opcode = vm::OpcodeOf(word);
        uint8_t t1 = vm::Type1Of(word), t2 = vm::Type2Of(word);
        uint32_t low = word & 0xFFFFu;
        uint32_t extraAt = base + pos + 4;
        // Operand word i after the instruction word. variableSite looks the same position up among
        // the chain sites, by absolute file offset.
        auto extra = [&](int i) { return m_in.U32(extraAt + 4ull * i); };
        auto variableSite = [&](int i) { return m_variableSites.find(static_cast<uint32_t>(extraAt + 4ull * i)); };
        if (IsBranch(word)) {
            // The text form spells this bit for pushenv alone; on other branches it would be lost,
            // so they go out as raw words.
            if (opcode != vm::OP_PUSHENV && (word & vm::WORD_DIRECT_ENV) != 0) return std::string();
            const OpcodeInfo* info = FindOpcode(opcode);
            int64_t target = int64_t{pos} + 4ll * vm::BranchOffsetOf(word);
            std::string text = std::string(info->mnemonic) + " ";
            // Without a label the offset is written in words behind a star, such as *-3.
            if (target >= 0 && targets.count(static_cast<uint32_t>(target))) text += "L" + std::to_string(target);
            else text += "*" + std::to_string(vm::BranchOffsetOf(word));
            if ((word & vm::WORD_DIRECT_ENV) != 0) text += " direct";
            return text;
        }
        // The exit form has a spelling for exactly this word. With any other bit set it falls back
        // to raw words.
        if (opcode == vm::OP_POPENV) return word == 0xBBF00000u ? "popenv exit" : std::string();
        if (opcode == vm::OP_BREAK) {
            const char* named = BreakName(static_cast<uint16_t>(low));
            if (named == nullptr) return std::string();
            if (low == vm::BREAK_PUSHREF && t1 == vm::TYPE_INT32 && (word & 0x00F00000u) == 0) {
                // An operand on a function chain holds a link, not an asset, so the chain is asked
                // first. Otherwise the top byte and the low 24 bits are printed apart: 0x02000005
                // gives "pushref 2 5".
                auto site = m_functionSites.find(extraAt);
                if (site != m_functionSites.end()) return "pushref fn:" + site->second;
                uint32_t asset = extra(0);
                return "pushref " + std::to_string(asset >> 24) + " " + std::to_string(asset & 0xFFFFFFu);
            }
            if (t1 == vm::TYPE_INT16 && (word & 0x00F00000u) == 0) return named;
            return std::string();
        }
        if (opcode == 0x9F && !m_new) return (word & 0xFF00FFFFu) == 0x9F000000u ? "popz." + TypeName(t1) : std::string();
        std::string spelling = SpellInstruction(opcode, t1, t2);
        if (spelling.empty()) return std::string();
        const OpcodeInfo* info = FindOpcode(opcode);
        // A mnemonic with one type has no place for the second, so a nonzero second type must go
        // out raw.
        if (info->arity == TypeArity::One && t2 != 0) return std::string();
        std::string lowText = low ? " " + std::to_string(static_cast<int16_t>(low)) : std::string();
        switch (opcode) {
        case vm::OP_PUSH:
            switch (t1) {
            case vm::TYPE_DOUBLE:
            case vm::TYPE_FLOAT: {
                // A push that carries its value in the following words has no spelling for its low
                // half; a nonzero one, here and in the cases below, forces raw words.
                if (low) return std::string();
                double d;
                if (t1 == vm::TYPE_DOUBLE) {
                    uint64_t bits = uint64_t{extra(0)} | uint64_t{extra(1)} << 32;
                    std::memcpy(&d, &bits, sizeof d);
                } else {
                    uint32_t bits = extra(0);
                    float f;
                    std::memcpy(&f, &bits, sizeof f);
                    d = f;
                    // Widening a float to double is exact, so a number passes this test. A NaN
                    // never equals itself and is exempt; Real then decides whether it can be
                    // spelled.
                    if (!std::isnan(f) && static_cast<float>(d) != f) return std::string();
                }
                std::string text = Real(d);
                return text.empty() ? text : spelling + " " + text;
            }
            case vm::TYPE_INT32:
                if (low) return std::string();
                // On a function chain the operand word is the distance to the next site, which
                // would be meaningless as a number, so the name is printed.
                if (m_functionSites.count(extraAt)) return spelling + " fn:" + Function(extraAt, 0);
                return spelling + " " + std::to_string(static_cast<int32_t>(extra(0)));
            case vm::TYPE_INT64:
                if (low) return std::string();
                return spelling + " " + std::to_string(static_cast<int64_t>(uint64_t{extra(0)} | uint64_t{extra(1)} << 32));
            case vm::TYPE_BOOL:
            case vm::TYPE_DEBUGSTRING:
                if (low) return std::string();
                return spelling + " " + std::to_string(t1 == vm::TYPE_BOOL ? static_cast<int64_t>(static_cast<int32_t>(extra(0))) : int64_t{extra(0)});
            case vm::TYPE_STRING: {
                // The operand is an index into the string list. One past its end has no text to
                // quote and stays raw.
                if (low || extra(0) >= m_strings.size()) return std::string();
                return spelling + " " + Quote(m_strings[extra(0)]);
            }
            case vm::TYPE_VARIABLE: {
                auto site = variableSite(0);
                // The variable's name is known from the chains alone; a push that none of them
                // reaches can't be named.
                if (site == m_variableSites.end()) return std::string();
                return spelling + " " + VariableOperand(word, Flags(extra(0)), site->second);
            }
            case vm::TYPE_INT16: return spelling + " " + std::to_string(static_cast<int16_t>(low));
            default: return spelling + lowText;
            }
        case vm::OP_PUSHLOC:
        case vm::OP_PUSHGLB:
        case vm::OP_PUSHBLTN:
        case vm::OP_POP: {
            // This form of pop names no variable: the low half is two signed bytes, low byte
            // first, so 0xFF05 prints as "5 -1".
            if (opcode == vm::OP_POP && t1 == vm::TYPE_INT16) {
                return spelling + " " + std::to_string(static_cast<int8_t>(low & 0xFFu)) + " " +
                       std::to_string(static_cast<int8_t>(low >> 8));
            }
            bool variableForm = opcode == vm::OP_POP ? (t1 == vm::TYPE_VARIABLE || t1 == vm::TYPE_INT32) : t1 == vm::TYPE_VARIABLE;
            auto site = variableSite(0);
            if (!variableForm || site == m_variableSites.end()) return std::string();
            return spelling + " " + VariableOperand(word, Flags(extra(0)), site->second);
        }
        case vm::OP_SET: {
            // The comparison sits in bits 8 to 11 of the word. It is named when the rest of the
            // low half is zero, as in 0x0300 for comparison 3; otherwise the low half is printed
            // as a number.
            const char* compare = CompareName(static_cast<uint8_t>(low >> 8));
            if ((low & 0xF0FFu) == 0 && compare != nullptr) return spelling + " " + compare;
            return spelling + (low ? " " + std::to_string(low) : std::string());
        }
        case vm::OP_CALL: return spelling + " " + Function(extraAt, extra(0)) + " " + std::to_string(low);
        case vm::OP_CALLV: return spelling + " " + std::to_string(low);
        case vm::OP_PUSHI: return spelling + " " + std::to_string(static_cast<int16_t>(low));
        default: return spelling + (low ? " " + std::to_string(low) : std::string());
        }
    }

    // Prints one instruction and returns the position after it. Decode reports "no exact text"
    // with an empty string, and then the words are written one by one.
    uint32_t PrintInstruction(uint32_t base, uint32_t pos, uint32_t length, const std::set<uint32_t>& targets) {
        uint32_t original = m_in.U32(base + pos);
        uint32_t size = vm::InstructionLength(original);
        // Guards against an instruction whose operands run past the block: at position 4 with size
        // 12 in a block of 12 bytes, 16 > 12, so it isn't decoded. The loop below stops at length
        // for the same reason.
        std::string text = pos + size <= ((length + 3) & ~3u) ? Decode(base, pos, Remapped(original), targets) : std::string();
        if (!text.empty()) {
            m_out << "    " << text << "\n";
            return pos + size;
        }
        // Raw words, with the references their chains reach.
        m_out << "    .word " << Hex(original) << "\n";
        for (uint32_t at = pos + 4; at < pos + size && at < length; at += 4) {
            uint32_t word = m_in.U32(base + at);
            auto variable = m_variableSites.find(base + at);
            auto function = m_functionSites.find(base + at);
            if (variable != m_variableSites.end()) {
                // Keeps the top four bits, which the name doesn't tell, and leaves out the chain
                // distance, which depends on where the sites lie.
                m_out << "    .varref " << variable->second << " " << Hex(word & 0xF0000000u) << "\n";
            } else if (function != m_functionSites.end()) {
                m_out << "    .funcref " << function->second << "\n";
            } else {
                m_out << "    .word " << Hex(word) << "\n";
            }
        }
        return pos + size;
    }

    // Falls back to the bare index when it is out of range or the record has no name. The
    // [scripts] and [globals] sections accept a number in place of a name, so -1 survives as "-1".
    std::string CodeName(int32_t index) const {
        if (index >= 0 && static_cast<size_t>(index) < m_codeNames.size() && !m_codeNames[index].empty()) {
            return m_codeNames[index];
        }
        return std::to_string(index);
    }

    void PrintScripts() {
        const ChunkSpan& scpt = m_chunks["SCPT"];
        if (!scpt.present || scpt.size < 4) return;
        m_out << "\n[scripts]\n";
        uint32_t count = m_in.U32(scpt.at);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t at = m_in.U32(scpt.at + 4 + 4ull * i);
            // An offset of 0 is an empty slot. It is printed as none so that later scripts keep
            // their index.
            if (at == 0) {
                m_out << "none\n";
                continue;
            }
            m_out << Name(m_in.U32(at)) << " = " << CodeName(static_cast<int32_t>(m_in.U32(at + 4ull))) << "\n";
        }
    }

    void PrintGlobals() {
        const ChunkSpan& glob = m_chunks["GLOB"];
        if (!glob.present || glob.size < 4) return;
        m_out << "\n[globals]\n";
        uint32_t count = m_in.U32(glob.at);
        for (uint32_t i = 0; i < count; ++i) m_out << CodeName(static_cast<int32_t>(m_in.U32(glob.at + 4 + 4ull * i))) << "\n";
    }

    // type and id are 0 for old-format records, which have no such fields, and are not printed for
    // them.
    struct Record {
        std::string name;
        int32_t type;
        int32_t id;
    };

    Reader m_in;
    // Lookups with [] add an absent span for an unknown tag, so the methods that use them can't be
    // const.
    std::map<std::string, ChunkSpan> m_chunks;
    uint8_t m_version = 17;
    bool m_new = true;
    std::vector<std::string> m_strings;
    std::map<uint32_t, uint32_t> m_stringAt;
    std::vector<Record> m_variables;
    std::vector<std::string> m_functions;
    std::map<uint32_t, std::string> m_variableSites;   // file offset of a reference word -> name
    std::map<uint32_t, std::string> m_functionSites;   // file offset of a function word -> name
    // The head of the new variable chunk in file order: global, instance, locals.
    uint32_t m_counts[3] = {0, 0, 0};
    std::vector<std::string> m_codeNames;
    std::ostringstream m_out;
};

} // namespace

// A fresh object for each call, so nothing carries over between files. The bytes are read in place
// and need to live just for the call.
std::string Disassemble(const std::vector<uint8_t>& file) { return Disassembly(file).Run(); }

} // namespace gamebuild::asm_
