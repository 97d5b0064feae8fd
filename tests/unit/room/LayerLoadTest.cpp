// Room definitions built from builder-made ROOM chunks: the order, ids and
// kinds of their layers, the order of elements within a layer, how a live
// room copies them, the run-length tile cells, and damaged or unusual
// records.
#include <cstring>

#include "Files/Runner/GameImage.h"
#include "RoomTestEnv.h"
#include "tests/support/CaptureConsole.h"

namespace {

using Strings = std::vector<std::string>;

const char* const kLayeredRoom = R"(
[object obj_a]
[room rm_layers]
layer = Back background depth 100 id 7
background = 3 colour 0x80FFFFFF speed 2
layer = Things instances depth 0
instance = obj_a 10 10 id 100001
instance = obj_a 20 20 id 100002
layer = Deco assets depth 0
sprite = s1 1 5 6
sprite = s2 2 5 6
sprite = s3 3 5 6
tile = 4 0 0 0 0 16 16
text = t1 0 1 2 "hello"
layer = my_gui_layer path depth -50 id 1000
layer = gui_gui_layer_2 path depth -60
layer = Ground tiles depth 50
tilemap = 0 3 2
cells = 7 7 7 7 1 2
)";

CLayer* Named(CRoom* room, const char* name) {
    CLayer* layer = Layer_FindByName(room, name);
    EXPECT_NE(layer, nullptr) << name;
    return layer;
}

// A live room made from the definition, as the room start makes one.
struct LiveRoom {
    CRoom room;
    explicit LiveRoom(const CRoom* definition) { room.CreateFromDefinition(definition, false); }
    ~LiveRoom() { room.Free(); }
};

}  // namespace

TEST_F(RoomTest, LayersAreOrderedByDepthWithTheirKindsAndIds) {
    ASSERT_TRUE(Load(kLayeredRoom)) << output;
    CRoom* room = Room_GetDefinition(0);
    ASSERT_NE(room, nullptr);
    // Lowest depth first; the two layers of depth 0 keep their file order.
    EXPECT_EQ(LayerNames(room), (Strings{"gui_gui_layer_2@-60", "my_gui_layer@-50", "Things@0", "Deco@0",
                                         "Ground@50", "Back@100"}));
    const struct {
        const char* name;
        int32_t kind;
        int32_t id;
    } layers[] = {
        {"Back", LAYER_KIND_ORDINARY, 7},
        {"my_gui_layer", LAYER_KIND_GUI, 1000},
        // The test for the GUI-only name comes first; unnumbered layers take
        // the ids after the highest one given.
        {"Things", LAYER_KIND_ORDINARY, 1001},
        {"gui_gui_layer_2", LAYER_KIND_GUI_ONLY, 1003},
        {"GUI_GUI_LAYER_2", LAYER_KIND_GUI_ONLY, 1003},  // names are matched ignoring case
    };
    for (const auto& l : layers) {
        CLayer* layer = Named(room, l.name);
        if (layer == nullptr) continue;
        EXPECT_EQ(layer->m_kind, l.kind) << l.name;
        EXPECT_EQ(layer->m_id, l.id) << l.name;
        EXPECT_EQ(Layer_FindById(room, l.id), layer) << l.name;
    }
    // A layer made while running comes after every id of the file.
    EXPECT_EQ(Layer_GetHighestFileId(), 1004);
    CLayer* made = Layer_Create(nullptr, 0, "made");
    EXPECT_GT(made->m_id, Layer_GetHighestFileId());
    Layer_FreeResources(made);
    Layer_ReleaseLayer(made);
}

