#pragma once
// The views and layers of a [room] section: `view =`, `layer =` and the
// element lines that follow a layer (backgrounds, instance ids, sprites,
// legacy tiles, sequences, particle systems, texts, a tilemap with its
// cells, an effect with its parameters), and how they are written into a
// room record.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/Source.h"

namespace gamebuild {

struct ViewDefinition {
    bool visible = true;
    int32_t view[4] = {0, 0, 640, 480};
    int32_t port[4] = {0, 0, 640, 480};
    int32_t border[2] = {32, 32};
    int32_t speed[2] = {-1, -1};
    int32_t follow = -1;
};

// One element record of an assets layer, kept as the words it writes.
struct AssetRecord {
    enum class Kind { Tile, Sprite, Sequence, Particles, Text } kind;
    std::string name;
    std::string text;
    std::vector<uint32_t> words;  // the record after its name (and text)
};

struct EffectParam {
    int32_t kind = 0;  // 0 float, 1 colour, 2 string, 3 other
    std::string name;
    std::optional<std::string> value;
};

struct LayerDefinition {
    std::string name;
    int32_t type = 2;
    int32_t id = -1;  // -1: the next free id
    int32_t depth = 0;
    float x = 0, y = 0, hspeed = 0, vspeed = 0;
    bool visible = true;
    bool effectEnabled = true;
    std::string effect;  // empty: none
    std::vector<EffectParam> params;
    // Type data.
    std::vector<uint32_t> background;  // 10 words once given
    std::vector<int32_t> members;      // instance ids
    std::vector<AssetRecord> assets;
    int32_t tileset = -1;
    int32_t tilemapWidth = 0, tilemapHeight = 0;
    std::vector<uint32_t> cells;
    std::optional<std::vector<uint8_t>> rawCells;  // run-length bytes as given
    Line line;
};

// Reads a line of a room section that belongs to its views or layers;
// false when the key is not one of them. `layers` grows with `layer =`
// lines; element lines act on its last entry.
bool ReadRoomLayerLine(const Line& line, std::vector<ViewDefinition>& views, std::vector<LayerDefinition>& layers);

// Run-length form of tile words: runs of equal words as repeat packets,
// the rest as literal packets.
std::vector<uint8_t> EncodeTileCells(const std::vector<uint32_t>& cells);

// Gives every layer without an id the next id after the highest one used.
void AssignLayerIds(std::vector<LayerDefinition*>& layers);

// Writes a counted list of view records; the label names the list.
void WriteViews(Game& game, Chunk& chunk, LabelId list, const std::vector<ViewDefinition>& views);
// Writes a counted list of layer records; the label names the list.
void WriteLayers(Game& game, Chunk& chunk, LabelId list, const std::vector<LayerDefinition>& layers);

}  // namespace gamebuild
