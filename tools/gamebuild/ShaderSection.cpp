// [shader NAME]: the game's shaders (SHDR), each a GLSL vertex and fragment
// text with the vertex attribute names it declares.
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/SectionRegistry.h"

#include <optional>

namespace gamebuild {

namespace {

// One shader as its section's lines fill it in; WriteShaders turns it into a record once the
// sections are read.
struct ShaderDefinition {
    std::string name;
    uint32_t type = 1;
    std::string vertex, fragment;
    std::vector<std::string> attributes;
    std::optional<int32_t> version;  // none: no extended part
    std::vector<std::string> extras;
};

// A shader's position here is its index in the SHDR table, so a slot marked none still takes up a
// number and the later shaders keep theirs.
struct ShaderModel {
    std::vector<std::optional<ShaderDefinition>> shaders;  // none: an empty slot
};

// Works in two passes: the table of offsets goes out first with a label per shader, then each
// record binds its label, because a record's position is not known while the table is written.
void WriteShaders(Game& g) {
    ShaderModel& m = g.State<ShaderModel>();
    Chunk& chunk = g.ChunkFor("SHDR");
    chunk.U32(static_cast<uint32_t>(m.shaders.size()));
    std::vector<LabelId> records;
    for (const std::optional<ShaderDefinition>& shader : m.shaders) {
        records.push_back(shader ? g.NewLabel() : kNoLabel);
        chunk.OffsetOf(records.back());
    }
    for (size_t i = 0; i < m.shaders.size(); ++i) {
        if (!m.shaders[i]) continue;
        const ShaderDefinition& s = *m.shaders[i];
        chunk.Bind(records[i]);
        chunk.StringRef(s.name);
        // The top bit tells a reader whether the extended part follows, and the low 31 bits hold
        // the type. Type 1 gives 0x00000001 without a version and 0x80000001 with one.
        chunk.U32((s.type & 0x7FFFFFFFu) | (s.version ? 0x80000000u : 0));
        chunk.OffsetOf(kNoLabel);
        chunk.OffsetOf(kNoLabel);
        chunk.StringRef(s.vertex);
        chunk.StringRef(s.fragment);
        for (int t = 0; t < 4; ++t) chunk.OffsetOf(kNoLabel);
        chunk.I32(static_cast<int32_t>(s.attributes.size()));
        for (const std::string& attribute : s.attributes) chunk.StringRef(attribute);
        if (!s.version) continue;
        chunk.I32(*s.version);
        // A version of 0 or below is still written, but the record ends there, without the four
        // source slots.
        if (*s.version <= 0) continue;
        std::vector<LabelId> extras;
        // The slot table has a fixed size of four offset and length pairs, whatever was given. One
        // extra of 10 bytes gives a labelled offset with 10, then three pairs of no label and 0.
        for (size_t k = 0; k < 4; ++k) {
            extras.push_back(k < s.extras.size() ? g.NewLabel() : kNoLabel);
            chunk.OffsetOf(extras.back());
            chunk.I32(k < s.extras.size() ? static_cast<int32_t>(s.extras[k].size()) : 0);
        }
        for (size_t k = 0; k < s.extras.size(); ++k) {
            chunk.Bind(extras[k]);
            chunk.Bytes(s.extras[k].data(), s.extras[k].size());
        }
        // The extra sources can have any length, so the position is aligned again before the next
        // record is bound.
        chunk.Align(4);
    }
}

// One value that is a quoted text.
std::string TextValue(const Line& line) {
    const Token value = SingleValue(line);
    if (value.kind != Token::Kind::Text) line.Fail("expected a quoted text");
    return value.text;
}

// Source lines append in the order they stand, so inline text and files can be mixed. Two vertex
// lines "a" and "b" give "a\nb\n", while a file's text is added as it is, with no newline of its
// own.
void ReadShaderLine(const Line& line, const Section& section, ShaderDefinition& s) {
    const std::string key = line.Key();
    if (key == "vertex" || key == "fragment") {
        (key == "vertex" ? s.vertex : s.fragment) += TextValue(line) + "\n";
    } else if (key == "vertex_file" || key == "fragment_file") {
        (key == "vertex_file" ? s.vertex : s.fragment) += ReadTextFile(JoinPath(section.directory, TextValue(line)));
    } else if (key == "attributes") {
        for (const Token& value : line.Values()) {
            if (value.kind != Token::Kind::Text) line.Fail("expected quoted attribute names");
            s.attributes.push_back(value.text);
        }
    } else if (key == "type") {
        // The upper limit leaves bit 31 free for the version flag that WriteShaders puts there.
        s.type = static_cast<uint32_t>(ToInt(SingleValue(line), line, 0, 0x7FFFFFFF));
    } else if (key == "version") {
        s.version = static_cast<int32_t>(ToInt(SingleValue(line), line, INT32_MIN, INT32_MAX));
    } else if (key == "extra") {
        // Matches the four slots of the extended part; a fifth source would have no place in the
        // record.
        if (s.extras.size() == 4) line.Fail("a shader has at most four extra sources");
        s.extras.push_back(TextValue(line));
    } else {
        line.Fail("unknown shader line \"" + key +
                  "\" (vertex fragment vertex_file fragment_file attributes type version extra)");
    }
}

void ShaderSectionHandler(const Section& section, Game& game) {
    ShaderModel& model = game.State<ShaderModel>();
    game.AtFinish("shaders", 1, WriteShaders);
    if (section.args.size() == 1 && section.args[0].IsWord("none")) {
        if (!section.lines.empty()) section.Fail("an empty shader slot has no lines");
        model.shaders.emplace_back();
        return;
    }
    if (section.args.size() != 1 || section.args[0].kind != Token::Kind::Word) section.Fail("expected [shader NAME]");
    ShaderDefinition shader;
    shader.name = section.args[0].text;
    for (const Line& line : section.lines) ReadShaderLine(line, section, shader);
    // Checked after the last line because version and extra may come in either order. WriteShaders
    // stops before the extras when the version is missing or not positive, so they would be
    // dropped without a word.
    if (!shader.extras.empty() && (!shader.version || *shader.version <= 0))
        section.Fail("extra sources need version = N with N above 0");
    model.shaders.push_back(std::move(shader));
}

SectionRegistration s_shader("shader", ShaderSectionHandler);

}  // namespace

}  // namespace gamebuild
