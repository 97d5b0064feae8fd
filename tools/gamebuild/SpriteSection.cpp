// [texture], [sprite NAME], [embedded NAME] and [background NAME]: texture
// pages (TXTR), the page entries of frames (TPAG), sprites (SPRT), embedded
// images (EMBI) and backgrounds (BGND). Pages are numbered in order of their
// sections; frames name a page by that number and a region on it.
#include "Files/Animation/SkelScramble.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/PageEntries.h"
#include "tools/gamebuild/SectionRegistry.h"
#include "tools/gamebuild/SequenceSection.h"
#include "tools/gamebuild/VectorDescription.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <optional>

namespace gamebuild {

namespace {

// One page as a [texture] section describes it. Its position in SpriteModel::pages is the page
// number that frame lines use, so pages may be appended but not reordered or removed.
struct TexturePage {
    uint32_t flags = 0;
    int32_t mip = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t groupPage = 0;
    std::vector<uint8_t> data;  // empty: the page lives in an external file
};

// A page entry: region on a page, where it lies in the frame, frame size.
struct PageEntry {
    // Index into SpriteModel::pages. It is written to TPAG as a 16-bit word, which is why
    // FrameEntry accepts numbers from 0 to 32767.
    int32_t page = 0;
    uint16_t x = 0, y = 0, width = 0, height = 0;
    // Where the trimmed region sits inside the untrimmed frame. Both stay 0 when a frame line
    // gives five values instead of seven.
    uint16_t xOffset = 0, yOffset = 0;
    uint16_t untrimmedWidth = 0, untrimmedHeight = 0;
    // Stays kNoLabel until WriteAll hands out the labels, so whatever writes an offset to this
    // entry has to run after that point.
    LabelId label = kNoLabel;
};

// What one [sprite NAME] section gathers: ReadSpriteLine fills it, SpriteSectionHandler checks it
// and moves it into the model, and WriteAll turns it into a record. The defaults stand for lines
// the section leaves out. The embedded and background handlers also use a temporary one just to
// pass a frame size to FrameEntry.
struct SpriteDefinition {
    std::string name;
    int32_t width = 1, height = 1;
    // The box edges are inclusive, so a 16 by 8 sprite without a bbox line gets right 15 and
    // bottom 7. The defaults describe the single pixel of a 1 by 1 sprite.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // Set by a bbox line, so that a size line coming after it does not overwrite the given box.
    bool bboxGiven = false;
    uint32_t transparent = 1, smooth = 0, preload = 1;
    int32_t bboxMode = 0, collision = 1;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t layout = 3;  // 0: legacy, count after the marker; -1: legacy, count as the marker; else the version
    float speed = 30.0f;
    int32_t speedType = 0;
    // Indices rather than pointers, because SpriteModel::entries may reallocate as it grows.
    // Entries are only appended, so an index stays valid until WriteAll uses it.
    std::vector<std::optional<size_t>> frames;  // entries, none for a null frame
    // One packed bitmap for each mask line, in the layout that Mask produces; the record stores
    // them back to back.
    std::vector<std::vector<uint8_t>> masks;
    // The nine-slice record: margins left, top, right, bottom, enabled, and
    // the modes of the left, top, right and bottom edges and the centre.
    bool nineSlice = false;
    // The [sequence] section whose record the sprite carries ("" for none).
    std::string sequence;
    int32_t sliceMargins[4] = {};
    // Starts at 1, so a nineslice line alone gives an enabled slice and nineslice_enabled is
    // needed only to turn it off.
    uint32_t sliceEnabled = 1;
    int32_t sliceModes[5] = {};
    // A vector sprite's data block (kind 1), from its JSON description.
    bool vector = false;
    VectorBlock vectorBlock;
    // A skeleton sprite's texts (kind 2): the skeleton JSON and its atlas,
    // unscrambled; the frames are the atlas pages in order.
    bool skeleton = false;
    // Chooses the shape of the payload: below 2 it carries one page image, for 2 and 3 a size
    // record per page, and from 4 on neither.
    int32_t skeletonVersion = 2;
    std::string skeletonJson, skeletonAtlas;
    // The atlas's first page image beside it, which a single-image record
    // (data version below 2) carries after the texts; empty when missing.
    std::vector<uint8_t> skeletonPageImage;
};

// Its entry is not optional, unlike a sprite's frame: EmbeddedSection insists on a full region, so
// WriteAll can index the entries without a test.
struct EmbeddedDefinition {
    std::string name;
    size_t entry;
};

// A background: an image on a page with the tileset's geometry and animation.
struct BackgroundDefinition {
    std::string name;
    uint32_t transparent = 0, smooth = 0, preload = 0;
    // Empty both when the section has no frame line and when it says `frame = none`; WriteAll
    // writes the same missing offset for either.
    std::optional<size_t> entry;
    // Decides the length of the record: with 0 or 1 it ends after the version word, and the tile
    // fields below are not written.
    uint32_t version = 2;
    int32_t tileWidth = 0, tileHeight = 0, separatorH = 0, separatorV = 0, columns = 0;
    int32_t framesPerTile = 0, tileCount = 0;
    int32_t sprite = -1;  // the collision sprite, the record's word at offset 52
    int64_t frameLength = 0;
    std::vector<int32_t> tiles;  // tileCount x framesPerTile
};

// The state shared by the section handlers, AddPageEntry and WriteAll, fetched through
// Game::State. Handlers only append to these lists, and the cross references between them are list
// positions, so the order of reading settles page and entry numbers.
struct SpriteModel {
    std::vector<TexturePage> pages;
    std::vector<PageEntry> entries;
    std::vector<SpriteDefinition> sprites;
    std::vector<EmbeddedDefinition> embedded;
    std::vector<BackgroundDefinition> backgrounds;
};

// Reads a number with the full int32_t range as its bounds, which keeps the narrowing cast from
// changing the value.
int32_t Int(const Token& token, const Line& line) { return static_cast<int32_t>(ToInt(token, line, INT32_MIN, INT32_MAX)); }

// Returns the line's values once their number is known to be n, so callers can index the result
// without checking it again.
std::vector<Token> Count(const Line& line, size_t n) {
    std::vector<Token> values = line.Values();
    if (values.size() != n) line.Fail("expected " + std::to_string(n) + " values");
    return values;
}

// Reads four bytes, most significant first, as PNG headers store them: 00 00 02 00 gives 512. The
// caller must make sure that at + 3 lies inside the data. Each byte is widened to unsigned before
// the shift, since a byte of 0x80 or more shifted by 24 would not fit a signed int.
uint32_t BigEndian32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Writes ten words: four margins, the enabled word and five modes. Binding the label first
// resolves the offset that WriteAll put in the sprite's header, so this must be called once for a
// sprite whose nineSlice is set and not for others.
void WriteNineSlice(Chunk& chunk, const SpriteDefinition& s, LabelId label) {
    chunk.Bind(label);
    for (int32_t v : s.sliceMargins) chunk.I32(v);
    chunk.U32(s.sliceEnabled);
    for (int32_t v : s.sliceModes) chunk.I32(v);
}

// The four chunks, once every section is read.
// A PNG's size from its header; false (sizes left alone) for anything else.
bool SkeletonPngSize(const std::vector<uint8_t>& png, int32_t& width, int32_t& height) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length test comes first because the tests after it read up to byte 15 and the size words
    // reach byte 23. The IHDR name is checked as well, since the width and height are at bytes 16
    // and 20 only when that chunk leads.
    if (png.size() < 24 || !std::equal(kSignature, kSignature + 8, png.begin()) ||
        !std::equal(png.begin() + 12, png.begin() + 16, "IHDR"))
        return false;
    const auto word = [&](size_t at) {
        return static_cast<uint32_t>(png[at]) << 24 | static_cast<uint32_t>(png[at + 1]) << 16 |
               static_cast<uint32_t>(png[at + 2]) << 8 | png[at + 3];
    };
    // The record stores both sizes as signed words, so a value above INT32_MAX is refused rather
    // than turned negative. Neither output has been touched at this point.
    if (word(16) > INT32_MAX || word(20) > INT32_MAX) return false;
    width = static_cast<int32_t>(word(16));
    height = static_cast<int32_t>(word(20));
    return true;
}

// The first page name of an atlas text: its first line that is not blank.
std::string SkeletonFirstAtlasPage(const std::string& atlas) {
    size_t start = 0;
    while (start < atlas.size()) {
        size_t end = atlas.find('\n', start);
        // A last line without a newline runs to the end of the text. The step to end + 1 then
        // passes the size and ends the loop.
        if (end == std::string::npos) end = atlas.size();
        // Trailing white space is cut so that a file with CRLF line ends does not leave a carriage
        // return in the name: "hero.png\r" becomes "hero.png", and a line holding just "\r" counts
        // as blank.
        std::string line = atlas.substr(start, end - start);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos) return line.substr(first);
        start = end + 1;
    }
    // An empty or wholly blank atlas names no page, and ReadSpriteLine then does not look for an
    // image.
    return "";
}

