// Nine-slice settings: the layout of the cells along one axis, the record
// of the sprite chunk, the "NineSlice" struct's properties with their
// messages, the three built-ins, and the instance box of a sliced sprite.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/NineSliceLayout.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/RunnerTestEnv.h"
#include "tests/support/ValueMakers.h"

namespace {

// Checks nine-slice sprites from the arithmetic up: first the pure layout of one axis, then the
// settings of three sprites loaded from a game described as text. The fixture reaches the settings
// both directly, through the sprite table, and as a script would, through property cells and
// built-ins. A property write or built-in call is then checked against the fields of the same
// settings object. Some tests change the settings in steps, so the expected values further down
// depend on the writes above them. The environment is registered during static initialisation,
// before any test runs.
const auto* const g_environment = AddRunnerTestEnvironment();

// Where the margins fill the frame there is no centre to stretch, so the drawn edges stop short of
// the size: with margins 40 and 40 the first is held to 32, the second gets the 0 that remain, and
// d ends at 32 instead of 100.
TEST(NineSliceLayout, CellsAlongOneAxis) {
    struct Case {
        const char* what;
        float size, frame, first, last;
        // Four edges bound three cells, s in pixels of the frame and d in drawn pixels; cell i
        // runs from edge i to edge i + 1. At size 12 the left cell takes 8 and leaves 4, so the
        // centre shrinks to nothing at d = 8 and the right cell reads s from 24 to 28.
        float s[4], d[4];
    } cases[] = {
        {"wider: the centre stretches from 16 to 84", 100, 32, 8, 8, {0, 8, 24, 32}, {0, 8, 92, 100}},
        {"12 wide: the right cell shows the first 4 pixels of its margin", 12, 32, 8, 8, {0, 8, 24, 28}, {0, 8, 8, 12}},
        {"narrower than the left margin: only part of the left cell", 5, 32, 8, 8, {0, 5, 21, 21}, {0, 5, 5, 5}},
        {"natural size", 32, 32, 8, 8, {0, 8, 24, 32}, {0, 8, 24, 32}},
        {"no margins: one stretched centre", 64, 32, 0, 0, {0, 0, 32, 32}, {0, 0, 64, 64}},
        // Margins past the frame are held inside it: nothing is read
        // beyond the frame's pixels and nothing is divided by a centre of 0.
        {"margins larger than the frame", 100, 32, 40, 40, {0, 32, 32, 32}, {0, 32, 32, 32}},
        {"margins filling the frame", 100, 32, 16, 16, {0, 16, 16, 32}, {0, 16, 16, 32}},
        {"negative margins count as none", 64, 32, -5, 8, {0, 0, 24, 32}, {0, 0, 56, 64}},
    };
    for (const Case& c : cases) {
        const NineSliceAxis axis = NineSlice_Layout(c.size, c.frame, c.first, c.last);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(axis.s[i], c.s[i]) << c.what << " s" << i;
            EXPECT_FLOAT_EQ(axis.d[i], c.d[i]) << c.what << " d" << i;
        }
    }
}

// Sprites are numbered in the order listed: 0 has no settings, 1 has enabled ones, 2 has settings
// that are switched off. The four margins are all different, so a mix-up of left, top, right and
// bottom would show, and the last tile mode of sprite 1 is deliberately out of range.
constexpr const char* kGame = R"(
[texture]
external = 32 32
[sprite spr_plain]
size = 32 32
frame = 0 0 0 32 32
[sprite spr_sliced]
size = 32 32
origin = 16 16
frame = 0 0 0 32 32
nineslice = 8 6 4 2
tilemodes = 1 2 3 4 9
[sprite spr_off]
size = 32 32
frame = 0 0 0 32 32
nineslice = 1 1 1 1
nineslice_enabled = off
)";

class NineSliceGame : public LoadedGameTest {
protected:
    // The built-ins are listed here because SetUp loads the game straight after construction.
    NineSliceGame() : LoadedGameTest({.showErrors = true}) {
        builtins = {{"sprite_get_nineslice", F_SpriteGetNineSlice},
                    {"sprite_set_nineslice", F_SpriteSetNineSlice},
                    {"sprite_nineslice_create", F_SpriteNineSliceCreate}};
    }
    void SetUp() override { ASSERT_TRUE(Load(std::string(kGame))) << output; }

