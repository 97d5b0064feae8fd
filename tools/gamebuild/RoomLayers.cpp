// Views and layers of a room: reading their lines and writing their records.
#include "tools/gamebuild/RoomLayers.h"

#include <cstring>

namespace gamebuild {

namespace {

// Reads the view and layer lines of a room into definitions and writes those as records of offset
// tables. ReadRoomLayerLine sends each line to a reader by its key; lines that fill a layer apply
// to the layer read last, so their order in the section matters. Readers turn most content into
// the 32-bit words of the final record, floats as their bits, and the writers later copy these
// words out unchanged. Layer ids left negative have to be filled in by AssignLayerIds before
// WriteLayers runs, since it writes the ids as they stand.
uint32_t FloatBits(double value) {
    float f = static_cast<float>(value);
    uint32_t bits;
    // Copying the bytes gives the bit pattern without breaking the aliasing rules, as a pointer
    // cast would. 1.0 becomes 0x3F800000.
    std::memcpy(&bits, &f, 4);
    return bits;
}

int32_t Int(const Token& token, const Line& line) {
    return static_cast<int32_t>(ToInt(token, line, INT32_MIN, INT32_MAX));
}

// Colours need the full unsigned range: Int would refuse 0xFFFFFFFF, the value used as the default
// in the readers below.
uint32_t Colour(const Token& token, const Line& line) {
    return static_cast<uint32_t>(ToInt(token, line, 0, UINT32_MAX));
}

// Checks that an option has its values.
void Need(const Line& line, const std::vector<Token>& values, size_t at, size_t count, const std::string& word) {
    // `at` is the index of the first value after the word. With 11 values and "border" at 9, at is
    // 10 and count is 2, and 12 > 11 fails. Callers index the values straight after this call, so
    // it has to come first.
    if (at + count > values.size()) line.Fail("'" + word + "' needs " + std::to_string(count) + " value(s)");
}

// These numbers decide which content lines LastLayer accepts and which body WriteLayers writes. A
// token that is not one of the names is read as a number and not checked against the table.
int32_t LayerType(const Token& token, const Line& line) {
    static const struct {
        const char* name;
        int32_t type;
    } types[] = {{"background", 1}, {"instances", 2}, {"assets", 3}, {"tiles", 4}, {"path", 5}, {"effect", 6}};
    for (const auto& t : types)
        if (token.IsWord(t.name)) return t.type;
    return Int(token, line);
}

// Finds the layer that a content line belongs to. A type of 0 accepts a layer of any type, as
// effect and param lines need. The reference points into the vector, so it must not be kept beyond
// the next layer = line, which may move the elements.
LayerDefinition& LastLayer(const Line& line, std::vector<LayerDefinition>& layers, int32_t type, const char* what) {
    if (layers.empty()) line.Fail(std::string(what) + " needs a layer = line before it");
    LayerDefinition& layer = layers.back();
    if (type != 0 && layer.type != type) line.Fail(std::string(what) + " does not belong on layer '" + layer.name + "'");
    return layer;
}

void ReadView(const Line& line, const std::vector<Token>& values, std::vector<ViewDefinition>& views) {
    if (values.size() < 9) line.Fail("expected view = on/off VX VY VW VH PX PY PW PH [border H V] [speed H V] [follow N]");
    if (views.size() == 8) line.Fail("a room has at most 8 views");
    ViewDefinition view;
    view.visible = ToBool(values[0], line);
    // Values 1 to 4 are the view rectangle and 5 to 8 the port, so the optional settings start at
    // index 9.
    for (int i = 0; i < 4; ++i) view.view[i] = Int(values[1 + i], line);
    for (int i = 0; i < 4; ++i) view.port[i] = Int(values[5 + i], line);
    for (size_t i = 9; i < values.size();) {
        const std::string& word = values[i].text;
        if (word == "border" || word == "speed") {
            Need(line, values, i + 1, 2, word);
            // Both settings take two numbers, so they share this code and differ only in the array
            // that is filled. The index moves by 3: the word and its two values.
            int32_t* pair = word == "border" ? view.border : view.speed;
            pair[0] = Int(values[i + 1], line);
            pair[1] = Int(values[i + 2], line);
            i += 3;
        } else if (word == "follow") {
            Need(line, values, i + 1, 1, word);
            view.follow = Int(values[i + 1], line);
            i += 2;
        } else {
            line.Fail("unknown view setting '" + word + "'");
        }
    }
    views.push_back(view);
}

void ReadLayer(const Line& line, const std::vector<Token>& values, std::vector<LayerDefinition>& layers) {
    if (values.size() < 2) line.Fail("expected layer = NAME TYPE [id N] [depth N] [x X] [y Y] ...");
    LayerDefinition layer;
    // The line is kept because some faults show up only when the layer is written; WriteLayers
    // reports them against this line.
    layer.line = line;
    layer.name = values[0].text;
    layer.type = LayerType(values[1], line);
    // Every setting here is a word with exactly one value, hence the step of 2. A trailing word
    // without a value is stopped by Need before values[i + 1] is read.
    for (size_t i = 2; i < values.size(); i += 2) {
        const std::string& word = values[i].text;
        Need(line, values, i + 1, 1, word);
        const Token& v = values[i + 1];
        if (word == "id") layer.id = Int(v, line);
        else if (word == "depth") layer.depth = Int(v, line);
        else if (word == "x") layer.x = static_cast<float>(ToDouble(v, line));
        else if (word == "y") layer.y = static_cast<float>(ToDouble(v, line));
        else if (word == "hspeed") layer.hspeed = static_cast<float>(ToDouble(v, line));
        else if (word == "vspeed") layer.vspeed = static_cast<float>(ToDouble(v, line));
        else if (word == "visible") layer.visible = ToBool(v, line);
        else if (word == "fx") layer.effectEnabled = ToBool(v, line);
        else line.Fail("unknown layer setting '" + word + "'");
    }
    layers.push_back(layer);
}

void ReadBackground(const Line& line, const std::vector<Token>& values, LayerDefinition& layer) {
    if (values.empty()) line.Fail("expected background = SPRITE [settings]");
    bool visible = true, foreground = false, htiled = false, vtiled = false, stretch = false;
    uint32_t colour = 0xFFFFFFFFu;
    double index = 0, speed = 1;
    int32_t speedType = 0;
    for (size_t i = 1; i < values.size(); i += 2) {
        const std::string& word = values[i].text;
        Need(line, values, i + 1, 1, word);
        const Token& v = values[i + 1];
        if (word == "visible") visible = ToBool(v, line);
        else if (word == "foreground") foreground = ToBool(v, line);
        else if (word == "htiled") htiled = ToBool(v, line);
        else if (word == "vtiled") vtiled = ToBool(v, line);
        else if (word == "stretch") stretch = ToBool(v, line);
        else if (word == "colour") colour = Colour(v, line);
        else if (word == "index") index = ToDouble(v, line);
        else if (word == "speed") speed = ToDouble(v, line);
        else if (word == "speed_type") speedType = Int(v, line);
        else line.Fail("unknown background setting '" + word + "'");
    }
    // The order of these ten words is the order in the file. A second background line replaces the
    // first, and WriteLayers takes an empty list to mean that none was given.
    layer.background = {visible,
                        foreground,
                        static_cast<uint32_t>(Int(values[0], line)),
                        htiled,
                        vtiled,
                        stretch,
                        colour,
                        FloatBits(index),
                        FloatBits(speed),
                        static_cast<uint32_t>(speedType)};
}

// sprite = NAME SPRITE X Y [scale SX SY] [colour C] [speed F] [speed_type N] [index F] [angle F]
void ReadSprite(const Line& line, const std::vector<Token>& values, LayerDefinition& layer) {
    if (values.size() < 4) line.Fail("expected sprite = NAME SPRITE X Y [settings]");
    double sx = 1, sy = 1, speed = 1, index = 0, angle = 0;
    uint32_t colour = 0xFFFFFFFFu;
    int32_t speedType = 0;
    for (size_t i = 4; i < values.size();) {
        const std::string& word = values[i].text;
        // Only scale takes two values. The step at the end of the loop uses the same n, so a new
        // setting with two values must be added here as well as to the chain below.
        size_t n = word == "scale" ? 2 : 1;
        Need(line, values, i + 1, n, word);
        const Token& v = values[i + 1];
        if (word == "scale") {
            sx = ToDouble(v, line);
            sy = ToDouble(values[i + 2], line);
        } else if (word == "colour") colour = Colour(v, line);
        else if (word == "speed") speed = ToDouble(v, line);
        else if (word == "speed_type") speedType = Int(v, line);
        else if (word == "index") index = ToDouble(v, line);
        else if (word == "angle") angle = ToDouble(v, line);
        else line.Fail("unknown sprite setting '" + word + "'");
        i += 1 + n;
    }
    // The words follow the record's order and not the order on the line, so settings may be given
    // in any order. A negative coordinate keeps its bits through the cast: -1 is stored as
    // 0xFFFFFFFF.
    layer.assets.push_back({AssetRecord::Kind::Sprite, values[0].text, "",
                            {static_cast<uint32_t>(Int(values[1], line)), static_cast<uint32_t>(Int(values[2], line)),
                             static_cast<uint32_t>(Int(values[3], line)), FloatBits(sx), FloatBits(sy), colour,
                             FloatBits(speed), static_cast<uint32_t>(speedType), FloatBits(index), FloatBits(angle)}});
}

// tile = INDEX X Y SRCX SRCY W H [scale SX SY] [colour C]
void ReadTile(const Line& line, const std::vector<Token>& values, LayerDefinition& layer) {
    if (values.size() < 7) line.Fail("expected tile = INDEX X Y SRCX SRCY W H [scale SX SY] [colour C]");
    double sx = 1, sy = 1;
    uint32_t colour = 0xFFFFFFFFu;
    for (size_t i = 7; i < values.size();) {
        const std::string& word = values[i].text;
        size_t n = word == "scale" ? 2 : 1;
        Need(line, values, i + 1, n, word);
        if (word == "scale") {
            sx = ToDouble(values[i + 1], line);
            sy = ToDouble(values[i + 2], line);
        } else if (word == "colour") colour = Colour(values[i + 1], line);
        else line.Fail("unknown tile setting '" + word + "'");
        i += 1 + n;
    }
    AssetRecord record{AssetRecord::Kind::Tile, "", "", {}};
    // x, y, index, source x, source y, width, height, then words the reader
    // passes over.
    record.words = {static_cast<uint32_t>(Int(values[1], line)), static_cast<uint32_t>(Int(values[2], line)),
                    static_cast<uint32_t>(Int(values[0], line))};
    // Values 3 to 6 are the source position and the size. The index came first on the line but was
    // placed third in the record, after x and y.
    for (int i = 3; i < 7; ++i) record.words.push_back(static_cast<uint32_t>(Int(values[i], line)));
    record.words.insert(record.words.end(), {0u, 0u, FloatBits(sx), FloatBits(sy), colour});
    layer.assets.push_back(record);
}

// sequence = NAME INDEX X Y and particles = NAME INDEX X Y: placed at scale
// 1, colour 0xFFFFFFFF, no rotation.
void ReadPlaced(const Line& line, const std::vector<Token>& values, LayerDefinition& layer, AssetRecord::Kind kind) {
    if (values.size() != 4) line.Fail("expected NAME INDEX X Y");
    AssetRecord record{kind, values[0].text, "", {}};
    for (int i = 1; i < 4; ++i) record.words.push_back(static_cast<uint32_t>(Int(values[i], line)));
    record.words.insert(record.words.end(), {FloatBits(1), FloatBits(1), 0xFFFFFFFFu});
    // Only a sequence has these three words, and they must go in before the rotation, because the
    // words are written in the order they are stored. A sequence ends up with ten words and a
    // particles record with seven.
    if (kind == AssetRecord::Kind::Sequence) record.words.insert(record.words.end(), {FloatBits(1), 0u, 0u});
    record.words.push_back(FloatBits(0));  // rotation
    layer.assets.push_back(record);
}

// text = NAME FONT X Y "TEXT"
// text = NAME FONT X Y "TEXT" [scale SX SY] [angle F] [colour C] [origin X Y]
//        [align H V] [spacing CHAR LINE] [frame W H] [wrap on/off]
void ReadText(const Line& line, const std::vector<Token>& values, LayerDefinition& layer) {
    if (values.size() < 5) line.Fail("expected text = NAME FONT X Y \"TEXT\" [settings]");
    double sx = 1, sy = 1, angle = 0, ox = 0, oy = 0, charSpacing = 0, lineSpacing = 0, fw = -1, fh = -1;
    // The alignment packs two values into one word, the first in the low byte and the second in
    // the next: "align 1 2" gives 0x0201. Each is cut to 8 bits first, so a negative value cannot
    // spill into the other bits.
    uint32_t colour = 0xFFFFFFFFu, alignment = 0, wrap = 0;
    for (size_t i = 5; i < values.size();) {
        const std::string& word = values[i].text;
        // A word missing from this test counts as having one value, so a new setting that reads
        // values[i + 2] must be listed here for Need to cover it.
        const bool pair = word == "scale" || word == "origin" || word == "align" || word == "spacing" ||
                          word == "frame";
        size_t n = pair ? 2 : 1;
        Need(line, values, i + 1, n, word);
        const Token& a = values[i + 1];
        if (word == "scale") sx = ToDouble(a, line), sy = ToDouble(values[i + 2], line);
        else if (word == "origin") ox = ToDouble(a, line), oy = ToDouble(values[i + 2], line);
        else if (word == "spacing") charSpacing = ToDouble(a, line), lineSpacing = ToDouble(values[i + 2], line);
        else if (word == "frame") fw = ToDouble(a, line), fh = ToDouble(values[i + 2], line);
        else if (word == "align")
            alignment = (static_cast<uint32_t>(Int(a, line)) & 0xFF) |
                        (static_cast<uint32_t>(Int(values[i + 2], line)) & 0xFF) << 8;
        else if (word == "angle") angle = ToDouble(a, line);
        else if (word == "colour") colour = Colour(a, line);
        else if (word == "wrap") wrap = ToBool(a, line) ? 1 : 0;
        else line.Fail("unknown text setting '" + word + "'");
        i += 1 + n;
    }
    AssetRecord record{AssetRecord::Kind::Text, values[0].text, values[4].text, {}};
    // The placement words before the text, the layout words after it.
    record.words = {static_cast<uint32_t>(Int(values[2], line)), static_cast<uint32_t>(Int(values[3], line)),
                    static_cast<uint32_t>(Int(values[1], line)), FloatBits(sx), FloatBits(sy), FloatBits(angle),
                    colour, FloatBits(ox), FloatBits(oy), alignment, FloatBits(charSpacing), FloatBits(lineSpacing),
                    FloatBits(fw), FloatBits(fh), wrap};
    layer.assets.push_back(record);
}

void WriteU32s(Chunk& chunk, const std::vector<uint32_t>& words) {
    for (uint32_t w : words) chunk.U32(w);
}

// Writes the layer's assets of one kind: a count, the offsets, then the records. The list label is
// bound even when nothing matches, because the layer record already refers to it; such a list is
// just a count of 0.
void WriteAssetList(Game& game, Chunk& chunk, LabelId list, const LayerDefinition& layer, AssetRecord::Kind kind) {
    // The pointers go into layer.assets, which must not change while they are in use; the const
    // layer sees to that here.
    std::vector<const AssetRecord*> records;
    for (const AssetRecord& r : layer.assets)
        if (r.kind == kind) records.push_back(&r);
    chunk.Bind(list);
    chunk.U32(static_cast<uint32_t>(records.size()));
    std::vector<LabelId> labels;
    for (size_t i = 0; i < records.size(); ++i) {
        labels.push_back(game.NewLabel());
        chunk.OffsetOf(labels.back());
    }
    for (size_t i = 0; i < records.size(); ++i) {
        const AssetRecord& r = *records[i];
        chunk.Bind(labels[i]);
        // Tiles are the one kind without a name, so their record starts directly with the words.
        if (kind == AssetRecord::Kind::Tile) {
            WriteU32s(chunk, r.words);
            continue;
        }
        chunk.StringRef(r.name);
        if (kind != AssetRecord::Kind::Text) {
            WriteU32s(chunk, r.words);
            continue;
        }
        // A text record holds its text between the placement and the layout.
        WriteU32s(chunk, {r.words.begin(), r.words.begin() + 9});
        // The split at 9 is tied to the order in ReadText: x, y, font, two scales, angle, colour
        // and two origins come before the text, and the six words from the alignment on come after
        // it. A word added there may move the split.
        chunk.StringRef(r.text);
        WriteU32s(chunk, {r.words.begin() + 9, r.words.end()});
    }
}

}  // namespace

// Returns false for a key that is not one of its own, so the caller can try it elsewhere; a known
// key with bad content fails on the line instead. The layer check in LastLayer runs before the
// content is parsed, because it is evaluated as an argument of the reader.
bool ReadRoomLayerLine(const Line& line, std::vector<ViewDefinition>& views, std::vector<LayerDefinition>& layers) {
    const std::string key = line.Key();
    const std::vector<Token> values = line.Values();
    if (key == "view") ReadView(line, values, views);
    else if (key == "layer") ReadLayer(line, values, layers);
    else if (key == "background") ReadBackground(line, values, LastLayer(line, layers, 1, "background"));
    else if (key == "member") {
        LayerDefinition& layer = LastLayer(line, layers, 2, "member");
        for (const Token& v : values) layer.members.push_back(Int(v, line));
    } else if (key == "sprite") ReadSprite(line, values, LastLayer(line, layers, 3, "sprite"));
    else if (key == "tile") ReadTile(line, values, LastLayer(line, layers, 3, "tile"));
    else if (key == "sequence") ReadPlaced(line, values, LastLayer(line, layers, 3, "sequence"), AssetRecord::Kind::Sequence);
    else if (key == "particles")
        ReadPlaced(line, values, LastLayer(line, layers, 3, "particles"), AssetRecord::Kind::Particles);
    else if (key == "text") ReadText(line, values, LastLayer(line, layers, 3, "text"));
    else if (key == "tilemap") {
        LayerDefinition& layer = LastLayer(line, layers, 4, "tilemap");
        if (values.size() != 3) line.Fail("expected tilemap = TILESET WIDTH HEIGHT");
        layer.tileset = Int(values[0], line);
        layer.tilemapWidth = Int(values[1], line);
        layer.tilemapHeight = Int(values[2], line);
    } else if (key == "cells") {
        LayerDefinition& layer = LastLayer(line, layers, 4, "cells");
        // Accepts signed and unsigned spellings of the same 32 bits, so -1 and 4294967295 give the
        // same cell. Several cells lines add to one list.
        for (const Token& v : values) layer.cells.push_back(static_cast<uint32_t>(ToInt(v, line, INT32_MIN, UINT32_MAX)));
    } else if (key == "rle") {
        LayerDefinition& layer = LastLayer(line, layers, 4, "rle");
        // Having rawCells at all, even empty, makes WriteLayers use these bytes instead of
        // encoding the cells. Further rle lines append to the same bytes.
        if (!layer.rawCells) layer.rawCells.emplace();
        for (const Token& v : values) layer.rawCells->push_back(static_cast<uint8_t>(ToInt(v, line, 0, 255)));
    } else if (key == "effect") {
        if (values.size() != 1) line.Fail("expected effect = TYPE");
        LastLayer(line, layers, 0, "effect").effect = values[0].text;
    } else if (key == "param") {
        LayerDefinition& layer = LastLayer(line, layers, 0, "param");
        if (values.size() < 2 || values.size() > 3) line.Fail("expected param = float|colour|string|other NAME [VALUE]");
        EffectParam param;
        const std::string& kind = values[0].text;
        // The number of the kind is written to the file as it is; -1 only marks an unknown word
        // and fails on the next line.
        param.kind = kind == "float" ? 0 : kind == "colour" ? 1 : kind == "string" ? 2 : kind == "other" ? 3 : -1;
        if (param.kind < 0) line.Fail("unknown parameter type '" + kind + "'");
        param.name = values[1].text;
        // Left unset when there are just two values, which WriteLayers turns into 0 in place of a
        // string reference.
        if (values.size() == 3) param.value = values[2].text;
        layer.params.push_back(param);
    } else return false;
    return true;
}

// Packs the cells as runs and literal blocks, each opened by a count byte. For 5 5 5 7 8 8 the
// output is 0x82 and the word 5, 0x01 and the word 7, then 0x81 and the word 8. No cells give no
// bytes.
std::vector<uint8_t> EncodeTileCells(const std::vector<uint32_t>& cells) {
    std::vector<uint8_t> out;
    auto word = [&out](uint32_t w) {
        // The lowest byte goes first, so the result does not depend on the byte order of the
        // machine running the tool.
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(w >> (8 * b)));
    };
    size_t i = 0;
    while (i < cells.size()) {
        size_t run = 1;
        while (i + run < cells.size() && cells[i + run] == cells[i] && run < 128) ++run;
        if (run >= 2) {
            // The high bit marks a run and the low seven bits hold its length less one. That is
            // why a run stops at 128, which gives 0xFF; a longer one continues in a new block.
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            word(cells[i]);
            i += run;
            continue;
        }
        // Literal words up to the next run of two.
        size_t start = i;
        while (i < cells.size() && i - start < 127 && !(i + 1 < cells.size() && cells[i + 1] == cells[i])) ++i;
        // A literal count has the high bit clear, so it may not exceed 127. It is never 0: this
        // point is reached only if the next cell differs or there is none, so the loop above takes
        // at least one cell and the outer loop moves on.
        out.push_back(static_cast<uint8_t>(i - start));
        for (size_t k = start; k < i; ++k) word(cells[k]);
    }
    return out;
}