// The skeleton payload: the pages' entries, the data version, a word not
// read, the text lengths, then by version: a single page image's width,
// height and byte count (below 2), or the page count (2 and 3); the
// scrambled texts, then below 2 the page image's bytes, and for 2 and 3 a
// width, height, word record per page (the size of the entry's texture
// page).
void WriteSkeletonPayload(Chunk& chunk, const SpriteDefinition& s, const SpriteModel& m) {
    chunk.U32(static_cast<uint32_t>(s.frames.size()));
    // The entries must have their labels by now, which holds because WriteAll numbers them before
    // it starts on the sprites. A null frame keeps its place in the list, so later frames do not
    // shift.
    for (const std::optional<size_t>& frame : s.frames) chunk.OffsetOf(frame ? m.entries[*frame].label : kNoLabel);
    chunk.I32(s.skeletonVersion);
    chunk.U32(0);
    // The lengths come before the texts and are those of the unscrambled strings. They stay right
    // because Skeleton_Scramble is given a fixed buffer and cannot lengthen the text.
    chunk.U32(static_cast<uint32_t>(s.skeletonJson.size()));
    chunk.U32(static_cast<uint32_t>(s.skeletonAtlas.size()));
    const bool pageRecords = s.skeletonVersion >= 2 && s.skeletonVersion < 4;
    const bool singleImage = s.skeletonVersion < 2;
    if (singleImage) {
        int32_t width = 0, height = 0;
        // The result can be ignored: SpriteSectionHandler has already refused a sprite of this
        // version whose image does not pass the same check.
        SkeletonPngSize(s.skeletonPageImage, width, height);
        chunk.I32(width);
        chunk.I32(height);
        chunk.U32(static_cast<uint32_t>(s.skeletonPageImage.size()));
    }
    if (pageRecords) chunk.U32(static_cast<uint32_t>(s.frames.size()));
    for (const std::string& text : {s.skeletonJson, s.skeletonAtlas}) {
        // Scrambling happens in place, so it works on a copy and leaves the definition's text
        // readable. The JSON and the atlas are scrambled separately, each from its own first byte.
        std::vector<uint8_t> bytes(text.begin(), text.end());
        Skeleton_Scramble(bytes.data(), bytes.size());
        chunk.Bytes(bytes.data(), bytes.size());
    }
    if (singleImage) chunk.Bytes(s.skeletonPageImage.data(), s.skeletonPageImage.size());
    if (!pageRecords) {
        chunk.Align(4);
        return;
    }
    for (const std::optional<size_t>& frame : s.frames) {
        // Goes from the frame to its entry and from there to the texture page, so the record holds
        // the size of the whole page and not of the region. The lookup waits until the finish step
        // because a [texture] section may come after the sprite that uses it.
        const TexturePage* page = frame ? &m.pages[m.entries[*frame].page] : nullptr;
        chunk.I32(page != nullptr ? static_cast<int32_t>(page->width) : 0);
        chunk.I32(page != nullptr ? static_cast<int32_t>(page->height) : 0);
        chunk.I32(0);
    }
    chunk.Align(4);
}