TEST_F(RoomTest, ElementsKeepTheirOrderInDefinitionsAndLiveCopies) {
    ASSERT_TRUE(Load(kLayeredRoom)) << output;
    CRoom* definition = Room_GetDefinition(0);
    // Read from the file, each section of a layer ends up reversed.
    EXPECT_EQ(ElementList(Named(definition, "Deco")), (Strings{"text:t1", "sprite:s3", "sprite:s2", "sprite:s1", "tile:4"}));
    EXPECT_EQ(ElementList(Named(definition, "Things")), (Strings{"instance:100002", "instance:100001"}));
    LiveRoom live(definition);
    // The copy is read from the definition, which turns the order back.
    EXPECT_EQ(ElementList(Named(&live.room, "Deco")), (Strings{"tile:4", "sprite:s1", "sprite:s2", "sprite:s3", "text:t1"}));
    EXPECT_EQ(LayerNames(&live.room), LayerNames(definition));
    // Elements and layers keep their ids in the copy, so an id names the
    // same element in both.
    for (CLayer* layer = definition->m_pFirstLayer; layer != nullptr; layer = layer->m_next) {
        CLayer* copy = Layer_FindById(&live.room, layer->m_id);
        ASSERT_NE(copy, nullptr) << layer->m_name;
        EXPECT_NE(copy, layer);
        for (CLayerElement* e = layer->m_firstElement; e != nullptr; e = e->m_next) {
            CLayer* holder = nullptr;
            CLayerElement* found = Layer_FindElement(&live.room, e->m_id, &holder);
            ASSERT_NE(found, nullptr) << layer->m_name << " element " << e->m_id;
            EXPECT_EQ(found->m_type, e->m_type);
            EXPECT_EQ(holder, copy);
        }
    }
    // The background's colour is split into blend and alpha.
    auto* bg = static_cast<CLayerBackgroundElement*>(Named(&live.room, "Back")->m_firstElement);
    ASSERT_NE(bg->m_data, nullptr);
    EXPECT_EQ(bg->m_data->blend, 0xFFFFFF);
    EXPECT_FLOAT_EQ(bg->m_data->alpha, 128.0f / 255.0f);
    EXPECT_EQ(bg->m_data->spriteIndex, 3);
}

TEST_F(RoomTest, LiveTilemapsHoldDecodedCellsOfTheirOwn) {
    ASSERT_TRUE(Load(kLayeredRoom)) << output;
    CRoom* definition = Room_GetDefinition(0);
    auto* stored = static_cast<CLayerTilemapElement*>(Named(definition, "Ground")->m_firstElement);
    ASSERT_EQ(stored->m_type, LAYER_ELEMENT_TILEMAP);
    // The definition keeps the cells in the file, in run-length form.
    EXPECT_TRUE(GameData_ContainsPointer(stored->m_cells));
    LiveRoom live(definition);
    auto* map = static_cast<CLayerTilemapElement*>(Named(&live.room, "Ground")->m_firstElement);
    ASSERT_EQ(map->m_type, LAYER_ELEMENT_TILEMAP);
    ASSERT_EQ(map->m_width * map->m_height, 6);
    EXPECT_FALSE(GameData_ContainsPointer(map->m_cells));
    EXPECT_EQ(std::vector<uint32_t>(map->m_cells, map->m_cells + 6), (std::vector<uint32_t>{7, 7, 7, 7, 1, 2}));
    // Changing the live cells leaves the definition's as they were.
    map->m_cells[0] = 3;
    LiveRoom again(definition);
    auto* fresh = static_cast<CLayerTilemapElement*>(Named(&again.room, "Ground")->m_firstElement);
    EXPECT_EQ(fresh->m_cells[0], 7u);
}

TEST(TileData, RunLengthPacketsExpandToWords) {
    auto bytes = [](std::initializer_list<uint32_t> items) {
        // Values below 0x100 marked with 0x1000000 are packet bytes; others words.
        std::vector<uint8_t> out;
        for (uint32_t item : items) {
            if ((item & 0xFF000000u) == 0x1000000u) {
                out.push_back(static_cast<uint8_t>(item));
                continue;
            }
            for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(item >> (8 * b)));
        }
        return out;
    };
    constexpr uint32_t P = 0x1000000u;
    const struct {
        const char* what;
        std::vector<uint8_t> packets;
        int32_t count;
        std::vector<uint32_t> words;
        bool mismatch;
    } cases[] = {
        {"a run and literals", bytes({P | 0x83, 7, P | 0x02, 1, 2}), 6, {7, 7, 7, 7, 1, 2}, false},
        {"an empty literal packet produces nothing", bytes({P | 0x00, P | 0x81, 5}), 2, {5, 5}, false},
        {"a run past the last cell is cut there", bytes({P | 0xFF, 9}), 3, {9, 9, 9}, true},
        {"a stream that ends early", bytes({P | 0x03, 1, 2}), 4, {1, 2, 0, 0}, true},
        {"a literal word cut by the end of the data", {0x01, 0x05, 0x00}, 1, {0}, true},
    };
    for (const auto& c : cases) {
        std::string log;
        RunnerConsoleCapture console(&log);
        std::vector<uint32_t> out(c.count, 0);
        TileData_Decompress(c.packets.data(), c.packets.data() + c.packets.size(), out.data(), c.count);
        EXPECT_EQ(out, c.words) << c.what;
        EXPECT_EQ(log.find("size mismatch got") != std::string::npos, c.mismatch) << c.what << ": " << log;
    }
}

