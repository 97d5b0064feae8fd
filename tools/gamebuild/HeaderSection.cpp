/*
 * Turns the lines of a [header] section into a HeaderSettings record and writes that record out as
 * the file's header chunk. Each line is parsed by key into the settings held in the game's state,
 * so fields that are not named keep their defaults. Nothing is written while sections are read:
 * EnsureHeader queues a finish step, and WriteHeader then emits the fields strictly in file order.
 * A new field therefore needs a key in ReadHeaderLine and its exact place in WriteHeader.
 */
#include "tools/gamebuild/HeaderSection.h"

#include "tools/gamebuild/SectionRegistry.h"

namespace gamebuild {

namespace {

// A missing text becomes a zero word in place of the string reference, so the fields after it keep
// their offsets. An empty but present text still goes through StringRef.
void StringOrNone(Chunk& chunk, const std::optional<std::string>& text) {
    if (text) chunk.StringRef(*text);
    else chunk.U32(0);
}

// Quotes decide the meaning: the bare word none gives nullopt, while "none" in quotes is an
// ordinary text. Any other bare word is refused, which catches a forgotten pair of quotes.
std::optional<std::string> ReadStringOrNone(const Line& line) {
    Token value = SingleValue(line);
    if (value.kind == Token::Kind::Word) {
        if (value.text == "none") return std::nullopt;
        line.Fail("expected a quoted text or none");
    }
    return value.text;
}

// N comes from the target array, so guid and field_4c both demand exactly 16 values. The count is
// checked before the loop because the loop indexes values up to N.
template <size_t N>
void ReadBytes(const Line& line, std::array<uint8_t, N>& out) {
    std::vector<Token> values = line.Values();
    if (values.size() != N) line.Fail("expected " + std::to_string(N) + " byte values");
    for (size_t i = 0; i < N; ++i) out[i] = static_cast<uint8_t>(ToInt(values[i], line, 0, 255));
}

// Builds the whole mask from zero, so a flags line replaces the default instead of adding to it:
// "resizable" alone gives 0x40 and drops vsync. Names and plain numbers can be mixed, and several
// tokens on the line are ORed together.
uint32_t ReadFlags(const Line& line) {
    static const struct {
        const char* name;
        uint32_t mask;
    } kNames[] = {
        {"fullscreen", HeaderFlag::Fullscreen},     {"vsync", HeaderFlag::Vsync},
        {"resizable", HeaderFlag::Resizable},       {"f11_fullscreen", HeaderFlag::F11Fullscreen},
        {"store_build", HeaderFlag::StoreBuild},    {"extension_flag", HeaderFlag::ExtensionFlag},
        {"none", 0},
    };
    uint32_t flags = 0;
    for (const Token& token : line.Values()) {
        if (token.kind != Token::Kind::Word) line.Fail("flags are names or numbers joined by |");
        size_t start = 0;
        // Cuts the token at each bar. For "vsync|16" the first part ends at 5 and start becomes 6;
        // the second ends at the text's size, 8, and start becomes 9, which ends the loop with 2 |
        // 16 = 18. The test uses <= so that a trailing bar yields one last empty part, which is
        // skipped.
        while (start <= token.text.size()) {
            size_t bar = token.text.find('|', start);
            if (bar == std::string::npos) bar = token.text.size();
            Token part{Token::Kind::Word, token.text.substr(start, bar - start)};
            start = bar + 1;
            if (part.text.empty()) continue;
            bool named = false;
            for (const auto& entry : kNames) {
                if (part.IsWord(entry.name)) {
                    flags |= entry.mask;
                    named = true;
                }
            }
            // A number may set bits that have no name in the table.
            if (!named) flags |= static_cast<uint32_t>(ToInt(part, line, 0, UINT32_MAX));
        }
    }
    return flags;
}

uint32_t U32Value(const Line& line) { return static_cast<uint32_t>(ToInt(SingleValue(line), line, 0, UINT32_MAX)); }

// Handles one line by plain assignment, so when a key is repeated the last line wins. An unknown
// key fails instead of being ignored, so a misspelt field cannot silently leave a default in
// place.
void ReadHeaderLine(const Line& line, HeaderSettings& h) {
    std::string key = line.Key();
    if (key == "tag") {
        Token value = SingleValue(line);
        if (!value.IsWord("none") && value.text.size() != 4) line.Fail("tag must be four characters or none");
        h.tag = value.text;
    } else if (key == "debug_disabled") {
        h.debugDisabled = static_cast<uint8_t>(ToInt(SingleValue(line), line, 0, 255));
    } else if (key == "bytecode_version") {
        h.bytecodeVersion = static_cast<uint8_t>(ToInt(SingleValue(line), line, 0, 255));
    } else if (key == "field_02") {
        h.field02 = static_cast<uint16_t>(ToInt(SingleValue(line), line, 0, UINT16_MAX));
    } else if (key == "field_04") {
        h.field04 = U32Value(line);
    } else if (key == "config") {
        h.config = ReadStringOrNone(line);
    } else if (key == "last_instance_id") {
        h.lastInstanceId = U32Value(line);
    } else if (key == "last_tile_id") {
        h.lastTileId = U32Value(line);
    } else if (key == "game_id") {
        h.gameId = U32Value(line);
    } else if (key == "guid") {
        ReadBytes(line, h.guid);
    } else if (key == "project_name") {
        h.projectName = ReadStringOrNone(line);
    } else if (key == "field_2c") {
        std::vector<Token> values = line.Values();
        if (values.size() != 4) line.Fail("expected 4 values");
        for (size_t i = 0; i < 4; ++i) h.field2C[i] = static_cast<uint32_t>(ToInt(values[i], line, 0, UINT32_MAX));
    } else if (key == "window_width") {
        h.windowWidth = U32Value(line);
    } else if (key == "window_height") {
        h.windowHeight = U32Value(line);
    } else if (key == "flags") {
        h.flags = ReadFlags(line);
    } else if (key == "field_48") {
        h.field48 = U32Value(line);
    } else if (key == "field_4c") {
        ReadBytes(line, h.field4C);
    } else if (key == "field_5c") {
        h.field5C = ToU64(SingleValue(line), line);
    } else if (key == "display_name") {
        h.displayName = ReadStringOrNone(line);
    } else if (key == "field_68") {
        h.field68 = ToU64(SingleValue(line), line);
    } else if (key == "function_mask") {
        h.functionMask = ToU64(SingleValue(line), line);
    } else if (key == "field_78") {
        h.field78 = U32Value(line);
    } else if (key == "debugger_port") {
        h.debuggerPort = U32Value(line);
    } else if (key == "room_order") {
        // Cleared first so that a second room_order line replaces the list like any other field,
        // and an empty one leaves no rooms.
        h.roomOrder.clear();
        for (const Token& token : line.Values()) h.roomOrder.push_back(static_cast<uint32_t>(ToInt(token, line, 0, UINT32_MAX)));
    } else if (key == "integrity") {
        std::vector<Token> values = line.Values();
        if (values.size() != 5) line.Fail("expected 5 values");
        for (size_t i = 0; i < 5; ++i) h.integrity[i] = ToU64(values[i], line);
    } else if (key == "game_speed") {
        h.gameSpeed = static_cast<float>(ToDouble(SingleValue(line), line));
    } else {
        line.Fail("unknown header field \"" + key + "\"");
    }
}

// Only fills the settings; unlike the language and options handlers it queues no write, which is
// left to EnsureHeader.
void HeaderSectionHandler(const Section& section, Game& game) {
    if (!section.args.empty()) section.Fail("takes no arguments");
    HeaderSettings& header = game.State<HeaderSettings>();
    for (const Line& line : section.lines) ReadHeaderLine(line, header);
}

SectionRegistration s_header("header", HeaderSectionHandler);

} // namespace

// The layout is nothing but the order and width of these calls. The first four fields take 1 + 1 +
// 2 + 4 bytes, which puts config at 0x08; adding, removing or widening a field moves everything
// after it.
void WriteHeader(Game& game, const HeaderSettings& h) {
    // Leaves before NewChunk, so no empty chunk is created.
    if (h.tag == "none") return;
    Chunk& c = game.NewChunk(h.tag);
    c.PlaceFirst();
    c.U8(h.debugDisabled);
    c.U8(h.bytecodeVersion);
    c.U16(h.field02);
    c.U32(h.field04);
    StringOrNone(c, h.config);                 // 0x08
    c.U32(h.lastInstanceId);                   // 0x0C
    c.U32(h.lastTileId);                       // 0x10
    c.U32(h.gameId);                           // 0x14
    c.Bytes(h.guid.data(), h.guid.size());     // 0x18
    StringOrNone(c, h.projectName);            // 0x28
    for (uint32_t v : h.field2C) c.U32(v);     // 0x2C
    c.U32(h.windowWidth);                      // 0x3C
    c.U32(h.windowHeight);                     // 0x40
    c.U32(h.flags);                            // 0x44
    c.U32(h.field48);                          // 0x48
    c.Bytes(h.field4C.data(), h.field4C.size()); // 0x4C
    c.U64(h.field5C);                          // 0x5C
    StringOrNone(c, h.displayName);            // 0x64
    c.U64(h.field68);                          // 0x68
    c.U64(h.functionMask);                     // 0x70
    c.U32(h.field78);                          // 0x78
    c.U32(h.debuggerPort);                     // 0x7C
    // From here on offsets depend on the data. The list starts at 0x84, so with three rooms the
    // integrity words start at 0x84 + 12 = 0x90.
    c.U32(static_cast<uint32_t>(h.roomOrder.size())); // 0x80
    for (uint32_t room : h.roomOrder) c.U32(room);
    if (h.bytecodeVersion >= 14) {
        for (uint64_t word : h.integrity) c.U64(word);
        c.F32(h.gameSpeed);
    }
}

// The lambda fetches the settings when the step runs, not now, so [header] lines read after this
// call still count.
void EnsureHeader(Game& game) {
    game.AtFinish("header", 0, [](Game& g) { WriteHeader(g, g.State<HeaderSettings>()); });
}

} // namespace gamebuild