// Runs as the finish step. Each table of offsets is written before the records it points at, using
// labels that are bound when the records follow. TPAG has to come first, because the sprite,
// background and embedded records take their offsets from the labels set there. SPRT and TXTR are
// written even when empty, while BGND and EMBI appear only when they have content.
void WriteAll(Game& g) {
    SpriteModel& m = g.State<SpriteModel>();
    // Entries first, so that sprites and embedded images can point at them.
    Chunk& pages = g.ChunkFor("TPAG");
    pages.U32(static_cast<uint32_t>(m.entries.size()));
    // Iterates by non-const reference because the label is stored in the model itself, where the
    // code below and PageEntryLabel read it.
    for (PageEntry& entry : m.entries) {
        entry.label = g.NewLabel();
        pages.OffsetOf(entry.label);
    }
    for (const PageEntry& e : m.entries) {
        pages.Bind(e.label);
        // Width and height appear twice on purpose: first as the size of the region on the page,
        // then as its size inside the frame. Equal values mean that the region is drawn unscaled.
        for (uint16_t v : {e.x, e.y, e.width, e.height, e.xOffset, e.yOffset, e.width, e.height,
                           e.untrimmedWidth, e.untrimmedHeight}) {
            pages.U16(v);
        }
        pages.U16(static_cast<uint16_t>(e.page));
        // An entry is eleven 16-bit words, or 22 bytes, so padding is needed for the next one to
        // start on a multiple of four.
        pages.Align(4);
    }
    Chunk& chunk = g.ChunkFor("SPRT");
    chunk.U32(static_cast<uint32_t>(m.sprites.size()));
    std::vector<LabelId> records;
    for (size_t i = 0; i < m.sprites.size(); ++i) {
        records.push_back(g.NewLabel());
        chunk.OffsetOf(records.back());
    }
    // One slot for each sprite, filled only for those that carry the record. The others keep
    // kNoLabel, so their header offset names nothing and no label is left unbound.
    std::vector<LabelId> slices(m.sprites.size(), kNoLabel);
    std::vector<LabelId> sequences(m.sprites.size(), kNoLabel);
    // A sprite's sequence record follows its data, 4 bytes after the offset that names it.
    auto writeSequence = [&](const SpriteDefinition& s, size_t i) {
        if (s.sequence.empty()) return;
        chunk.Bind(sequences[i]);
        chunk.U32(0);
        // The name is looked up only now, when all sections have been read, so a [sequence]
        // section may stand before or after the sprite. A name that matches none stops the build
        // with an error.
        if (!WriteSequenceRecord(g, chunk, s.sequence)) throw Error("sprite " + s.name + ": no [sequence " + s.sequence + "]");
    };
    for (size_t i = 0; i < m.sprites.size(); ++i) {
        const SpriteDefinition& s = m.sprites[i];
        // The label is needed before the header is written, because the header holds the offset
        // while the slice itself comes after the sprite's data.
        if (s.nineSlice) slices[i] = g.NewLabel();
        if (!s.sequence.empty()) sequences[i] = g.NewLabel();
        chunk.Bind(records[i]);
        chunk.StringRef(s.name);
        // The box goes out as left, right, bottom, top, which differs from the order of a bbox
        // line. Keep this order, since the record has no names to tell the words apart.
        for (int32_t v : {s.width, s.height, s.left, s.right, s.bottom, s.top}) chunk.I32(v);
        for (uint32_t v : {s.transparent, s.smooth, s.preload}) chunk.U32(v);
        for (int32_t v : {s.bboxMode, s.collision, s.xOrigin, s.yOrigin}) chunk.I32(v);
        const auto frameCount = static_cast<uint32_t>(s.frames.size());
        // The three forms differ in the word that follows the common fields: a frame count, a 0
        // followed by the count, or -1 followed by the version. That word is how a reader tells
        // them apart, so a count of 0 in the first form would look like the second.
        if (s.layout == -1) {
            chunk.U32(frameCount);
        } else if (s.layout == 0) {
            chunk.U32(0);
            chunk.U32(frameCount);
        } else {
            chunk.I32(-1);
            chunk.I32(s.layout);
            chunk.I32(s.vector ? 1 : s.skeleton ? 2 : 0);
            chunk.F32(s.speed);
            chunk.I32(s.speedType);
            // These offsets exist only from the layout that introduced them. SpriteSectionHandler
            // refuses a sequence or nine-slice with a lower layout, so a record is not written
            // without an offset leading to it.
            if (s.layout >= 2) chunk.OffsetOf(sequences[i]);
            if (s.layout >= 3) chunk.OffsetOf(slices[i]);
            if (s.vector) {
                // The data version, no page entries, the block.
                chunk.I32(s.vectorBlock.version);
                // The page entry count is written only for data versions from 8 on; for lower ones
                // the block follows the version directly.
                if (s.vectorBlock.version >= 8) chunk.U32(0);
                chunk.Bytes(s.vectorBlock.bytes.data(), s.vectorBlock.bytes.size());
                chunk.Align(4);
                if (s.nineSlice) WriteNineSlice(chunk, s, slices[i]);
                writeSequence(s, i);
                // A vector sprite ends here, without the frame list and mask count that the code
                // below writes for bitmap sprites. The skeleton branch ends the same way, as its
                // payload already holds the frames.
                continue;
            }
            if (s.skeleton) {
                WriteSkeletonPayload(chunk, s, m);
                if (s.nineSlice) WriteNineSlice(chunk, s, slices[i]);
                writeSequence(s, i);
                continue;
            }
            chunk.U32(frameCount);
        }
        for (const std::optional<size_t>& frame : s.frames) chunk.OffsetOf(frame ? m.entries[*frame].label : kNoLabel);
        // The masks follow their count without padding between them; only the end of the last one
        // is aligned. The record does not store their sizes, which follow from the box.
        chunk.U32(static_cast<uint32_t>(s.masks.size()));
        for (const std::vector<uint8_t>& mask : s.masks) chunk.Bytes(mask.data(), mask.size());
        chunk.Align(4);
        if (s.nineSlice) WriteNineSlice(chunk, s, slices[i]);
        writeSequence(s, i);
    }
    if (!m.backgrounds.empty()) {
        Chunk& chunk = g.ChunkFor("BGND");
        chunk.U32(static_cast<uint32_t>(m.backgrounds.size()));
        std::vector<LabelId> labels;
        for (size_t i = 0; i < m.backgrounds.size(); ++i) {
            labels.push_back(g.NewLabel());
            chunk.OffsetOf(labels.back());
        }
        for (size_t i = 0; i < m.backgrounds.size(); ++i) {
            const BackgroundDefinition& b = m.backgrounds[i];
            chunk.Bind(labels[i]);
            chunk.StringRef(b.name);
            for (uint32_t v : {b.transparent, b.smooth, b.preload}) chunk.U32(v);
            // A background without an image still gets its offset word, so the fields after it
            // keep their positions.
            chunk.OffsetOf(b.entry ? m.entries[*b.entry].label : kNoLabel);
            chunk.U32(b.version);
            // Skips the tile fields for versions 0 and 1, whose records end with the version word.
            if (b.version <= 1) continue;
            for (int32_t v : {b.tileWidth, b.tileHeight, b.separatorH, b.separatorV, b.columns, b.framesPerTile,
                              b.tileCount, b.sprite}) {
                chunk.I32(v);
            }
            chunk.U64(static_cast<uint64_t>(b.frameLength));
            // No count is written just before the numbers: it follows from tileCount and
            // framesPerTile above, which is why BackgroundSection checks the list against their
            // product.
            for (int32_t tile : b.tiles) chunk.I32(tile);
        }
    }
    if (!m.embedded.empty()) {
        Chunk& embedded = g.ChunkFor("EMBI");
        embedded.U32(1);
        embedded.U32(static_cast<uint32_t>(m.embedded.size()));
        for (const EmbeddedDefinition& e : m.embedded) {
            embedded.StringRef(e.name);
            embedded.OffsetOf(m.entries[e.entry].label);
        }
    }
    Chunk& textures = g.ChunkFor("TXTR");
    textures.U32(static_cast<uint32_t>(m.pages.size()));
    std::vector<LabelId> pageRecords, pageData;
    for (size_t i = 0; i < m.pages.size(); ++i) {
        pageRecords.push_back(g.NewLabel());
        // A page kept in an external file gets no data label, so its record has a data length of 0
        // and an offset that names nothing.
        pageData.push_back(m.pages[i].data.empty() ? kNoLabel : g.NewLabel());
        textures.OffsetOf(pageRecords.back());
    }
    for (size_t i = 0; i < m.pages.size(); ++i) {
        const TexturePage& p = m.pages[i];
        textures.Bind(pageRecords[i]);
        textures.U32(p.flags);
        textures.I32(p.mip);
        textures.U32(static_cast<uint32_t>(p.data.size()));
        textures.U32(p.width);
        textures.U32(p.height);
        textures.I32(p.groupPage);
        textures.OffsetOf(pageData[i]);
    }
    // The image bytes come after all the page records, each block aligned on its own. Pages
    // without data are skipped here just as they were given no label above.
    for (size_t i = 0; i < m.pages.size(); ++i) {
        if (m.pages[i].data.empty()) continue;
        textures.Align(4);
        textures.Bind(pageData[i]);
        textures.Bytes(m.pages[i].data.data(), m.pages[i].data.size());
    }
}