TEST_F(RoomTest, UnusualAndDamagedRecordsLoadOrFailWithAMessage) {
    const struct {
        const char* what;
        std::string room;
        bool loads;
        const char* printed;  // part of what the load prints; empty: nothing asked
    } cases[] = {
        {"a layer type the runner does not know carries no elements", "layer = Odd 9 depth 3\n", true, ""},
        {"a tiles layer without a tileset gets no tilemap", "layer = T tiles\ntilemap = -1 2 2\n", true, ""},
        {"run-length cells that run past the map are cut", "layer = T tiles\ntilemap = 0 2 1\nrle = 0x85 1 0 0 0\n",
         true, ""},
        {"run-length cells that stop early are noticed when copied", "layer = T tiles\ntilemap = 0 2 2\nrle = 0x80 1 0 0 0\n",
         true, ""},
        {"a visible view without a size is hidden", "views_enabled = on\nview = on 0 0 0 240 0 0 320 240\n", true,
         "has no size"},
        {"a record of level 1 gets no layers", "record_level = 1\nlayer = L instances\n", true, ""},
    };
    for (const auto& c : cases) {
        const bool loaded = Load("[room r]\n" + c.room);
        EXPECT_EQ(loaded, c.loads) << c.what << "\n" << output;
        if (*c.printed != '\0') {
            EXPECT_NE(output.find(c.printed), std::string::npos) << c.what << "\n" << output;
        }
        if (!loaded) continue;
        CRoom* room = Room_GetDefinition(0);
        ASSERT_NE(room, nullptr) << c.what;
        // Whatever the definition holds, a live copy is made from it safely.
        LiveRoom live(room);
        EXPECT_EQ(Layer_Count(&live.room), Layer_Count(room)) << c.what;
    }
    ASSERT_TRUE(Load("[room r]\nrecord_level = 1\nlayer = L instances\n"));
    EXPECT_EQ(Layer_Count(Room_GetDefinition(0)), 0);
    ASSERT_TRUE(Load("[room r]\nviews_enabled = on\nview = on 0 0 0 240 0 0 320 240\nview = on 0 0 320 240 0 0 320 240\n"));
    EXPECT_FALSE(Room_GetDefinition(0)->m_views[0].visible);
    EXPECT_TRUE(Room_GetDefinition(0)->m_views[1].visible);
}

TEST_F(RoomTest, LayerListsOutsideTheFileFailTheLoad) {
    std::vector<uint8_t> file = BuildGame("[room r]\nlayer = L instances\nmember = 5\n");
    const size_t room = ChunkData(file, "ROOM");
    const uint32_t record = FileU32(file, room + 4);
    const struct {
        const char* what;
        uint32_t at;  // offset in the room record
        uint32_t value;
    } damages[] = {
        {"layers list offset", 88, 0x7FFFFFF0u},
    };
    for (const auto& d : damages) {
        std::vector<uint8_t> bad = file;
        SetFileU32(bad, record + d.at, d.value);
        EXPECT_FALSE(Load(bad)) << d.what;
        EXPECT_NE(output.find("layer"), std::string::npos) << d.what << "\n" << output;
    }
    // The layer's record: its instance count past the end of the file.
    std::vector<uint8_t> bad = file;
    const uint32_t list = FileU32(file, record + 88);
    const uint32_t layer = FileU32(file, list + 4);
    SetFileU32(bad, layer + 48, 0x10000000u);
    EXPECT_FALSE(Load(bad));
    EXPECT_NE(output.find("instance ids run past the file"), std::string::npos) << output;
}

