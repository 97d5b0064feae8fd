// The element built-ins of backgrounds, sprites, tiles and texts called as
// the VM calls them, on a room definition named as the target room: the
// answers for ids that name nothing, colours read back unsigned, the wrap of
// a background's index, the alignment word, removal whatever the kind,
// first-name matches, creation in a room that is not running, and every
// count and missing-layer message with its exact text.
#include <cmath>

#include "Files/Code/RValueArray.h"
#include "Files/Function/Function_LayerArgs.h"
#include "Files/Run/Run.h"
#include "RoomTestEnv.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/ValueMakers.h"

namespace {

// A room definition with a background layer showing a four-frame sprite,
// and an asset layer holding a sprite element "Twin" before a text element
// "twin" (names match ignoring case).
const char* const kRoom = R"(
[texture]
external = 64 64
[sprite spr_four]
size = 8 8
frame = 0 0 0 8 8
frame = 0 8 0 8 8
frame = 0 16 0 8 8
frame = 0 24 0 8 8
[font fnt]
page = 0 0 0 64 16
[room rm_elements]
layer = Back background depth 100 id 5
background = 0
layer = Assets assets depth 50 id 6
sprite = Twin 0 10 20
text = twin 0 1 2 "from the room"
)";


class LayerElementBuiltins : public RoomTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Load(kRoom)) << output;
        Layer_RegisterFunctions();
        room = Room_GetDefinition(0);
        ASSERT_NE(room, nullptr);
        Layer_TargetRoomIndex = 0;
        back = Layer_FindByName(room, "Back");
        assets = Layer_FindByName(room, "Assets");
        ASSERT_NE(back, nullptr);
        ASSERT_NE(assets, nullptr);
        for (const CLayerElement* e = assets->m_firstElement; e != nullptr; e = e->m_next)
            (e->m_type == LAYER_ELEMENT_SPRITE ? twin : text) = e->m_id;
        ASSERT_GE(twin, 0);
        ASSERT_GE(text, 0);
    }
    void TearDown() override {
        Layer_TargetRoomIndex = -1;
        RoomTest::TearDown();
    }
    // The numeric answer of a call ("-999" when it is not a number).
    double Call(const char* name, std::vector<RValue> args) {
        ClearShownError();
        RValue result = CallBuiltinNamed(name, static_cast<int>(args.size()), args.data());
        const double answer = RValue_IsNumber(&result) ? result.real : -999;
        RValue_Free(&result);
        for (RValue& a : args) RValue_Free(&a);
        return answer;
    }
    int32_t Make(const char* name, std::vector<RValue> args) { return static_cast<int32_t>(Call(name, std::move(args))); }

    CRoom* room = nullptr;
    CLayer* back = nullptr;
    CLayer* assets = nullptr;
    int32_t twin = -1;
    int32_t text = -1;
};

// Getters of an id that names nothing (and of one of another kind) answer
// each their own value, without a message.
TEST_F(LayerElementBuiltins, GettersOfAMissingElementAnswerTheirOwnValues) {
    const struct {
        const char* name;
        double missing;
    } cases[] = {
        {"layer_background_get_visible", 1}, {"layer_background_get_xscale", 1}, {"layer_background_get_yscale", 1},
        {"layer_background_get_index", -1},  {"layer_background_get_sprite", -1}, {"layer_background_get_htiled", 0},
        {"layer_background_get_vtiled", 0},  {"layer_background_get_stretch", 0}, {"layer_background_get_blend", 0},
        {"layer_background_get_alpha", 0},   {"layer_background_get_speed", 0},   {"layer_sprite_get_xscale", 1},
        {"layer_sprite_get_yscale", 1},      {"layer_sprite_get_sprite", -1},     {"layer_sprite_get_index", -1},
        {"layer_sprite_get_speed", 0},       {"layer_sprite_get_angle", 0},       {"layer_sprite_get_blend", 0},
        {"layer_sprite_get_alpha", 0},       {"layer_sprite_get_x", 0},           {"layer_sprite_get_y", 0},
        {"layer_tile_get_xscale", 1},        {"layer_tile_get_yscale", 1},        {"layer_tile_get_visible", 0},
        {"layer_tile_get_region", -1},       {"layer_tile_get_sprite", -1},       {"layer_tile_get_blend", 0},
        {"layer_tile_get_alpha", 0},         {"layer_tile_get_x", 0},             {"layer_text_get_x", 0},
        {"layer_text_get_xscale", 1},        {"layer_text_get_blend", 16777215},  {"layer_text_get_alpha", 1},
        {"layer_text_get_framew", -1},       {"layer_text_get_frameh", -1},       {"layer_text_get_wrap", 0},
        {"layer_text_get_halign", 0},        {"layer_text_get_font", 0},          {"layer_text_get_text", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call(c.name, {Real(99999)}), c.missing) << c.name;
        EXPECT_EQ(LastErrorMessage(), "") << c.name;
    }
    // The sprite element's id is not a background's, a tile's or a text's.
    EXPECT_EQ(Call("layer_background_get_visible", {Real(twin)}), 1);
    EXPECT_EQ(Call("layer_tile_get_xscale", {Real(twin)}), 1);
    EXPECT_EQ(Call("layer_text_get_blend", {Real(twin)}), 16777215);
}