// Reads one [texture] section and appends its page, which thereby receives the next page number.
// Lines are applied in order and a later one wins: a size line after a PNG's file line replaces
// the size from the header, while one before it is itself replaced.
void TextureSection(const Section& section, Game& game) {
    TexturePage page;
    bool placed = false;
    for (const Line& line : section.lines) {
        const std::string key = line.Key();
        if (key == "file") {
            const Token value = SingleValue(line);
            if (value.kind != Token::Kind::Text) line.Fail("expected a quoted file name");
            try {
                // The name is taken relative to the section's directory. A read error is reported
                // through the line, so the message points at the text that named the file.
                page.data = ReadBinaryFile(JoinPath(section.directory, value.text));
            } catch (const Error& e) {
                line.Fail(e.what());
            }
            // A PNG's size is in its header; other data give their size with `size`.
            if (page.data.size() >= 24 && page.data[0] == 0x89 && page.data[1] == 'P') {
                page.width = BigEndian32(page.data, 16);
                page.height = BigEndian32(page.data, 20);
            }
            placed = true;
        } else if (key == "external" || key == "size") {
            const std::vector<Token> v = Count(line, 2);
            page.width = static_cast<uint32_t>(ToInt(v[0], line, 0, UINT32_MAX));
            page.height = static_cast<uint32_t>(ToInt(v[1], line, 0, UINT32_MAX));
            // Only `external` counts as giving the page a source. `size` just states dimensions,
            // and a section with nothing else is refused below.
            placed |= key == "external";
        } else if (key == "group_page") {
            page.groupPage = Int(SingleValue(line), line);
        } else if (key == "mip") {
            page.mip = Int(SingleValue(line), line);
        } else if (key == "flags") {
            page.flags = static_cast<uint32_t>(ToInt(SingleValue(line), line, 0, UINT32_MAX));
        } else {
            line.Fail("unknown texture line \"" + key + "\" (file external size group_page mip flags)");
        }
    }
    if (!placed) section.Fail("a texture needs `file = \"...\"` or `external = WIDTH HEIGHT`");
    game.State<SpriteModel>().pages.push_back(std::move(page));
    game.AtFinish("sprites", 0, WriteAll);
}

