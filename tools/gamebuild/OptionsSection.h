#pragma once
// The options chunk (OPTN) and the [options] section. Both layouts are
// written: the new one (switch word and values, the default) and the old one
// (one 32-bit word per option).
#include "tools/gamebuild/GameBuilder.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gamebuild {

struct OptionSettings {
    bool oldLayout = false;
    int32_t marker = -1;         // new layout: any negative value
    int32_t layoutVersion = 2;   // new layout: the runner reads version 2 only
    // Every named option (see OptionNames()), starting at the runner's
    // defaults, so an untouched chunk changes nothing.
    std::map<std::string, int64_t> values;
    std::string text;            // the text reference; empty = none
    std::vector<std::pair<std::string, std::string>> constants;

    OptionSettings();
};

// The option names the [options] section accepts.
std::vector<std::string> OptionNames();
void WriteOptions(Game& game, const OptionSettings& options);

} // namespace gamebuild
