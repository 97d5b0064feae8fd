#pragma once
// The language chunk (LANG) and the [language] section: entry names and, for
// each language, a name, a region and one text per entry.
#include "tools/gamebuild/GameBuilder.h"

#include <optional>
#include <string>
#include <vector>

namespace gamebuild {

struct LanguageSettings {
    using Text = std::optional<std::string>;   // nullopt writes offset 0
    struct Language {
        Text name;
        Text region;
        std::vector<Text> texts;
    };
    uint32_t field00 = 0;
    std::vector<Text> entries;
    std::vector<Language> languages;
};

void WriteLanguages(Game& game, const LanguageSettings& languages);

} // namespace gamebuild
