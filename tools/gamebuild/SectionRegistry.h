#pragma once
// The extension point of the source format: every "[name ...]" section is
// handed to the handler registered under its name. A new kind of section
// lives in its own file and registers itself with a static
// SectionRegistration; the builder library is linked as an object library so
// that such registrations are always kept.
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/Source.h"

#include <string>
#include <vector>

namespace gamebuild {

// Reads one section into the game. Report mistakes with section.Fail or
// line.Fail. Work that needs every section first goes to Game::AtFinish.
using SectionHandler = void (*)(const Section& section, Game& game);

void RegisterSection(const std::string& name, SectionHandler handler);
SectionHandler FindSectionHandler(const std::string& name);
std::vector<std::string> RegisteredSections();

struct SectionRegistration {
    SectionRegistration(const char* name, SectionHandler handler) { RegisterSection(name, handler); }
};

// Reads a source text into `game` (not finished yet): every section through
// its handler, plus the header, which every game file gets.
void CompileSource(const std::string& text, const std::string& fileName, Game& game);
void CompileFile(const std::string& path, Game& game);

} // namespace gamebuild
