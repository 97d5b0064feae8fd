// [effect NAME]: the layer effect definitions (FEDS), each a name and the
// JSON text that describes the effect's type and parameters.
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/SectionRegistry.h"

namespace gamebuild {

namespace {

struct EffectDefinitionText {
    std::string name;
    std::string json;
};

struct EffectModel {
    std::vector<EffectDefinitionText> effects;
};

void WriteEffects(Game& g) {
    EffectModel& m = g.State<EffectModel>();
    Chunk& chunk = g.ChunkFor("FEDS");
    chunk.U32(1);  // the format's version word, which the runner does not read
    chunk.I32(static_cast<int32_t>(m.effects.size()));
    std::vector<LabelId> entries;
    for (size_t i = 0; i < m.effects.size(); ++i) {
        entries.push_back(g.NewLabel());
        chunk.OffsetOf(entries.back());
    }
    for (size_t i = 0; i < m.effects.size(); ++i) {
        chunk.Bind(entries[i]);
        chunk.StringRef(m.effects[i].name);
        chunk.StringRef(m.effects[i].json);
    }
}

std::string EffectText(const Line& line) {
    const Token value = SingleValue(line);
    if (value.kind != Token::Kind::Text) line.Fail("expected a quoted text");
    return value.text;
}

void EffectSectionHandler(const Section& section, Game& game) {
    EffectModel& model = game.State<EffectModel>();
    game.AtFinish("effects", 1, WriteEffects);
    if (section.args.size() != 1 || section.args[0].kind != Token::Kind::Word) section.Fail("expected [effect NAME]");
    EffectDefinitionText effect{section.args[0].text, {}};
    for (const Line& line : section.lines) {
        const std::string key = line.Key();
        if (key == "json") effect.json += EffectText(line);
        else if (key == "json_file") effect.json += ReadTextFile(JoinPath(section.directory, EffectText(line)));
        else line.Fail("unknown effect line \"" + key + "\" (json json_file)");
    }
    model.effects.push_back(std::move(effect));
}

SectionRegistration s_effect("effect", EffectSectionHandler);

}  // namespace

}  // namespace gamebuild