TEST_F(RoomTest, EffectParametersFormEntriesByName) {
    ASSERT_TRUE(Load(R"(
[room r]
layer = Fx effect
effect = _filter_tint
param = float g_Amount 0.5
param = float g_Amount 0.25
param = colour g_Tint "#FF8040"
param = string g_Image pic.png
param = string g_Mode soft
)")) << output;
    CLayer* layer = Layer_FindByName(Room_GetDefinition(0), "Fx");
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->m_effectInfo, nullptr);
    const LayerEffectInfo& info = *layer->m_effectInfo;
    EXPECT_STREQ(info.type, "_filter_tint");
    // An effect layer's effect reaches the layers below it too.
    EXPECT_FALSE(info.affectsThisLayerOnly);
    ASSERT_EQ(info.paramCount, 3);  // the image parameter is dropped
    EXPECT_STREQ(info.params[0].name, "g_Amount");
    ASSERT_EQ(info.params[0].count, 2);
    EXPECT_FLOAT_EQ(info.params[0].floats[0], 0.5f);
    EXPECT_FLOAT_EQ(info.params[0].floats[1], 0.25f);
    ASSERT_EQ(info.params[1].count, 4);
    const float tint[4] = {0x40 / 255.0f, 0x80 / 255.0f, 0xFF / 255.0f, 0};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(info.params[1].floats[i], tint[i]) << i;
    EXPECT_EQ(info.params[2].kind, 4);
    EXPECT_STREQ(info.params[2].strings[0], "soft");
}

TEST_F(RoomTest, TextRecordsKeepEveryField) {
    ASSERT_TRUE(Load(R"(
[room rm_text]
layer = Words assets
text = plain 2 5 6 "one"
text = full 3 -7 8 "two\nlines" scale 2 0.5 angle 30 colour 0x80FF0000 origin 4 -3 align 2 1 spacing 1.5 -2 frame 40 12 wrap on
)")) << output;
    CRoom* room = Room_GetDefinition(0);
    ASSERT_NE(room, nullptr);
    CLayer* layer = Layer_FindByName(room, "Words");
    ASSERT_NE(layer, nullptr);
    auto* full = static_cast<CLayerTextElement*>(Layer_FindElementByName(room, "full", nullptr));
    auto* plain = static_cast<CLayerTextElement*>(Layer_FindElementByName(room, "plain", nullptr));
    ASSERT_NE(full, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(full->m_type, LAYER_ELEMENT_TEXT);
    EXPECT_STREQ(full->m_text, "two\nlines");
    EXPECT_FLOAT_EQ(full->m_x, -7);
    EXPECT_FLOAT_EQ(full->m_y, 8);
    EXPECT_EQ(full->m_fontIndex, 3);
    EXPECT_FLOAT_EQ(full->m_xscale, 2);
    EXPECT_FLOAT_EQ(full->m_yscale, 0.5f);
    EXPECT_FLOAT_EQ(full->m_angle, 30);
    EXPECT_EQ(static_cast<uint32_t>(full->m_blend), 0x80FF0000u);
    EXPECT_FLOAT_EQ(full->m_xorigin, 4);
    EXPECT_FLOAT_EQ(full->m_yorigin, -3);
    // Horizontal alignment in the low byte, vertical in the next.
    EXPECT_EQ(full->m_alignment, 0x102);
    EXPECT_FLOAT_EQ(full->m_charSpacing, 1.5f);
    EXPECT_FLOAT_EQ(full->m_lineSpacing, -2);
    EXPECT_FLOAT_EQ(full->m_frameWidth, 40);
    EXPECT_FLOAT_EQ(full->m_frameHeight, 12);
    EXPECT_TRUE(full->m_wrap);
    // Without settings: no frame, no wrapping, left and top aligned.
    EXPECT_STREQ(plain->m_text, "one");
    EXPECT_EQ(plain->m_fontIndex, 2);
    EXPECT_FLOAT_EQ(plain->m_frameWidth, -1);
    EXPECT_FLOAT_EQ(plain->m_frameHeight, -1);
    EXPECT_EQ(plain->m_alignment, 0);
    EXPECT_FALSE(plain->m_wrap);
    EXPECT_FLOAT_EQ(plain->m_xscale, 1);
}