// What a setter stores is read back unchanged: colours as unsigned numbers,
// alpha past 1 and mirrored scales as given, a tile's negative region.
TEST_F(LayerElementBuiltins, SettersStoreWhatTheyAreGiven) {
    const int32_t bg = Make("layer_background_create", {Real(back->m_id), Real(0)});
    const int32_t tile = Make("layer_tile_create", {Str("Assets"), Real(1), Real(2), Real(0), Real(0), Real(0), Real(8), Real(8)});
    ASSERT_GE(bg, 0);
    ASSERT_GE(tile, 0);
    const struct {
        const char* set;
        int32_t id;
        double value;
        const char* get;
        double read;
    } cases[] = {
        {"layer_sprite_blend", twin, -1, "layer_sprite_get_blend", 4294967295.0},
        {"layer_background_blend", bg, -1, "layer_background_get_blend", 4294967295.0},
        {"layer_tile_blend", tile, -1, "layer_tile_get_blend", 4294967295.0},
        {"layer_text_blend", text, -1, "layer_text_get_blend", 4294967295.0},
        {"layer_background_alpha", bg, 2, "layer_background_get_alpha", 2},
        {"layer_sprite_xscale", twin, -1, "layer_sprite_get_xscale", -1},
        {"layer_sprite_angle", twin, 725, "layer_sprite_get_angle", 725},
        {"layer_text_framew", text, 120, "layer_text_get_framew", 120},
        {"layer_tile_x", tile, -3.5, "layer_tile_get_x", -3.5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call(c.set, {Real(c.id), Real(c.value)}), -1) << c.set;
        EXPECT_EQ(Call(c.get, {Real(c.id)}), c.read) << c.get;
    }
    Call("layer_tile_region", {Real(tile), Real(0), Real(0), Real(-5), Real(10)});
    RValue tileId = Real(tile);
    RValue region = CallBuiltinNamed("layer_tile_get_region", 1, &tileId);
    ASSERT_TRUE(RValue_IsArray(&region));
    ASSERT_EQ(region.arr->length, 4);
    EXPECT_EQ(region.arr->items[2].real, -5);
    EXPECT_EQ(region.arr->items[3].real, 10);
    RValue_Free(&region);
    // A tile is shown by any value but 0.
    Call("layer_tile_visible", {Real(tile), Real(0)});
    EXPECT_EQ(Call("layer_tile_get_visible", {Real(tile)}), 0);
    Call("layer_tile_visible", {Real(tile), Real(0.3)});
    EXPECT_EQ(Call("layer_tile_get_visible", {Real(tile)}), 1);
}

// A background's index wraps into its sprite's frames (none for a missing
// sprite); a sprite element's is stored as given, the room wrapping it as
// it animates.
TEST_F(LayerElementBuiltins, ABackgroundIndexWrapsIntoItsSpritesFrames) {
    const int32_t bg = Make("layer_background_create", {Real(back->m_id), Real(0)});
    const struct {
        double given;
        float stored;
    } cases[] = {{5.5, 1.5f}, {-1, 3.0f}, {3.99, 3.99f}, {4, 0.0f}};
    for (const auto& c : cases) {
        Call("layer_background_index", {Real(bg), Real(c.given)});
        EXPECT_EQ(Call("layer_background_get_index", {Real(bg)}), static_cast<double>(c.stored)) << c.given;
    }
    Call("layer_background_sprite", {Real(bg), Real(-1)});
    Call("layer_background_index", {Real(bg), Real(7)});
    EXPECT_EQ(Call("layer_background_get_index", {Real(bg)}), 7);
    Call("layer_sprite_index", {Real(twin), Real(7)});
    EXPECT_EQ(Call("layer_sprite_get_index", {Real(twin)}), 7);
}

