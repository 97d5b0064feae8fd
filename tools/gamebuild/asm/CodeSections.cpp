// The sections of the code text form:
//   [code NAME args=N locals=N flags=N]   a code unit; its lines are instructions
//   [script NAME args=N ...]               a code unit "qxn_Script_NAME" and a script NAME
//   [init]                                 a code unit run once when the game is prepared
//   [scripts]                              script slots: NAME = CODE, NAME = INDEX or none
//   [globals]                              global-script list entries: CODE or INDEX
//   [variables global=N instance=N locals=N]  the variable chunk's counts and record order
//   [functions]                            the function chunk's record order
#include <cstdlib>

#include "tools/gamebuild/SectionRegistry.h"
#include "tools/gamebuild/asm/CodeChecks.h"
#include "tools/gamebuild/asm/CodeLayout.h"
#include "tools/gamebuild/asm/CodeModel.h"

namespace gamebuild::asm_ {

namespace {

// Section handlers and AddCodeUnit fetch the shared model through here, so a source with just one
// kind of code section still gets the layout step (50) and the checks (51) queued.
CodeModel& Model(Game& game) {
    CodeModel& model = game.State<CodeModel>();
    // After the layout, whose mistakes (labels, references) come first.
    game.AtFinish("code checks", 51, [](Game& g) { CheckCode(g, g.State<CodeModel>()); });
    game.AtFinish("code", 50, [](Game& g) { WriteCodeChunks(g, g.State<CodeModel>()); });
    return model;
}

// The return indexes args without another test, so this relies on Fail not returning. Quoted text
// does not count as a word.
std::string WordArgument(const Section& section, size_t index, const char* what) {
    if (section.args.size() <= index || section.args[index].kind != Token::Kind::Word) {
        section.Fail(std::string("needs ") + what);
    }
    return section.args[index].text;
}

// Base 0 takes decimal, 0x hex and leading-zero octal: "0x10" is 16 and "010" is 8. The whole text
// has to be consumed, so "12abc" is a name. Empty text is refused first, because strtol would stop
// at its terminator and make it look like a number.
bool IsNumber(const Token& token) {
    if (token.kind != Token::Kind::Word || token.text.empty()) return false;
    char* end = nullptr;
    std::strtol(token.text.c_str(), &end, 0);
    return *end == '\0';
}

// A word that reads as a number is taken as an index, so a unit named "12" can't be reached by
// name from here. A name is stored without looking it up, which lets a section refer to a unit
// defined further down.
ScriptEntry CodeReference(const Line& line, const Token& token) {
    ScriptEntry entry;
    entry.line = line;
    if (IsNumber(token)) entry.index = static_cast<int32_t>(ToInt(token, line, INT32_MIN, INT32_MAX));
    else if (token.kind == Token::Kind::Word) entry.code = token.text;
    else line.Fail("expected a code unit name or index");
    return entry;
}

// The section serves as both body and header. Attributes start at argument 1, after the name.
void CodeHandler(const Section& section, Game& game) {
    AddCodeUnit(game, section, section, 1, WordArgument(section, 0, "a code unit name"), "");
}

// For [script foo] this adds the unit qxn_Script_foo and a script slot named foo that points to it
// by unit name. The slot goes to the end of the same list that [scripts] fills, so the order of
// sections in the source decides slot numbers.
void ScriptHandler(const Section& section, Game& game) {
    CodeModel& model = Model(game);
    std::string name = WordArgument(section, 0, "a script name");
    // The reference is taken from the index after the unit has been appended, and nothing is
    // appended while it is in use.
    CodeUnit& unit = model.units[AddCodeUnit(game, section, section, 1, "qxn_Script_" + name, "")];
    ScriptEntry entry;
    entry.name = name;
    entry.code = unit.name;
    entry.line = unit.line;
    model.scripts.push_back(entry);
}

// Units are numbered in source order: the first [init] becomes qxn_GlobalScript_0, the second
// qxn_GlobalScript_1. Attributes start at argument 0, as this section has no name.
void InitHandler(const Section& section, Game& game) {
    CodeModel& model = Model(game);
    CodeUnit& unit = model.units[AddCodeUnit(game, section, section, 0, "qxn_GlobalScript_" + std::to_string(model.initCount++), "")];
    ScriptEntry entry;
    entry.code = unit.name;
    entry.line = unit.line;
    model.globals.push_back(entry);
}

void ScriptsHandler(const Section& section, Game& game) {
    CodeModel& model = Model(game);
    for (const Line& line : section.lines) {
        std::vector<Token> tokens = line.Tokens();
        // An empty slot still takes a place in the list, so the scripts after it keep their index.
        // With three tokens, "none = CODE" is an ordinary script called none.
        if (tokens.size() == 1 && tokens[0].IsWord("none")) {
            ScriptEntry empty;
            empty.line = line;
            model.scripts.push_back(empty);
            continue;
        }
        if (tokens.size() != 3 || !tokens[1].IsWord("=") || tokens[0].kind != Token::Kind::Word) {
            line.Fail("expected NAME = CODE, NAME = INDEX or none");
        }
        ScriptEntry entry = CodeReference(line, tokens[2]);
        entry.name = tokens[0].text;
        model.scripts.push_back(entry);
    }
}

// A line may hold several entries. They join the list that [init] also appends to, in source
// order. The word none has no special meaning here and would be taken as a unit name.
void GlobalsHandler(const Section& section, Game& game) {
    CodeModel& model = Model(game);
    for (const Line& line : section.lines) {
        for (const Token& token : line.Tokens()) model.globals.push_back(CodeReference(line, token));
    }
}

uint32_t CountArgument(const Section& section, const Token& value) {
    char* end = nullptr;
    unsigned long count = std::strtoul(value.text.c_str(), &end, 0);
    if (value.kind != Token::Kind::Word || *end != '\0' || count > UINT32_MAX) section.Fail("expected a count");
    return static_cast<uint32_t>(count);
}

void VariablesHandler(const Section& section, Game& game) {
    CodeModel& model = Model(game);
    const std::vector<Token>& args = section.args;
    // Each setting arrives as three tokens: key, "=", value. The i + 2 test catches a cut-off
    // setting: with four tokens the second round has i = 3, and 5 >= 4 fails.
    for (size_t i = 0; i < args.size(); i += 3) {
        if (i + 2 >= args.size() || !args[i + 1].IsWord("=")) section.Fail("expected global=N instance=N locals=N");
        uint32_t count = CountArgument(section, args[i + 2]);
        // Counts are assigned, not added up, so a repeated key or a second [variables] section
        // replaces the earlier value, and a count that isn't named stays as it was.
        if (args[i].IsWord("global")) model.globalCount = count;
        else if (args[i].IsWord("instance")) model.instanceCount = count;
        else if (args[i].IsWord("locals")) model.localCount = count;
        else section.Fail("unknown count '" + args[i].text + "'");
    }
    for (const Line& line : section.lines) {
        std::vector<Token> tokens = line.Tokens();
        if (tokens.empty() || tokens[0].kind != Token::Kind::Word) line.Fail("expected a variable name");
        VariableRecord record;
        record.name = tokens[0].text;
        // Without id=N a record gets its position in the whole list, which runs on across several
        // [variables] sections: the third record gets id 2.
        record.id = static_cast<int32_t>(model.variables.size());
        for (size_t i = 1; i < tokens.size(); i += 3) {
            if (i + 2 >= tokens.size() || !tokens[i + 1].IsWord("=")) line.Fail("expected type=N or id=N");
            int32_t value = static_cast<int32_t>(ToInt(tokens[i + 2], line, INT32_MIN, INT32_MAX));
            if (tokens[i].IsWord("type")) record.type = value;
            else if (tokens[i].IsWord("id")) record.id = value;
            else line.Fail("unknown attribute '" + tokens[i].text + "'");
        }
        model.variables.push_back(record);
    }
}

// Names are appended in source order, any number to a line, and a repeated name is kept as another
// record.
void FunctionsHandler(const Section& section, Game& game) {
    CodeModel& model = Model(game);
    for (const Line& line : section.lines) {
        for (const Token& token : line.Tokens()) {
            if (token.kind != Token::Kind::Word) line.Fail("expected function names");
            model.functions.push_back(token.text);
        }
    }
}

// Constructing these objects during static initialization ties each bracketed word to its handler.
SectionRegistration s_code("code", CodeHandler);
SectionRegistration s_script("script", ScriptHandler);
SectionRegistration s_init("init", InitHandler);
SectionRegistration s_scripts("scripts", ScriptsHandler);
SectionRegistration s_globals("globals", GlobalsHandler);
SectionRegistration s_variables("variables", VariablesHandler);
SectionRegistration s_functions("functions", FunctionsHandler);

} // namespace

// Appends a unit and returns its index in model.units. The lines and the position for messages
// come from section, the attributes from header.args starting at first; the two differ when
// AddHandlerCode has filtered the arguments. kind is put straight in front of the message text, so
// a caller passes it with its trailing space or empty.
int32_t AddCodeUnit(Game& game, const Section& section, const Section& header, size_t first, const std::string& name,
                    const std::string& kind) {
    CodeModel& model = Model(game);
    for (const CodeUnit& unit : model.units) {
        if (unit.name == name) section.Fail(kind + "code unit '" + name + "' is defined twice");
    }
    model.units.emplace_back();
    CodeUnit& unit = model.units.back();
    unit.name = name;
    // The unit carries the position of its heading with no text, so messages about the unit as a
    // whole can point there.
    unit.line = Line{section.file, section.number, ""};
    ParseUnitAttributes(header, first, unit);
    for (const Line& line : section.lines) ParseCodeLine(line, unit, game.Strings());
    return static_cast<int32_t>(model.units.size() - 1);
}

// Adds the code of a section whose attributes may include "code = none". Returns the unit's index,
// or -1 when the section has no code, so callers must test the result before using it as an index.
int32_t AddHandlerCode(Game& game, const Section& section, size_t first, const std::string& name,
                       const std::string& kind) {
    const std::vector<Token>& args = section.args;
    // The copy gets just the attribute triples meant for the unit, which is why AddCodeUnit is
    // later called with first = 0.
    Section header = section;
    header.args.clear();
    bool withCode = true;
    for (size_t i = first; i < args.size(); i += 3) {
        if (i + 2 >= args.size() || !args[i + 1].IsWord("=")) section.Fail("expected attribute = value");
        if (args[i].IsWord("code")) {
            if (!args[i + 2].IsWord("none")) section.Fail("code = none is the only code setting");
            withCode = false;
            continue;
        }
        header.args.insert(header.args.end(), args.begin() + i, args.begin() + i + 3);
    }
    if (withCode) return AddCodeUnit(game, section, header, 0, name, kind + " ");
    // Lines under "code = none" would otherwise be dropped silently. The article follows the first
    // letter of kind, as in "an event without code has no lines".
    if (!section.lines.empty()) {
        const bool vowel = !kind.empty() && std::string("aeiou").find(kind[0]) != std::string::npos;
        section.Fail(std::string(vowel ? "an " : "a ") + kind + " without code has no lines");
    }
    return -1;
}

} // namespace gamebuild::asm_