// Gives each layer with a negative id the next number above the highest in use. Ids -1, 5, -1
// become 6, 5, 7; if none is set, numbering starts at 1. The highest must be found over all layers
// first, or a new id could meet one set later in the list. Ids that are already set are neither
// changed nor compared for duplicates.
void AssignLayerIds(std::vector<LayerDefinition*>& layers) {
    int32_t highest = 0;
    for (const LayerDefinition* layer : layers)
        if (layer->id > highest) highest = layer->id;
    for (LayerDefinition* layer : layers)
        if (layer->id < 0) layer->id = ++highest;
}

// Binds the caller's label here, so the room's reference to its views leads to the count. The
// offsets come before the records, so labels are made first and bound as each record starts.
void WriteViews(Game& game, Chunk& chunk, LabelId list, const std::vector<ViewDefinition>& views) {
    chunk.Bind(list);
    chunk.U32(static_cast<uint32_t>(views.size()));
    std::vector<LabelId> labels;
    for (size_t i = 0; i < views.size(); ++i) {
        labels.push_back(game.NewLabel());
        chunk.OffsetOf(labels.back());
    }
    for (size_t i = 0; i < views.size(); ++i) {
        const ViewDefinition& v = views[i];
        chunk.Bind(labels[i]);
        chunk.U32(v.visible ? 1u : 0u);
        for (int32_t n : v.view) chunk.I32(n);
        for (int32_t n : v.port) chunk.I32(n);
        for (int32_t n : v.border) chunk.I32(n);
        for (int32_t n : v.speed) chunk.I32(n);
        chunk.I32(v.follow);
    }
}