// Both names of the sprite setter are one routine, which reports under the
// first; counts are reported with each family's wording.
TEST_F(LayerElementBuiltins, CountErrorsAreReportedWithTheirExactTexts) {
    const int32_t bg = Make("layer_background_create", {Real(back->m_id), Real(0)});
    Call("layer_background_change", {Real(bg), Real(-1)});
    EXPECT_EQ(Call("layer_background_get_sprite", {Real(bg)}), -1);
    Call("layer_background_sprite", {Real(bg), Real(0)});
    EXPECT_EQ(Call("layer_background_get_sprite", {Real(bg)}), 0);
    const struct {
        const char* name;
        int argc;
        double result;
        const char* message;
    } cases[] = {
        {"layer_background_change", 1, -1, "layer_background_sprite() - wrong number of arguments"},
        {"layer_sprite_x", 3, -1, "layer_sprite_x() - wrong number of arguments"},
        {"layer_sprite_index", 1, 0, "layer_sprite_index() - wrong number of arguments"},
        {"layer_tile_x", 1, -1, "\"layer_tile_x\"() - wrong number of arguments"},
        {"layer_tile_region", 2, -1, "layer_tile_region() - wrong number of arguments"},
        {"layer_tile_exists", 3, 0, "layer_tile_exists() - takes one or two parameters"},
        {"layer_text_create", 4, -1, "layer_textitem_create() - wrong number of arguments"},
        {"layer_text_font", 1, 0, "layer_text_font() - wrong number of arguments"},
        {"layer_text_get_x", 2, -1, "layer_text_get_x() - wrong number of arguments"},
    };
    for (const auto& c : cases) {
        std::vector<RValue> args;
        for (int i = 0; i < c.argc; ++i) args.push_back(Real(twin));
        EXPECT_EQ(Call(c.name, std::move(args)), c.result) << c.name;
        EXPECT_EQ(LastErrorMessage(), c.message) << c.name;
    }
}

// A missing layer is an error for backgrounds, sprites and texts (each
// with its own wording) and only a console line for tiles; no element is
// made either way.
TEST_F(LayerElementBuiltins, CreatingOnAMissingLayerIsReportedAndMakesNothing) {
    const int32_t before = room->m_ElementLookup.count;
    EXPECT_EQ(Call("layer_background_create", {Str("nowhere"), Real(0)}), -1);
    EXPECT_EQ(LastErrorMessage(), "layer_background_create() - could not find specified layer in current room");
    EXPECT_EQ(Call("layer_sprite_create", {Str("nowhere"), Real(0), Real(0), Real(0)}), -1);
    EXPECT_EQ(LastErrorMessage(), "layer_sprite_create() - could not find specified layer in current room");
    EXPECT_EQ(Call("layer_text_create", {Str("nowhere"), Real(0), Real(0), Real(0), Str("x")}), -1);
    EXPECT_EQ(LastErrorMessage(), "layer_textitem_create() - could not find specified layer in current room");
    output.clear();
    EXPECT_EQ(Call("layer_tile_create", {Str("nowhere"), Real(0), Real(0), Real(0), Real(0), Real(0), Real(8), Real(8)}), -1);
    EXPECT_EQ(LastErrorMessage(), "");
    EXPECT_EQ(output, "layer_tile_create() - could not find specified layer in current room\n");
    EXPECT_EQ(room->m_ElementLookup.count, before);
}

// Made in a room that is not running, an element has its id at once and
// starts only with the room.
TEST_F(LayerElementBuiltins, ElementsMadeInARoomNotRunningWaitForIt) {
    const int32_t id = Make("layer_sprite_create", {Str("assets"), Real(3), Real(4), Real(0)});
    ASSERT_GE(id, 0);
    CLayer* layer = nullptr;
    const CLayerElement* element = Layer_FindElement(room, id, &layer);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(layer, assets);
    EXPECT_FALSE(element->m_active);
    EXPECT_EQ(Call("layer_sprite_exists", {Str("Assets"), Real(id)}), 1);
    EXPECT_EQ(Call("layer_sprite_exists", {Str("Back"), Real(id)}), 0);
    EXPECT_EQ(Call("layer_sprite_get_x", {Real(id)}), 3);
}