    // The property cells live on the prototype and not on the slice itself, which is why Read and
    // Write also pass the slice as the instance to act on. A missing cell is reported here and
    // returned as null.
    static RValue* Cell(CNineSliceData* slice, const char* name) {
        RValue* cell = slice->prototype != nullptr ? slice->prototype->FindMember(name) : nullptr;
        EXPECT_NE(cell, nullptr) << name;
        return cell;
    }
    // A read or write of the property as scripts make it; NO_INDEX for a
    // plain access.
    static RValue Read(CNineSliceData* slice, const char* name, int32_t index = NO_INDEX) {
        RValue out;
        // Set first, so that a missing cell yields undefined instead of an uninitialised value.
        RValue_InitUndefined(&out);
        if (RValue* cell = Cell(slice, name)) RValue_ReadOrGetProperty(&out, cell, AsInstance(slice), index);
        return out;
    }
    // Frees its own parameter after the assignment, even when the cell is missing.
    static void Write(CNineSliceData* slice, const char* name, RValue value, int32_t index = NO_INDEX) {
        if (RValue* cell = Cell(slice, name)) RValue_AssignOrSetProperty(cell, &value, AsInstance(slice), index);
        RValue_Free(&value);
    }
    static RValue Modes(std::initializer_list<double> modes) {
        RValue v;
        RValue_NewArray(&v);
        // The array gets its full length before the loop fills it by position; an empty list
        // leaves it at length 0.
        Array_Resize(v.arr, static_cast<int32_t>(modes.size()));
        int32_t i = 0;
        for (double m : modes) RValue_InitReal(v.arr->ElementAt(i++), m);
        return v;
    }
    // The arguments go through a vector because the call takes a pointer to values it may change.
    // An empty list passes a count of 0, which the argument count checks rely on.
    RValue Call(const char* name, std::initializer_list<RValue> args) {
        std::vector<RValue> values(args);
        return CallBuiltinNamed(name, static_cast<int>(values.size()), values.data());
    }
    static RValue SpriteRef(int32_t index) {
        RValue v;
        RValue_InitRef(&v, REFKIND_SPRITE, index);
        return v;
    }
};

TEST_F(NineSliceGame, TheChunkRecordIsCopiedUnchecked) {
    EXPECT_EQ(Sprite_Get(0)->nineSlice, nullptr);
    const CNineSliceData* slice = Sprite_Get(1)->nineSlice;
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(slice->objectKind, OBJKIND_NINESLICE);
    EXPECT_STREQ(slice->className, "NineSlice");
    EXPECT_STREQ(slice->prototype->className, "NineSlicePrototype");
    EXPECT_EQ((std::vector<int32_t>{slice->left, slice->top, slice->right, slice->bottom}),
              (std::vector<int32_t>{8, 6, 4, 2}));
    EXPECT_TRUE(slice->enabled);
    EXPECT_TRUE(Sprite_Get(1)->NineSliceEnabled());
    // An out-of-range mode from the file is kept as it is.
    EXPECT_EQ((std::vector<int32_t>(slice->tileModes, slice->tileModes + 5)), (std::vector<int32_t>{1, 2, 3, 4, 9}));
    EXPECT_TRUE(slice->dirty);
    ASSERT_NE(Sprite_Get(2)->nineSlice, nullptr);
    // Settings can be present and still be off, so a null check alone does not tell whether a
    // sprite is sliced.
    EXPECT_FALSE(Sprite_Get(2)->NineSliceEnabled());
}

TEST_F(NineSliceGame, MarginsAndEnabled) {
    CNineSliceData* slice = Sprite_Get(1)->nineSlice;
    EXPECT_EQ(Read(slice, "left").real, 8);
    EXPECT_EQ(Read(slice, "bottom").real, 2);
    EXPECT_EQ(Read(slice, "enabled").real, 1);
    // Cleared by hand so that the write has to set it again. A margin does so, and its fraction is
    // dropped (12.7 gives 12); enabled leaves the flag alone.
    slice->dirty = false;
    Write(slice, "top", Real(12.7));
    EXPECT_EQ(slice->top, 12);
    EXPECT_TRUE(slice->dirty);
    slice->dirty = false;
    Write(slice, "enabled", Real(0));
    EXPECT_FALSE(slice->enabled);
    EXPECT_FALSE(slice->dirty);
    EXPECT_FALSE(Sprite_Get(1)->NineSliceEnabled());
    // An index on a property that is not an array changes nothing.
    for (const char* name : {"left", "top", "right", "bottom", "enabled"}) {
        // Cleared before the read and again before the write, so each of them must raise the error
        // itself.
        ClearShownError();
        Read(slice, name, 0);
        EXPECT_EQ(LastErrorMessage(), "trying to index a property which is not an array") << name;
        ClearShownError();
        Write(slice, name, Real(30), 1);
        EXPECT_EQ(LastErrorMessage(), "trying to index a property which is not an array") << name;
    }
    // The 12 comes from the write of 12.7 above; no rejected write of 30 got through.
    EXPECT_EQ((std::vector<int32_t>{slice->left, slice->top, slice->right, slice->bottom}),
              (std::vector<int32_t>{8, 12, 4, 2}));
    EXPECT_FALSE(slice->enabled);
}