// frame = PAGE X Y W H [XOFFSET YOFFSET] | none
std::optional<size_t> FrameEntry(const Line& line, const SpriteDefinition& sprite, SpriteModel& model) {
    const std::vector<Token> v = line.Values();
    if (v.size() == 1 && v[0].IsWord("none")) return std::nullopt;
    if (v.size() != 5 && v.size() != 7) line.Fail("expected PAGE X Y WIDTH HEIGHT [XOFFSET YOFFSET], or none");
    PageEntry entry;
    entry.page = static_cast<int32_t>(ToInt(v[0], line, 0, INT16_MAX));
    // The pointers follow the order of the values on the line, so value i goes to field i - 1,
    // value 0 being the page. With five values the loop stops after the height and leaves the
    // offsets at 0.
    uint16_t* fields[] = {&entry.x, &entry.y, &entry.width, &entry.height, &entry.xOffset, &entry.yOffset};
    for (size_t i = 1; i < v.size(); ++i) *fields[i - 1] = static_cast<uint16_t>(ToInt(v[i], line, 0, UINT16_MAX));
    entry.untrimmedWidth = static_cast<uint16_t>(sprite.width);
    entry.untrimmedHeight = static_cast<uint16_t>(sprite.height);
    model.entries.push_back(entry);
    return model.entries.size() - 1;
}

