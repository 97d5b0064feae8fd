#pragma once
// The code of a game being assembled: code units with their instructions,
// the variable and function names they refer to, scripts and the
// global-script list. Sections fill it; the finish step lays it out as the
// CODE, VARI, FUNC, SCPT and GLOB chunks.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/gamebuild/Source.h"

namespace gamebuild {
class Game;
class StringTable;
}

namespace gamebuild::asm_ {

// What the extra word of an instruction refers to.
enum class RefKind { None, Variable, Function };

struct Instruction {
    uint32_t word = 0;              // the new-format word (branch offset filled at layout)
    std::vector<uint32_t> extra;    // extra data words
    RefKind ref = RefKind::None;    // extra[0] is a reference site
    std::string name;               // variable or function name of the reference
    uint32_t refFlags = 0;          // bits 28-31 of a variable reference word
    std::string label;              // branch target
    int32_t rawOffset = 0;          // branch offset in words when no label is given
    bool raw = false;               // a data word written as it stands (.word)
    Line line;
};

// A code unit that starts inside another unit's block.
struct Entry {
    std::string name;
    int32_t args = 0;
    int32_t locals = 0;
    int32_t flags = 0;
    size_t instruction = 0;  // the instruction it starts at
};

struct CodeUnit {
    std::string name;
    int32_t args = 0;
    int32_t locals = 0;
    int32_t flags = 0;
    std::vector<Instruction> code;
    std::map<std::string, size_t> labels;  // label -> instruction index (code.size() for the end)
    std::vector<Entry> entries;
    Line line;
};

struct ScriptEntry {
    std::optional<std::string> name;  // none: an empty slot
    std::string code;                 // code unit name, or empty with `index` set
    int32_t index = -1;
    Line line;
};

struct VariableRecord {
    std::string name;
    int32_t type = 0;
    int32_t id = 0;
};

struct CodeModel {
    std::vector<CodeUnit> units;
    std::vector<ScriptEntry> scripts;
    std::vector<ScriptEntry> globals;
    // Declared record orders (names that code refers to later are appended).
    std::vector<VariableRecord> variables;
    std::vector<std::string> functions;
    std::optional<uint32_t> globalCount, instanceCount, localCount;
    int initCount = 0;
};

// Parses one instruction line of a code unit into the unit (labels, entries,
// instructions); string constants go to the string table. Reports mistakes
// through line.Fail.
void ParseCodeLine(const Line& line, CodeUnit& unit, StringTable& strings);
// Reads the attributes of a [code] header (args=, locals=, flags=).
void ParseUnitAttributes(const Section& section, size_t first, CodeUnit& unit);
// Adds a code unit named `name` made of the section's lines, with the
// attributes of `header` from `first` on, and returns its index. A name used
// twice fails the section ("<kind>code unit 'NAME' is defined twice").
int32_t AddCodeUnit(Game& game, const Section& section, const Section& header, size_t first, const std::string& name,
                    const std::string& kind);
// The code of a handler section (an object's event, a timeline's moment),
// whose header ends in `attribute = value` pairs from `first` on: `code =
// none` makes a handler without code, which has no lines; otherwise the lines
// make a code unit named `name`, the other pairs being its attributes.
// Returns the unit's index, or -1 without code; `kind` names the handler in
// messages ("event", "moment").
int32_t AddHandlerCode(Game& game, const Section& section, size_t first, const std::string& name,
                       const std::string& kind);

} // namespace gamebuild::asm_
