/*
 * Reads an [options] section and writes the options chunk in one of two layouts. The table
 * kOptions drives everything: it supplies the valid names, the defaults, the way a value is parsed
 * and its place in either layout. Lines change the OptionSettings in the game's state, and a
 * finish step hands them to WriteOptions. That function reserves a zeroed block, patches the
 * values into it and appends the constants.
 */
#include "tools/gamebuild/OptionsSection.h"

#include "tools/gamebuild/SectionRegistry.h"

namespace gamebuild {

namespace {

// Where each option lies: its byte offset in the old layout (-1: absent),
// and in the new layout either a bit of the switch word or the byte offset
// of a 32-bit value.
struct OptionPlace {
    const char* name;
    int oldOffset;
    int newBit;
    int newOffset;
    int64_t defaultValue;
};

// Each row uses either newBit or newOffset, never both, and the names must be unique because they
// are the keys of OptionSettings::values. Rows with old offset -1 are accepted by the parser but
// left out of the old layout.
const OptionPlace kOptions[] = {
    {"fullscreen", 0, 0, -1, 0},
    {"switch1", 4, 1, -1, 0},
    {"switch3", 12, 3, -1, 0},
    {"show_cursor", 16, 4, -1, 1},
    {"value1", 20, -1, 16, 100},
    {"switch5", 24, 5, -1, 0},
    {"switch6", 28, 6, -1, 0},
    {"window_colour", 32, -1, 20, 0},
    {"switch8", 52, 8, -1, 0},
    {"value2", 56, -1, 36, 0},
    {"switch9", 60, 9, -1, 1},
    {"switch10", 64, 10, -1, 1},
    {"switch11", 68, 11, -1, 1},
    {"switch12", 72, 12, -1, 1},
    {"switch13", 76, 13, -1, 1},
    {"switch14", 80, 14, -1, 1},
    {"value3", 84, -1, 40, 0},
    {"switch15", 88, 15, -1, 0},
    {"switch16", 92, 16, -1, 1},
    {"switch17", 108, 17, -1, 0},
    {"value4", 112, -1, 56, 1},
    {"switch18", 116, 18, -1, 1},
    {"switch20", 124, 20, -1, 0},
    {"abort_on_error", 128, 21, -1, 0},
    {"switch22", 132, 22, -1, 0},
    {"switch23", 136, 23, -1, 0},
    {"switch24", -1, 24, -1, 0},
    {"switch25", -1, 25, -1, 0},
    {"whole_pixel_collisions", -1, 27, -1, 0},
    {"sandbox_off", -1, 28, -1, 0},
    {"array_copy_on_write", -1, 29, -1, 1},
};

// The count is the last word of the fixed block in both layouts, so the blocks are 140 + 4 = 144
// and 60 + 4 = 64 bytes long. The text offsets must not collide with an offset in the table.
constexpr int kOldTextOffset = 104;
constexpr int kOldCountOffset = 140;
constexpr int kNewTextOffset = 52;
constexpr int kNewCountOffset = 60;

const OptionPlace* FindOption(const std::string& name) {
    for (const auto& option : kOptions) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

// The fixed keys are tested before the table, so an option named like one of them could never be
// set. Constants add up from line to line; other keys are overwritten by a later line.
void ReadOptionLine(const Line& line, OptionSettings& o) {
    std::string key = line.Key();
    if (key == "layout") {
        Token value = SingleValue(line);
        if (!value.IsWord("old") && !value.IsWord("new")) line.Fail("layout is old or new");
        o.oldLayout = value.IsWord("old");
    } else if (key == "layout_version") {
        o.layoutVersion = static_cast<int32_t>(ToInt(SingleValue(line), line, INT32_MIN, INT32_MAX));
    } else if (key == "marker") {
        // Must be negative. It is the first word of the new layout, where the old one has
        // fullscreen, which a section can set only to 0 or 1.
        o.marker = static_cast<int32_t>(ToInt(SingleValue(line), line, INT32_MIN, -1));
    } else if (key == "text") {
        Token value = SingleValue(line);
        if (value.kind != Token::Kind::Text) line.Fail("expected a quoted text");
        o.text = value.text;
    } else if (key == "constant") {
        std::vector<Token> values = line.Values();
        if (values.size() != 2 || values[0].kind != Token::Kind::Text || values[1].kind != Token::Kind::Text) {
            line.Fail("expected constant \"name\" \"value\"");
        }
        o.constants.emplace_back(values[0].text, values[1].text);
    } else if (const OptionPlace* option = FindOption(key)) {
        Token value = SingleValue(line);
        // The new layout decides the parsing even when the old one is chosen: an option with a bit
        // is stored as 0 or 1. Others accept signed and unsigned 32-bit values, so -1 is written
        // as 0xFFFFFFFF.
        if (option->newBit >= 0) o.values[key] = ToBool(value, line) ? 1 : 0;
        else o.values[key] = ToInt(value, line, INT32_MIN, UINT32_MAX);
    } else {
        line.Fail("unknown option \"" + key + "\"");
    }
}

void OptionsSectionHandler(const Section& section, Game& game) {
    if (!section.args.empty()) section.Fail("takes no arguments");
    OptionSettings& options = game.State<OptionSettings>();
    for (const Line& line : section.lines) ReadOptionLine(line, options);
    game.AtFinish("options", 10, [](Game& g) { WriteOptions(g, g.State<OptionSettings>()); });
}

SectionRegistration s_options("options", OptionsSectionHandler);

} // namespace

// Starts with every option at its default, so a section needs to name only what differs.
OptionSettings::OptionSettings() {
    for (const auto& option : kOptions) values[option.name] = option.defaultValue;
}

std::vector<std::string> OptionNames() {
    std::vector<std::string> names;
    for (const auto& option : kOptions) names.emplace_back(option.name);
    return names;
}

void WriteOptions(Game& game, const OptionSettings& o) {
    Chunk& c = game.ChunkFor("OPTN");
    // Table offsets count from here, while the patch calls take positions in the chunk.
    uint32_t base = c.Pos();
    // Falls back to the table's default when the map has no entry for an option.
    auto value = [&](const OptionPlace& option) {
        auto it = o.values.find(option.name);
        return static_cast<uint32_t>(it == o.values.end() ? option.defaultValue : it->second);
    };
    if (o.oldLayout) {
        // Zeroes the whole block first, so words that no option covers stay 0 and the patches can
        // come in any order.
        c.Zero(kOldCountOffset + 4);
        for (const auto& option : kOptions) {
            if (option.oldOffset >= 0) c.PatchU32(base + option.oldOffset, value(option));
        }
        // An empty text adds no string and leaves its slot 0.
        if (!o.text.empty()) c.PatchOffsetOf(base + kOldTextOffset, game.Strings().TextLabel(game.Strings().Add(o.text)));
        c.PatchU32(base + kOldCountOffset, static_cast<uint32_t>(o.constants.size()));
    } else {
        c.Zero(kNewCountOffset + 4);
        c.PatchU32(base, static_cast<uint32_t>(o.marker));
        c.PatchU32(base + 4, static_cast<uint32_t>(o.layoutVersion));
        // Collected in 64 bits and split into a low word at 8 and a high word at 12. The defaults
        // set bits 4, 9 to 14, 16, 18 and 29, which gives 0x20057E10 and a high word of 0.
        uint64_t switches = 0;
        for (const auto& option : kOptions) {
            if (option.newBit >= 0 && value(option) != 0) switches |= 1ull << option.newBit;
            if (option.newOffset >= 0) c.PatchU32(base + option.newOffset, value(option));
        }
        c.PatchU32(base + 8, static_cast<uint32_t>(switches));
        c.PatchU32(base + 12, static_cast<uint32_t>(switches >> 32));
        if (!o.text.empty()) c.PatchOffsetOf(base + kNewTextOffset, game.Strings().TextLabel(game.Strings().Add(o.text)));
        c.PatchU32(base + kNewCountOffset, static_cast<uint32_t>(o.constants.size()));
    }
    // The pairs directly follow the count, at byte 144 or 64 of the block, in the order they were
    // read.
    for (const auto& [name, text] : o.constants) {
        c.StringRef(name);
        c.StringRef(text);
    }
}

} // namespace gamebuild