TEST_F(NineSliceGame, TileModes) {
    CNineSliceData* slice = Sprite_Get(1)->nineSlice;
    RValue whole = Read(slice, "tilemode");
    ASSERT_TRUE(RValue_IsArray(&whole));
    ASSERT_EQ(whole.arr->length, 5);
    EXPECT_EQ(whole.arr->items[4].real, 9);
    RValue_Free(&whole);
    EXPECT_EQ(Read(slice, "tilemode", 1).real, 2);

    // The cases share one slice and run in order, so modes is the state after all writes so far.
    // The write of 7 at index 2, for example, turns the 4, 3, 2, 1, 0 of the case before it into
    // 4, 3, 7, 1, 0.
    struct Case {
        const char* what;
        RValue value;
        // NO_INDEX assigns the whole array; -1 is tested as a real index and fails the range
        // check, so the two must stay distinct.
        int32_t index;
        std::vector<int32_t> modes;
        std::string error, console;
    } cases[] = {
        {"a short array", Modes({0, 1, 2, 3}), NO_INDEX, {1, 2, 3, 4, 9},
         "Array passed to tilemode property is too small - should have 5 elements", ""},
        {"an empty array", Modes({}), NO_INDEX, {1, 2, 3, 4, 9},
         "Array passed to tilemode property is too small - should have 5 elements", ""},
        {"not an array", Real(2), NO_INDEX, {1, 2, 3, 4, 9}, "", ""},
        {"a bad mode becomes stretch", Modes({0, 1, 9, 3, 4}), NO_INDEX, {0, 1, 0, 3, 4}, "",
         "Invalid mode (9) passed to tilemode property in nineslice, defaulting to stretch mode\n"},
        {"items past the fifth are ignored", Modes({4, 3, 2, 1, 0, 7}), NO_INDEX, {4, 3, 2, 1, 0}, "", ""},
        {"by index, unchecked", Real(7), 2, {4, 3, 7, 1, 0}, "", ""},
        {"an index past the modes", Real(1), 5, {4, 3, 7, 1, 0},
         "trying to access index 5 from an array with 5 elements", ""},
        {"a negative index", Real(1), -1, {4, 3, 7, 1, 0},
         "trying to access index -1 from an array with 5 elements", ""},
    };
    for (Case& c : cases) {
        ClearShownError();
        output.clear();
        Write(slice, "tilemode", c.value, c.index);
        EXPECT_EQ(std::vector<int32_t>(slice->tileModes, slice->tileModes + 5), c.modes) << c.what;
        // An empty expected text also checks that no error was raised, as with the non-array
        // value, which is ignored silently.
        EXPECT_EQ(LastErrorMessage(), c.error) << c.what;
        // The console also shows the runtime errors: only the mode line is looked for.
        EXPECT_EQ(output.find("Invalid mode") != std::string::npos, !c.console.empty()) << c.what;
        if (!c.console.empty()) {
            EXPECT_NE(output.find(c.console), std::string::npos) << c.what;
        }
    }
    // Reads have the same bounds as writes: 0 to 4.
    ClearShownError();
    Read(slice, "tilemode", 7);
    EXPECT_EQ(LastErrorMessage(), "trying to access index 7 from an array with 5 elements");
}