// Each record is a common head followed by a body that depends on the type. Nested lists go out
// directly after their layer's body, and the next layer's own label marks where it starts.
void WriteLayers(Game& game, Chunk& chunk, LabelId list, const std::vector<LayerDefinition>& layers) {
    chunk.Bind(list);
    chunk.U32(static_cast<uint32_t>(layers.size()));
    std::vector<LabelId> labels;
    for (size_t i = 0; i < layers.size(); ++i) {
        labels.push_back(game.NewLabel());
        chunk.OffsetOf(labels.back());
    }
    for (size_t i = 0; i < layers.size(); ++i) {
        const LayerDefinition& layer = layers[i];
        chunk.Bind(labels[i]);
        chunk.StringRef(layer.name);
        chunk.I32(layer.id);
        chunk.I32(layer.type);
        chunk.I32(layer.depth);
        chunk.F32(layer.x);
        chunk.F32(layer.y);
        chunk.F32(layer.hspeed);
        chunk.F32(layer.vspeed);
        chunk.U32(layer.visible ? 1u : 0u);
        chunk.U32(layer.effectEnabled ? 1u : 0u);
        if (layer.effect.empty()) chunk.U32(0);
        else chunk.StringRef(layer.effect);
        chunk.U32(static_cast<uint32_t>(layer.params.size()));
        for (const EffectParam& p : layer.params) {
            chunk.I32(p.kind);
            chunk.StringRef(p.name);
            if (p.value) chunk.StringRef(*p.value);
            else chunk.U32(0);
        }
        switch (layer.type) {
        case 1:
            // This can be checked only now, since the background line comes after the layer line
            // and may be missing altogether.
            if (layer.background.empty()) layer.line.Fail("a background layer needs a background = line");
            WriteU32s(chunk, layer.background);
            break;
        case 2:
            chunk.U32(static_cast<uint32_t>(layer.members.size()));
            for (int32_t id : layer.members) chunk.I32(id);
            break;
        case 3: {
            LabelId lists[5];
            for (LabelId& l : lists) {
                l = game.NewLabel();
                // The five offsets have to stand together before any of the lists, so the labels
                // are created here and bound in the second loop.
                chunk.OffsetOf(l);
            }
            // The position in this array decides which offset leads to which kind, so the order is
            // part of the format and must not follow the order of the enum.
            const AssetRecord::Kind kinds[5] = {AssetRecord::Kind::Tile, AssetRecord::Kind::Sprite,
                                                AssetRecord::Kind::Sequence, AssetRecord::Kind::Particles,
                                                AssetRecord::Kind::Text};
            for (int k = 0; k < 5; ++k) WriteAssetList(game, chunk, lists[k], layer, kinds[k]);
            break;
        }
        case 4: {
            chunk.I32(layer.tileset);
            chunk.I32(layer.tilemapWidth);
            chunk.I32(layer.tilemapHeight);
            // Raw bytes are written as given and skip the count check below. Encoded cells must
            // match the size if a tileset is set: a 4 by 3 map needs 12 cells.
            std::vector<uint8_t> bytes = layer.rawCells ? *layer.rawCells : EncodeTileCells(layer.cells);
            if (!layer.rawCells && layer.tileset >= 0 &&
                layer.cells.size() != static_cast<size_t>(layer.tilemapWidth) * layer.tilemapHeight)
                layer.line.Fail("the tilemap has " + std::to_string(layer.tilemapWidth * layer.tilemapHeight) +
                                " cells but " + std::to_string(layer.cells.size()) + " are given");
            if (!bytes.empty()) chunk.Bytes(bytes.data(), bytes.size());
            // The blocks can end at any byte, so the padding brings the next layer record back to
            // a multiple of four.
            chunk.Align(4);
            break;
        }
        // Types without a case here, such as path and effect, consist of the common head alone.
        default: break;
        }
    }
}

}  // namespace gamebuild
