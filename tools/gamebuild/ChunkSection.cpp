// [chunk TAG] and [debug TAG]: a chunk of the game file or of the
// debug-information file written line by line with the data lines of
// DataDirectives.h. After the tag: "first", "last", "before TAG" or
// "after TAG" moves the chunk from its default place, and "exact" keeps its
// size as written (no padding to a multiple of 4).
#include "tools/gamebuild/DataDirectives.h"
#include "tools/gamebuild/SectionRegistry.h"

namespace gamebuild {

namespace {

std::string TagArgument(const Section& section) {
    if (section.args.empty() || section.args[0].text.size() != 4) section.Fail("needs a four-character tag");
    return section.args[0].text;
}

void Place(const Section& section, Chunk& chunk) {
    std::vector<Token> args = section.args;
    if (args.size() > 1 && args.back().IsWord("exact")) {
        chunk.KeepExactSize();
        args.pop_back();
    }
    if (args.size() == 1) return;
    if (args.size() == 2 && args[1].IsWord("first")) return chunk.PlaceFirst();
    if (args.size() == 2 && args[1].IsWord("last")) return chunk.PlaceLast();
    if (args.size() == 3 && (args[1].IsWord("before") || args[1].IsWord("after")) && args[2].text.size() == 4) {
        return chunk.PlaceNextTo(args[2].text, args[1].IsWord("after"));
    }
    section.Fail("expected [" + section.name +
                 " TAG], optionally followed by first, last, before TAG or after TAG, and by exact");
}

void ChunkSectionHandler(const Section& section, Game& game) {
    Chunk& chunk = game.NewChunk(TagArgument(section));
    Place(section, chunk);
    for (const Line& line : section.lines) WriteDataLine(line, section, game, chunk);
}

void DebugSectionHandler(const Section& section, Game& game) {
    Chunk& chunk = game.NewDebugChunk(TagArgument(section));
    Place(section, chunk);
    for (const Line& line : section.lines) WriteDataLine(line, section, game, chunk);
}

// [form]: the container itself; `tag = "XXXX"` changes its four bytes.
void FormSectionHandler(const Section& section, Game& game) {
    for (const Line& line : section.lines) {
        Token value = SingleValue(line);
        if (line.Key() != "tag" || value.text.size() != 4) line.Fail("expected tag = \"XXXX\"");
        game.SetContainerTag(value.text);
    }
}

// [strings]: texts added to the string table in the order given, so that
// their indices are known (0, 1, ...) before other sections add theirs.
void StringsSectionHandler(const Section& section, Game& game) {
    for (const Line& line : section.lines) {
        for (const Token& token : line.Tokens()) {
            if (token.kind != Token::Kind::Text) line.Fail("expected quoted texts");
            game.Strings().Add(token.text);
        }
    }
}

SectionRegistration s_chunk("chunk", ChunkSectionHandler);
SectionRegistration s_debug("debug", DebugSectionHandler);
SectionRegistration s_form("form", FormSectionHandler);
SectionRegistration s_strings("strings", StringsSectionHandler);

} // namespace

} // namespace gamebuild
