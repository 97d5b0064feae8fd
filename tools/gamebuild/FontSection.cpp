// [font NAME]: the game's bitmap fonts (FONT), in the current record layout
// or the old one of bytecode version 16 and below. The glyph image is a
// region of a texture page, given like a sprite frame.
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/PageEntries.h"
#include "tools/gamebuild/SectionRegistry.h"

#include <optional>

namespace gamebuild {

namespace {

// One glyph line after parsing. The six signed fields keep the order in which the line gives them
// and the record stores them; each kerning pair is the other character, then the amount.
struct GlyphDefinition {
    uint16_t character = 0;
    int16_t x = 0, y = 0, w = 0, h = 0, shift = 0, offset = 0;
    std::vector<std::pair<int16_t, int16_t>> kerning;
};

// One [font NAME] section after parsing. The initial values are what gets written when the section
// has no line for that key.
struct FontDefinition {
    std::string name;
    std::string typeface;
    double size = 12;
    bool bold = false, italic = false;
    uint32_t first = 32, last = 127;
    uint32_t charset = 0;
    int32_t antialias = -1;  // -1: not stored (the field's top byte stays 0)
    // Index returned by AddPageEntry. It becomes a label only in WriteFonts, and a font without a
    // page line gets offset 0 there.
    std::optional<size_t> entry;
    float scaleX = 1, scaleY = 1;
    int32_t ascenderOffset = 0, ascender = 0, sdfSpread = 0, lineHeight = 0;
    bool oldLayout = false;
    std::vector<GlyphDefinition> glyphs;
};

// Shared through Game::State by the section handler, which appends, and WriteFonts, which reads.
// The position in the vector is the font's index in the chunk, so sections must be handled in the
// intended order.
struct FontModel {
    std::vector<std::optional<FontDefinition>> fonts;  // none: an empty slot
};

int16_t Short(const Token& token, const Line& line) { return static_cast<int16_t>(ToInt(token, line, INT16_MIN, INT16_MAX)); }

// A character: a number, or a text of one character (its UTF-8 decoded).
uint16_t Character(const Token& token, const Line& line) {
    // An unquoted number is the code itself, a text is decoded: 5 gives code 5, while the text "5"
    // gives 53.
    if (token.kind != Token::Kind::Text) return static_cast<uint16_t>(ToInt(token, line, 0, 0xFFFF));
    const auto* p = reinterpret_cast<const unsigned char*>(token.text.c_str());
    uint32_t c = p[0];
    // The euro sign is E2 82 AC: 2 << 12 | 2 << 6 | 0x2C = 0x20AC. A four-byte sequence matches no
    // branch before the size test and fails there, since its code would not fit 16 bits.
    if (c >= 0xE0 && token.text.size() == 3) c = (c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    else if (c >= 0xC0 && token.text.size() == 2) c = (c & 0x1F) << 6 | (p[1] & 0x3F);
    else if (token.text.size() != 1) line.Fail("expected one character of the Basic Multilingual Plane");
    return static_cast<uint16_t>(c);
}

// Runs as a finish step, once the model is complete. Writes the count, one offset per slot, then
// the records; labels let the offsets come before the positions they point to.
void WriteFonts(Game& g) {
    FontModel& m = g.State<FontModel>();
    Chunk& chunk = g.ChunkFor("FONT");
    chunk.U32(static_cast<uint32_t>(m.fonts.size()));
    std::vector<LabelId> records;
    for (const std::optional<FontDefinition>& font : m.fonts) {
        // An empty slot still takes a place in the offset list, as 0, so the fonts after it keep
        // their indices.
        records.push_back(font ? g.NewLabel() : kNoLabel);
        chunk.OffsetOf(records.back());
    }
    for (size_t i = 0; i < m.fonts.size(); ++i) {
        if (!m.fonts[i]) continue;
        const FontDefinition& f = *m.fonts[i];
        std::vector<LabelId> glyphs;
        // The glyph offsets precede the glyphs, so all the labels must exist before the first
        // glyph is bound.
        for (size_t j = 0; j < f.glyphs.size(); ++j) glyphs.push_back(g.NewLabel());
        chunk.Bind(records[i]);
        chunk.StringRef(f.name);
        chunk.StringRef(f.typeface);
        // The old layout holds whole sizes: 12.5 is stored as 12, the fraction being cut off.
        if (f.oldLayout) chunk.I32(static_cast<int32_t>(f.size));
        else chunk.F32(static_cast<float>(f.size));
        chunk.U32(f.bold ? 1 : 0);
        chunk.U32(f.italic ? 1 : 0);
        // Three values share one word: bits 0-15 first, 16-23 charset, 24-31 antialias plus one.
        // First 32, charset 1 and antialias 0 give 0x01010020; the plus one tells a stored 0 from
        // "not stored".
        chunk.U32((f.first & 0xFFFF) | (f.charset & 0xFF) << 16 |
                  (f.antialias >= 0 ? static_cast<uint32_t>(f.antialias + 1) & 0xFF : 0) << 24);
        chunk.U32(f.last);
        chunk.OffsetOf(f.entry ? PageEntryLabel(g, *f.entry) : kNoLabel);
        chunk.F32(f.scaleX);
        chunk.F32(f.scaleY);
        if (!f.oldLayout) {
            // These 16 bytes exist in the current layout only, so in the old one the glyph count
            // follows the scales directly.
            for (int32_t v : {f.ascenderOffset, f.ascender, f.sdfSpread, f.lineHeight}) chunk.I32(v);
        }
        chunk.U32(static_cast<uint32_t>(f.glyphs.size()));
        for (LabelId label : glyphs) chunk.OffsetOf(label);
        for (size_t j = 0; j < f.glyphs.size(); ++j) {
            const GlyphDefinition& glyph = f.glyphs[j];
            chunk.Bind(glyphs[j]);
            chunk.U16(glyph.character);
            // The cast keeps the bit pattern, so a negative offset such as -1 is stored as 0xFFFF.
            for (int16_t v : {glyph.x, glyph.y, glyph.w, glyph.h, glyph.shift, glyph.offset})
                chunk.U16(static_cast<uint16_t>(v));
            chunk.U16(static_cast<uint16_t>(glyph.kerning.size()));
            for (const auto& [other, amount] : glyph.kerning) {
                chunk.U16(static_cast<uint16_t>(other));
                chunk.U16(static_cast<uint16_t>(amount));
            }
        }
        chunk.Align(4);
    }
}

// glyph = CHAR X Y W H SHIFT OFFSET [kern OTHER AMOUNT ...]
GlyphDefinition Glyph(const Line& line) {
    const std::vector<Token> v = line.Values();
    if (v.size() < 7) line.Fail("expected CHAR X Y W H SHIFT OFFSET [kern OTHER AMOUNT ...]");
    GlyphDefinition glyph;
    glyph.character = Character(v[0], line);
    // Must stay in the order of the line's values, because the loop below maps value i to field i
    // - 1.
    int16_t* fields[] = {&glyph.x, &glyph.y, &glyph.w, &glyph.h, &glyph.shift, &glyph.offset};
    for (size_t i = 1; i < 7; ++i) *fields[i - 1] = Short(v[i], line);
    if (v.size() > 7) {
        // Seven values and the word kern come before the pairs, so the count less 8 must be even:
        // 12 values hold two pairs, 11 are refused. The word kern with nothing after it passes and
        // gives no pairs.
        if (!v[7].IsWord("kern") || (v.size() - 8) % 2 != 0) line.Fail("expected kern OTHER AMOUNT ...");
        for (size_t i = 8; i < v.size(); i += 2)
            glyph.kerning.emplace_back(static_cast<int16_t>(Character(v[i], line)), Short(v[i + 1], line));
    }
    return glyph;
}

// Applies one line to the font. A repeated key overwrites the earlier value, whereas every glyph
// line appends, so glyphs are written in source order.
void ReadFontLine(const Line& line, FontDefinition& f, Game& game) {
    const std::string key = line.Key();
    if (key == "typeface") {
        const Token value = SingleValue(line);
        if (value.kind != Token::Kind::Text) line.Fail("expected a quoted typeface name");
        f.typeface = value.text;
    } else if (key == "size") {
        f.size = ToDouble(SingleValue(line), line);
    } else if (key == "bold" || key == "italic") {
        (key == "bold" ? f.bold : f.italic) = ToBool(SingleValue(line), line);
    } else if (key == "range") {
        const std::vector<Token> v = line.Values();
        if (v.size() != 2) line.Fail("expected FIRST LAST");
        f.first = static_cast<uint32_t>(ToInt(v[0], line, 0, 0xFFFF));
        // The last character has a wider limit than the first because it is written as a full u32,
        // while the first shares its word with charset and antialias.
        f.last = static_cast<uint32_t>(ToInt(v[1], line, 0, UINT32_MAX));
    } else if (key == "charset") {
        f.charset = static_cast<uint32_t>(ToInt(SingleValue(line), line, 0, 255));
    } else if (key == "antialias") {
        // The limit is 254 because the stored byte is the value plus one, and 255 would wrap to 0,
        // the mark for "not stored".
        f.antialias = static_cast<int32_t>(ToInt(SingleValue(line), line, 0, 254));
    } else if (key == "page") {
        const std::vector<Token> v = line.Values();
        if (v.size() != 5) line.Fail("expected PAGE X Y WIDTH HEIGHT");
        uint16_t r[4];
        for (size_t i = 1; i < 5; ++i) r[i - 1] = static_cast<uint16_t>(ToInt(v[i], line, 0, UINT16_MAX));
        f.entry = AddPageEntry(game, static_cast<int32_t>(ToInt(v[0], line, 0, INT16_MAX)), r[0], r[1], r[2], r[3]);
    } else if (key == "scale") {
        const std::vector<Token> v = line.Values();
        if (v.size() != 2) line.Fail("expected XSCALE YSCALE");
        f.scaleX = static_cast<float>(ToDouble(v[0], line));
        f.scaleY = static_cast<float>(ToDouble(v[1], line));
    } else if (key == "ascender_offset" || key == "ascender" || key == "sdf_spread" || key == "line_height") {
        const auto v = static_cast<int32_t>(ToInt(SingleValue(line), line, INT32_MIN, INT32_MAX));
        (key == "ascender_offset" ? f.ascenderOffset : key == "ascender" ? f.ascender
                                                       : key == "sdf_spread" ? f.sdfSpread
                                                                             : f.lineHeight) = v;
    } else if (key == "layout") {
        const Token value = SingleValue(line);
        if (!value.IsWord("old") && !value.IsWord("current")) line.Fail("expected layout = current or old");
        f.oldLayout = value.IsWord("old");
    } else if (key == "glyph") {
        f.glyphs.push_back(Glyph(line));
    } else {
        line.Fail("unknown font line \"" + key +
                  "\" (typeface size bold italic range charset antialias page scale ascender_offset ascender "
                  "sdf_spread line_height layout glyph)");
    }
}

// Called for each font section. It registers WriteFonts every time, but the key "fonts" makes the
// later registrations do nothing, so the chunk is written once.
void FontSectionHandler(const Section& section, Game& game) {
    FontModel& model = game.State<FontModel>();
    game.AtFinish("fonts", 1, WriteFonts);
    if (section.args.size() == 1 && section.args[0].IsWord("none")) {
        if (!section.lines.empty()) section.Fail("an empty font slot has no lines");
        model.fonts.emplace_back();
        return;
    }
    // The word none was taken above, so it can't name a font.
    if (section.args.size() != 1 || section.args[0].kind != Token::Kind::Word) section.Fail("expected [font NAME]");
    FontDefinition font;
    font.name = section.args[0].text;
    // Set before the lines are read, so that a typeface line can replace it.
    font.typeface = font.name;
    for (const Line& line : section.lines) ReadFontLine(line, font, game);
    model.fonts.push_back(std::move(font));
}

SectionRegistration s_font("font", FontSectionHandler);

}  // namespace

}  // namespace gamebuild