// Every destroy takes the element of the id whatever its kind; the tile
// test without a layer counts any kind, with a layer only tiles on it.
TEST_F(LayerElementBuiltins, DestroyTakesAnyKindAndTileExistsCountsAnyKindWithoutALayer) {
    EXPECT_EQ(Call("layer_tile_exists", {Real(twin)}), 1);
    EXPECT_EQ(Call("layer_tile_exists", {Str("Assets"), Real(twin)}), 0);
    EXPECT_EQ(Call("layer_background_destroy", {Real(twin)}), -1);
    EXPECT_EQ(Call("layer_tile_exists", {Real(twin)}), 0);
    const int32_t bg = Make("layer_background_create", {Real(back->m_id), Real(0)});
    Call("layer_tile_destroy", {Real(bg)});
    EXPECT_EQ(Call("layer_background_exists", {Str("Back"), Real(bg)}), 0);
    Call("layer_text_destroy", {Real(text)});
    EXPECT_EQ(Call("layer_text_exists", {Str("Assets"), Real(text)}), 0);
    // An id that names nothing changes nothing.
    EXPECT_EQ(Call("layer_sprite_destroy", {Real(99999)}), -1);
}

// Names are matched ignoring case, and only the first element of the name
// in the layer's list counts: of the sprite "Twin" and the text "twin", the
// one listed second is never found by its name.
TEST_F(LayerElementBuiltins, OnlyTheFirstElementOfANameIsFound) {
    const bool spriteFirst = assets->m_firstElement->m_type == LAYER_ELEMENT_SPRITE;
    EXPECT_EQ(Call("layer_sprite_get_id", {Str("Assets"), Str("TWIN")}), spriteFirst ? twin : -1);
    EXPECT_EQ(Call("layer_text_get_id", {Str("Assets"), Str("twin")}), spriteFirst ? -1 : text);
    EXPECT_EQ(Call("layer_sprite_get_id", {Str("Back"), Str("Twin")}), -1);
    // A background made by a script has no name.
    Make("layer_background_create", {Str("Assets"), Real(0)});
    EXPECT_EQ(Call("layer_background_get_id", {Str("Assets")}), -1);
}

// The alignment word holds the horizontal alignment in its low byte and the
// vertical one above it; arguments keep only their low 8 bits.
TEST_F(LayerElementBuiltins, TextAlignmentsShareOneWord) {
    Call("layer_text_halign", {Real(text), Real(1)});
    Call("layer_text_valign", {Real(text), Real(2)});
    EXPECT_EQ(Call("layer_text_get_halign", {Real(text)}), 1);
    EXPECT_EQ(Call("layer_text_get_valign", {Real(text)}), 2);
    Call("layer_text_halign", {Real(text), Real(257)});
    EXPECT_EQ(Call("layer_text_get_halign", {Real(text)}), 1);
    EXPECT_EQ(Call("layer_text_get_valign", {Real(text)}), 2);
}

// A text that came with the room stays in the game file; texts set by
// scripts are the element's own and each replaced one is freed (the
// sanitizer build sees a bad free or a leak).
TEST_F(LayerElementBuiltins, TextsAreCopiedAndTheRoomsOwnIsNotFreed) {
    auto textOf = [&](int32_t id) {
        RValue arg = Real(id);
        RValue got = CallBuiltinNamed("layer_text_get_text", 1, &arg);
        std::string s = RValue_IsString(&got) ? SharedString_Text(got.str) : "<not a string>";
        RValue_Free(&got);
        return s;
    };
    EXPECT_EQ(textOf(text), "from the room");
    Call("layer_text_text", {Real(text), Str("first")});
    EXPECT_EQ(textOf(text), "first");
    Call("layer_text_text", {Real(text), Str("second")});
    EXPECT_EQ(textOf(text), "second");
    const int32_t made = Make("layer_text_create", {Str("Assets"), Real(5), Real(6), Real(0), Str("made")});
    EXPECT_EQ(textOf(made), "made");
    EXPECT_EQ(Call("layer_text_get_framew", {Real(made)}), -1);
    EXPECT_EQ(Call("layer_text_get_y", {Real(made)}), 6);
}

// Of the tilemap built-ins only tilemap_set's count message ends in a line
// feed of its own, which the shown text keeps.
TEST_F(LayerElementBuiltins, TilemapSetsCountMessageKeepsItsLineFeed) {
    auto shown = [] {
        const SharedString* text = Error_LastText();
        return text != nullptr ? std::string(SharedString_Text(text)) : std::string();
    };
    Call("tilemap_set", {Real(1)});
    EXPECT_TRUE(shown().ends_with("\ntilemap_set() - wrong number of arguments\n\n")) << shown();
    Call("tilemap_get", {Real(1)});
    EXPECT_TRUE(shown().ends_with("\ntilemap_get() - wrong number of arguments\n")) << shown();
    EXPECT_FALSE(shown().ends_with("\n\n")) << shown();
}

}  // namespace
