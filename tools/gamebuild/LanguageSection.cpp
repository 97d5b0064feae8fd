/*
 * Reads a [language] section into LanguageSettings and writes it as a table of texts. Entries are
 * collected first, then each language line supplies its texts in the same order, matched by
 * position alone. The handler queues WriteLanguages as a finish step, so the chunk is written only
 * after the lines have been gathered.
 */
#include "tools/gamebuild/LanguageSection.h"

#include "tools/gamebuild/SectionRegistry.h"

namespace gamebuild {

namespace {

// Keeps null apart from an empty quoted text. No return follows Fail, so this relies on Fail not
// coming back.
LanguageSettings::Text TextOrNull(const Token& token, const Line& line) {
    if (token.kind == Token::Kind::Text) return token.text;
    if (token.IsWord("null")) return std::nullopt;
    line.Fail("expected a quoted text or null");
}

// language "English" "GB" = "text of entry 0" "text of entry 1" ...
void ReadLanguage(const Line& line, LanguageSettings& settings) {
    std::vector<Token> values = line.Values();
    // The first three tokens are name, region and the equals sign, so texts start at index 3. The
    // size test must come first, as it guards values[2].
    if (values.size() < 3 || !values[2].IsWord("=")) {
        line.Fail("expected language \"name\" \"region\" = texts...");
    }
    LanguageSettings::Language language{TextOrNull(values[0], line), TextOrNull(values[1], line), {}};
    for (size_t i = 3; i < values.size(); ++i) language.texts.push_back(TextOrNull(values[i], line));
    // The file stores no text count per language, only the shared entry count. One text too many
    // or too few would shift every language written after it.
    if (language.texts.size() != settings.entries.size()) {
        line.Fail("has " + std::to_string(language.texts.size()) + " texts for " +
                  std::to_string(settings.entries.size()) + " entries");
    }
    settings.languages.push_back(std::move(language));
}

void LanguageSectionHandler(const Section& section, Game& game) {
    if (!section.args.empty()) section.Fail("takes no arguments");
    LanguageSettings& settings = game.State<LanguageSettings>();
    for (const Line& line : section.lines) {
        std::string key = line.Key();
        if (key == "entries") {
            // ReadLanguage checks against the entries known at that moment, so entries added later
            // would undo its check. Several entries lines before the first language simply add up.
            if (!settings.languages.empty()) line.Fail("entries must come before the languages");
            for (const Token& token : line.Values()) settings.entries.push_back(TextOrNull(token, line));
        } else if (key == "language") {
            ReadLanguage(line, settings);
        } else if (key == "field_00") {
            settings.field00 = static_cast<uint32_t>(ToInt(SingleValue(line), line, 0, UINT32_MAX));
        } else {
            line.Fail("expected entries, language or field_00");
        }
    }
    game.AtFinish("language", 10, [](Game& g) { WriteLanguages(g, g.State<LanguageSettings>()); });
}

SectionRegistration s_language("language", LanguageSectionHandler);

void WriteText(Chunk& chunk, const LanguageSettings::Text& text) {
    if (text) chunk.StringRef(*text);
    else chunk.U32(0);
}

} // namespace

// With two entries and one language this writes three words, two entry references, then name,
// region and two texts: nine words, or 36 bytes.
void WriteLanguages(Game& game, const LanguageSettings& settings) {
    Chunk& c = game.ChunkFor("LANG");
    c.U32(settings.field00);
    c.I32(static_cast<int32_t>(settings.languages.size()));
    c.I32(static_cast<int32_t>(settings.entries.size()));
    for (const auto& entry : settings.entries) WriteText(c, entry);
    for (const auto& language : settings.languages) {
        WriteText(c, language.name);
        WriteText(c, language.region);
        for (const auto& text : language.texts) WriteText(c, text);
    }
}

} // namespace gamebuild
