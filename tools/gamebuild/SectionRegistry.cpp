/*
 * Keeps a map from section names to handlers and drives a source text through it: CompileSource
 * parses the text, looks up each section and calls its handler in the order the parser gives them.
 */
#include "tools/gamebuild/SectionRegistry.h"

#include "tools/gamebuild/HeaderSection.h"

#include <map>

namespace gamebuild {

namespace {

// Built on first use, so static registrations in other files work whatever order they run in.
std::map<std::string, SectionHandler>& Handlers() {
    static std::map<std::string, SectionHandler> handlers;
    return handlers;
}

} // namespace

// Repeating a name with the same handler is harmless; a different one throws.
void RegisterSection(const std::string& name, SectionHandler handler) {
    auto [it, added] = Handlers().emplace(name, handler);
    if (!added && it->second != handler) throw Error("section [" + name + "] is registered twice");
}

SectionHandler FindSectionHandler(const std::string& name) {
    auto it = Handlers().find(name);
    return it == Handlers().end() ? nullptr : it->second;
}

std::vector<std::string> RegisteredSections() {
    std::vector<std::string> names;
    for (const auto& [name, handler] : Handlers()) names.push_back(name);
    return names;
}

void CompileSource(const std::string& text, const std::string& fileName, Game& game) {
    EnsureHeader(game);
    for (const Section& section : ParseSource(text, fileName, &game.State<SourceFiles>())) {
        SectionHandler handler = FindSectionHandler(section.name);
        if (!handler) {
            std::string known;
            for (const std::string& name : RegisteredSections()) known += " [" + name + "]";
            section.Fail("unknown section; known sections:" + known);
        }
        handler(section, game);
    }
}

void CompileFile(const std::string& path, Game& game) { CompileSource(ReadTextFile(path), path, game); }

} // namespace gamebuild