// mask = "ROW" "ROW" ...: one mask, a text per box row, '#' for a solid pixel.
std::vector<uint8_t> Mask(const Line& line, const SpriteDefinition& s) {
    const std::vector<Token> rows = line.Values();
    const int32_t boxWidth = s.right - s.left + 1;
    const int32_t boxHeight = s.bottom - s.top + 1;
    if (boxWidth <= 0 || boxHeight <= 0) line.Fail("a mask needs a box given before it");
    if (static_cast<int32_t>(rows.size()) != boxHeight) line.Fail("a mask needs one text per box row");
    // Rounds up to whole bytes: a box 10 pixels wide needs (10 + 7) / 8 = 2 bytes a row.
    const int32_t stride = (boxWidth + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(stride * boxHeight), 0);
    for (int32_t y = 0; y < boxHeight; ++y) {
        const std::string& row = rows[y].text;
        if (rows[y].kind != Token::Kind::Text || static_cast<int32_t>(row.size()) != boxWidth) {
            line.Fail("each mask row is a text as wide as the box");
        }
        for (int32_t x = 0; x < boxWidth; ++x) {
            // For x = 9 this sets bit 0x80 >> 1 = 0x40 in the row's second byte. Characters other
            // than '#' leave the pixel empty.
            if (row[x] == '#') bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return bits;
}

// Applies one line to the sprite. Most keys just store a value, so their order is free, but frame
// and mask use the size and box read so far. Rules that tie several keys together are left to
// SpriteSectionHandler, which sees the finished sprite.
void ReadSpriteLine(const Line& line, const Section& section, SpriteDefinition& s, SpriteModel& model) {
    const std::string key = line.Key();
    if (key == "size") {
        const std::vector<Token> v = Count(line, 2);
        s.width = Int(v[0], line), s.height = Int(v[1], line);
        // The box follows the size until a bbox line is seen: size 32 16 gives right 31 and bottom
        // 15.
        if (!s.bboxGiven) s.right = s.width - 1, s.bottom = s.height - 1;
    } else if (key == "origin") {
        const std::vector<Token> v = Count(line, 2);
        s.xOrigin = Int(v[0], line), s.yOrigin = Int(v[1], line);
    } else if (key == "bbox") {
        const std::vector<Token> v = Count(line, 4);
        s.left = Int(v[0], line), s.top = Int(v[1], line), s.right = Int(v[2], line), s.bottom = Int(v[3], line);
        s.bboxGiven = true;
    } else if (key == "bbox_mode") {
        s.bboxMode = Int(SingleValue(line), line);
    } else if (key == "collision") {
        s.collision = Int(SingleValue(line), line);
    } else if (key == "transparent" || key == "smooth" || key == "preload") {
        const uint32_t value = ToBool(SingleValue(line), line) ? 1 : 0;
        (key == "transparent" ? s.transparent : key == "smooth" ? s.smooth : s.preload) = value;
    } else if (key == "layout") {
        const Token value = SingleValue(line);
        // The two words map to the values WriteAll tests for, -1 and 0. Numbers are limited to 1
        // to 3, so neither legacy form can be chosen by number.
        if (value.IsWord("legacy")) s.layout = -1;
        else if (value.IsWord("legacy_counted")) s.layout = 0;
        else s.layout = static_cast<int32_t>(ToInt(value, line, 1, 3));
    } else if (key == "speed") {
        const std::vector<Token> v = line.Values();
        if (v.empty() || v.size() > 2) line.Fail("expected SPEED [TYPE]");
        s.speed = static_cast<float>(ToDouble(v[0], line));
        if (v.size() == 2) s.speedType = Int(v[1], line);
    } else if (key == "frame") {
        s.frames.push_back(FrameEntry(line, s, model));
    } else if (key == "mask") {
        s.masks.push_back(Mask(line, s));
    } else if (key == "vector") {
        const Token value = SingleValue(line);
        if (value.kind != Token::Kind::Text) line.Fail("expected a quoted file name");
        try {
            const std::vector<uint8_t> json = ReadBinaryFile(JoinPath(section.directory, value.text));
            // The block is built while reading, so an error in the description is reported at this
            // line and not in the finish step.
            s.vectorBlock = BuildVectorBlock(std::string(json.begin(), json.end()));
        } catch (const Error& e) {
            line.Fail(e.what());
        }
        s.vector = true;
    } else if (key == "skeleton") {
        // "NAME.json": NAME.json and NAME.atlas beside the source.
        const Token value = SingleValue(line);
        // The length is tested first, because size() - 5 would wrap around for a shorter text.
        if (value.kind != Token::Kind::Text || value.text.size() < 5 ||
            value.text.compare(value.text.size() - 5, 5, ".json") != 0)
            line.Fail("expected a quoted \"NAME.json\"");
        try {
            const std::string path = JoinPath(section.directory, value.text);
            const std::vector<uint8_t> json = ReadBinaryFile(path);
            // Swaps the five characters of ".json" for ".atlas", so art/hero.json is paired with
            // art/hero.atlas.
            const std::vector<uint8_t> atlas = ReadBinaryFile(path.substr(0, path.size() - 5) + ".atlas");
            s.skeletonJson.assign(json.begin(), json.end());
            s.skeletonAtlas.assign(atlas.begin(), atlas.end());
            const std::string page = SkeletonFirstAtlasPage(s.skeletonAtlas);
            const size_t slash = path.find_last_of('/');
            // The page name is relative to the skeleton's own directory: art/hero.json with the
            // page hero.png gives art/hero.png. Without a slash in the path the name is used
            // alone.
            const std::string pagePath = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + page;
            // Cleared so that the image of an earlier skeleton line does not remain when this one
            // has none.
            s.skeletonPageImage.clear();
            // A missing image is not an error yet, as only versions below 2 need it and
            // skeleton_version may come on a later line.
            if (!page.empty() && std::ifstream(pagePath).good()) s.skeletonPageImage = ReadBinaryFile(pagePath);
        } catch (const Error& e) {
            line.Fail(e.what());
        }
        s.skeleton = true;
    } else if (key == "skeleton_version") {
        s.skeletonVersion = Int(SingleValue(line), line);
    } else if (key == "nineslice") {
        const std::vector<Token> v = Count(line, 4);
        for (size_t k = 0; k < 4; ++k) s.sliceMargins[k] = Int(v[k], line);
        s.nineSlice = true;
    } else if (key == "sequence") {
        s.sequence = SingleValue(line).text;
    } else if (key == "nineslice_enabled") {
        s.sliceEnabled = ToBool(SingleValue(line), line) ? 1 : 0;
        // Any of the three nine-slice keys turns the record on; values not given keep their
        // defaults, such as margins of 0.
        s.nineSlice = true;
    } else if (key == "tilemodes") {
        const std::vector<Token> v = Count(line, 5);
        for (size_t k = 0; k < 5; ++k) s.sliceModes[k] = Int(v[k], line);
        s.nineSlice = true;
    } else {
        line.Fail("unknown sprite line \"" + key +
                  "\" (size origin bbox bbox_mode collision transparent smooth preload layout speed frame mask "
                  "nineslice nineslice_enabled tilemodes vector skeleton skeleton_version sequence)");
    }
}

void SpriteSectionHandler(const Section& section, Game& game) {
    if (section.args.size() != 1 || section.args[0].kind != Token::Kind::Word) section.Fail("expected [sprite NAME]");
    SpriteModel& model = game.State<SpriteModel>();
    SpriteDefinition sprite;
    sprite.name = section.args[0].text;
    // Each line is read before any rule is checked, so that a layout line, for example, may come
    // after the lines that depend on it.
    for (const Line& line : section.lines) ReadSpriteLine(line, section, sprite, model);
    if (sprite.layout == -1 && sprite.frames.empty()) section.Fail("layout legacy takes its frame count as the marker: it needs frames");
    if (sprite.nineSlice && sprite.layout < 3) section.Fail("only layout 3 records carry a nine-slice");
    if (!sprite.sequence.empty() && sprite.layout < 2) section.Fail("only layout 2 and later records carry a sequence");
    if (sprite.vector && (sprite.layout < 1 || !sprite.frames.empty() || !sprite.masks.empty()))
        section.Fail("a vector sprite has a versioned layout and no frames or masks");
    if (sprite.skeleton && (sprite.layout < 1 || sprite.vector || !sprite.masks.empty()))
        section.Fail("a skeleton sprite has a versioned layout, no masks, and is not a vector sprite");
    int32_t pageWidth = 0, pageHeight = 0;
    // The measured size is not kept; the call only makes sure that WriteSkeletonPayload will find
    // a usable PNG header when it reads the size again.
    if (sprite.skeleton && sprite.skeletonVersion < 2 && !SkeletonPngSize(sprite.skeletonPageImage, pageWidth, pageHeight))
        section.Fail("a single-image skeleton (skeleton_version below 2) needs its atlas's first page, a PNG, beside the atlas");
    model.sprites.push_back(std::move(sprite));
    game.AtFinish("sprites", 0, WriteAll);
}

// [embedded NAME] with `frame = PAGE X Y WIDTH HEIGHT`: an embedded image.
void EmbeddedSection(const Section& section, Game& game) {
    if (section.args.size() != 1) section.Fail("expected [embedded NAME]");
    if (section.lines.size() != 1 || section.lines[0].Key() != "frame") section.Fail("expected one frame line");
    SpriteModel& model = game.State<SpriteModel>();
    const Line& line = section.lines[0];
    // A stand-alone image has no sprite size, so the region's own width and height serve as the
    // frame size for FrameEntry.
    SpriteDefinition size;
    const std::vector<Token> v = line.Values();
    if (v.size() != 5) line.Fail("expected PAGE X Y WIDTH HEIGHT");
    size.width = static_cast<int32_t>(ToInt(v[3], line, 0, UINT16_MAX));
    size.height = static_cast<int32_t>(ToInt(v[4], line, 0, UINT16_MAX));
    // FrameEntry returns nothing only for a line with the single value `none`, and the check for
    // five values above has ruled that out, so the result can be dereferenced.
    model.embedded.push_back({section.args[0].text, *FrameEntry(line, size, model)});
    game.AtFinish("sprites", 0, WriteAll);
}

void ReadBackgroundLine(const Line& line, BackgroundDefinition& b, SpriteModel& model) {
    const std::string key = line.Key();
    if (key == "frame") {
        const std::vector<Token> v = line.Values();
        SpriteDefinition size;
        // The region's size becomes the frame size, as for embedded images. With fewer values
        // there is no size to read: FrameEntry then accepts `none` or reports the error.
        if (v.size() >= 5) {
            size.width = static_cast<int32_t>(ToInt(v[3], line, 0, UINT16_MAX));
            size.height = static_cast<int32_t>(ToInt(v[4], line, 0, UINT16_MAX));
        }
        b.entry = FrameEntry(line, size, model);
    } else if (key == "transparent" || key == "smooth" || key == "preload") {
        const uint32_t value = ToBool(SingleValue(line), line) ? 1 : 0;
        (key == "transparent" ? b.transparent : key == "smooth" ? b.smooth : b.preload) = value;
    } else if (key == "version") {
        b.version = static_cast<uint32_t>(ToInt(SingleValue(line), line, 0, UINT32_MAX));
    } else if (key == "tile") {
        const std::vector<Token> v = Count(line, 2);
        b.tileWidth = Int(v[0], line), b.tileHeight = Int(v[1], line);
    } else if (key == "separators") {
        const std::vector<Token> v = Count(line, 2);
        b.separatorH = Int(v[0], line), b.separatorV = Int(v[1], line);
    } else if (key == "columns") {
        b.columns = Int(SingleValue(line), line);
    } else if (key == "frames_per_tile") {
        b.framesPerTile = Int(SingleValue(line), line);
    } else if (key == "tile_count") {
        b.tileCount = Int(SingleValue(line), line);
    } else if (key == "sprite") {
        b.sprite = Int(SingleValue(line), line);
    } else if (key == "frame_length") {
        b.frameLength = ToInt(SingleValue(line), line, INT64_MIN, INT64_MAX);
    } else if (key == "tiles") {
        for (const Token& t : line.Values()) b.tiles.push_back(Int(t, line));
    } else {
        line.Fail("unknown background line \"" + key +
                  "\" (frame transparent smooth preload version tile separators columns frames_per_tile tile_count "
                  "sprite frame_length tiles)");
    }
}

// [background NAME]: a background and its tileset.
void BackgroundSection(const Section& section, Game& game) {
    if (section.args.size() != 1) section.Fail("expected [background NAME]");
    SpriteModel& model = game.State<SpriteModel>();
    BackgroundDefinition background;
    background.name = section.args[0].text;
    for (const Line& line : section.lines) ReadBackgroundLine(line, background, model);
    // Version 0 and 1 records do not store tiles, so the rule applies from 2 on. With 4 tiles of 2
    // frames each the list needs 8 numbers, and with both counts left at 0 it must be empty.
    if (background.version > 1 &&
        background.tiles.size() != static_cast<size_t>(background.tileCount) * static_cast<size_t>(background.framesPerTile)) {
        section.Fail("tiles needs tile_count x frames_per_tile numbers");
    }
    model.backgrounds.push_back(std::move(background));
    game.AtFinish("sprites", 0, WriteAll);
}

// These objects tie the word in a section's brackets to its handler through their constructors.
// Nothing else here refers to them by name.
SectionRegistration s_texture("texture", TextureSection);
SectionRegistration s_background("background", BackgroundSection);
SectionRegistration s_embedded("embedded", EmbeddedSection);
SectionRegistration s_sprite("sprite", SpriteSectionHandler);

} // namespace

// Lets other section handlers place an image on a page without a sprite. The region is taken as
// untrimmed, so its size is also the frame size and the offsets stay 0. It returns the index to
// hand to PageEntryLabel, and it registers WriteAll so that the entry is written even if no
// section of this kind occurs.
size_t AddPageEntry(Game& game, int32_t page, uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    SpriteModel& model = game.State<SpriteModel>();
    PageEntry entry;
    entry.page = page;
    entry.x = x, entry.y = y, entry.width = width, entry.height = height;
    entry.untrimmedWidth = width, entry.untrimmedHeight = height;
    model.entries.push_back(entry);
    game.AtFinish("sprites", 0, WriteAll);
    return model.entries.size() - 1;
}

// Gives the label for an offset to the entry. Call it after WriteAll has run, since before that
// the answer is kNoLabel. An index outside the list throws std::out_of_range.
LabelId PageEntryLabel(Game& game, size_t entry) { return game.State<SpriteModel>().entries.at(entry).label; }

} // namespace gamebuild