TEST_F(NineSliceGame, BuiltIns) {
    // A sprite without settings gets one on the first request, the same after.
    RValue first = Call("sprite_get_nineslice", {SpriteRef(0)});
    ASSERT_TRUE(RValue_IsObject(&first));
    EXPECT_EQ(first.obj, Sprite_Get(0)->nineSlice);
    EXPECT_EQ(Call("sprite_get_nineslice", {SpriteRef(0)}).obj, first.obj);
    const auto* made = static_cast<CNineSliceData*>(first.obj);
    // Settings made on request start disabled and without margins, so merely asking for them does
    // not switch slicing on.
    EXPECT_FALSE(made->enabled);
    EXPECT_EQ(made->left + made->top + made->right + made->bottom, 0);

    // Shared, not copied.
    EXPECT_EQ(Call("sprite_set_nineslice", {SpriteRef(2), first}).real, -1);
    EXPECT_EQ(Sprite_Get(2)->nineSlice, first.obj);
    // A second argument of -1 takes the settings off the sprite.
    EXPECT_EQ(Call("sprite_set_nineslice", {SpriteRef(2), Real(-1)}).real, -1);
    EXPECT_EQ(Sprite_Get(2)->nineSlice, nullptr);

    RValue plain;
    RValue_NewStruct(&plain);
    output.clear();
    // A struct of another kind is refused and sprite 1 keeps the settings it had.
    Call("sprite_set_nineslice", {SpriteRef(1), plain});
    EXPECT_EQ(output, "Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object\n");
    EXPECT_NE(Sprite_Get(1)->nineSlice, nullptr);

    output.clear();
    EXPECT_EQ(Call("sprite_get_nineslice", {SpriteRef(9)}).real, -1);
    EXPECT_NE(output.find("Sprite id 9 not found\n"), std::string::npos) << output;

    ClearShownError();
    EXPECT_EQ(Call("sprite_get_nineslice", {}).real, -1);
    EXPECT_EQ(LastErrorMessage(), "Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
    ClearShownError();
    EXPECT_EQ(Call("sprite_set_nineslice", {SpriteRef(1)}).real, -1);
    EXPECT_EQ(LastErrorMessage(),
              "Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");

    RValue fresh = Call("sprite_nineslice_create", {});
    ASSERT_TRUE(RValue_IsObject(&fresh));
    EXPECT_EQ(fresh.obj->objectKind, OBJKIND_NINESLICE);
    // Each created object is new and belongs to no sprite yet, unlike the one the getter hands out
    // again.
    EXPECT_NE(fresh.obj, first.obj);
}

TEST_F(NineSliceGame, ScaledBoxStretchesWithTheSlices) {
    CSprite* sprite = Sprite_Get(1);
    CNineSliceData* slice = sprite->nineSlice;
    // Equal margins of 8 leave a centre of 16 in the 32-pixel frame, and the zero origin keeps its
    // offset out of the expected numbers.
    slice->left = slice->right = slice->top = slice->bottom = 8;
    sprite->xOrigin = sprite->yOrigin = 0;
    struct Case {
        const char* what;
        // The box's right and bottom are the last pixels inside it, while the expected ones lie
        // one past: 31 unscaled becomes 32.
        SpriteRect box;
        float xscale, yscale;
        SpriteRect expected;
    } cases[] = {
        // The whole frame: the box is the drawn size.
        {"whole frame", {0, 0, 31, 31}, 2, 1, {0, 0, 64, 32}},
        // A box inside the centre keeps its distance to the corners.
        {"inside the centre", {10, 10, 21, 21}, 3, 1, {8 + 2 * 80 / 16.0f, 10, 8 + 14 * 80 / 16.0f, 22}},
        {"over the corners", {4, 4, 27, 27}, 2, 2, {4, 4, 60, 60}},
        {"mirrored", {4, 4, 27, 27}, -2, 1, {-60, 4, -4, 28}},
        // Drawn narrower than the left margin: everything ends at the drawn edge.
        {"narrower than the margins", {4, 0, 27, 31}, 0.125f, 1, {4, 0, 4, 32}},
    };
    // Each edge moves with the cell it falls in. Scaled by 3 the frame is 96 wide and its centre
    // 80, so 10 maps to 8 + 2 * 5 = 18 and 22 to 78. Scaled by 2, edge 28 lies in the right cell,
    // 4 from the end, and stays 4 from it at 60; mirroring negates both edges and swaps them.
    for (const Case& c : cases) {
        sprite->bbox = c.box;
        const SpriteRect r = sprite->GetScaledBBox(c.xscale, c.yscale);
        EXPECT_FLOAT_EQ(r.left, c.expected.left) << c.what;
        EXPECT_FLOAT_EQ(r.top, c.expected.top) << c.what;
        EXPECT_FLOAT_EQ(r.right, c.expected.right) << c.what;
        EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom) << c.what;
    }
}

}  // namespace
