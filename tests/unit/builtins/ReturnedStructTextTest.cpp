// The structs built-ins return are plain structs as a script's own are:
// string() prints every member that json_stringify shows, and instanceof
// names them "struct". And sprite_get_info reports the sprite's own
// nine-slice struct.
#include <gtest/gtest.h>
#include <json-c/json.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/ValueMakers.h"

namespace returned_structs_test {

// A sprite of two frames, one with a nine-slice record, a tileset with
// animated tiles, a font on the page, and a room with views, layers and
// their elements.
constexpr const char* kGame = R"(
[texture]
external = 64 64

[sprite spr_plain]
size = 16 16
origin = 8 8
frame = 0 0 0 16 16
frame = 0 16 0 12 12 2 2

[sprite spr_sliced]
size = 16 16
frame = 0 32 0 16 16
nineslice = 4 3 2 1
tilemodes = 1 0 2 0 3

[background bg_tiles]
frame = 0 0 16 32 16
tile = 8 8
columns = 4
frames_per_tile = 4
tile_count = 3
tiles = 0 0 0 0  1 1 1 1  2 4 0 0
frame_length = 50000

[font fnt_small]
typeface = "Pixel"
size = 8
page = 0 0 32 64 16
glyph = " " 0 0 0 0 4 0
glyph = "A" 0 0 5 8 6 0
glyph = "V" 6 0 5 8 6 0 kern "A" -1

[object obj_plain]

[room rm_info]
width = 320
height = 240
views_enabled = on
view = on 0 0 160 120 10 20 320 240
layer = Things instances id 11 depth 100
instance = obj_plain 1 2 id 100012
layer = Stuff assets id 12 depth 50 x 1.5 y 2.5
sprite = spr_a 0 10 20 scale 2 3 angle 45
layer = Ground tiles id 13 depth 200
tilemap = 0 2 1
cells = 1 2
)";

constexpr int32_t kPlainSprite = 0, kSlicedSprite = 1;

class ReturnedStructs : public LoadedGameTest {
protected:
    ReturnedStructs() : LoadedGameTest({.objects = true, .rooms = true, .showErrors = true}) {}
    void SetUp() override { ASSERT_TRUE(Load(std::string(kGame))) << output; }

    static RValue Call(const char* name, std::vector<RValue> args) {
        RValue result = CallBuiltinNamed(name, static_cast<int>(args.size()), args.data());
        for (RValue& arg : args) RValue_Free(&arg);
        return result;
    }
    // The text a built-in gives for the value (string, json_stringify, instanceof).
    static std::string TextOf(const char* name, const RValue& value) {
        RValue copy;
        RValue_CopyInto(&copy, &value);
        RValue text = Call(name, {copy});
        const std::string out = RValue_IsString(&text) ? SharedString_Text(text.str) : "<not a string>";
        RValue_Free(&text);
        return out;
    }
};

// The text string() gives a member value that json_stringify wrote as
// `value`: whole numbers without decimals and others with two, bools as 1
// or 0, strings quoted (they stand inside a struct), an int64 (written as
// its "@i64@" marker) in decimal, undefined (written as null) by name.
std::string ScalarText(json_object* value) {
    char text[64];
    switch (json_object_get_type(value)) {
    case json_type_null: return "undefined";
    case json_type_boolean: return json_object_get_boolean(value) ? "1" : "0";
    case json_type_int:
    case json_type_double: {
        const double d = json_object_get_double(value);
        if (d == std::trunc(d) && std::fabs(d) < 9.2e18)
            std::snprintf(text, sizeof text, "%" PRId64, static_cast<int64_t>(d));
        else
            std::snprintf(text, sizeof text, "%.2f", d);
        return text;
    }
    case json_type_string: {
        const std::string s = json_object_get_string(value);
        unsigned long long bits = 0;
        if (s.rfind("@i64@", 0) == 0 && std::sscanf(s.c_str() + 5, "%llx", &bits) == 1) {
            std::snprintf(text, sizeof text, "%" PRId64, static_cast<int64_t>(bits));
            return text;
        }
        return "\"" + s + "\"";
    }
    default: return "";
    }
}

bool IsContainer(json_object* value) {
    return json_object_is_type(value, json_type_object) || json_object_is_type(value, json_type_array);
}

// What string()'s text has to hold for a value json_stringify wrote: a
// scalar's text; an array of scalars whole; a struct or an array holding
// containers by its opening, its members checked one by one.
std::string Opening(json_object* value) {
    if (json_object_is_type(value, json_type_object))
        return json_object_object_length(value) == 0 ? "{  }" : "{ ";
    if (!json_object_is_type(value, json_type_array)) return ScalarText(value);
    std::string whole = "[ ";
    for (size_t i = 0; i < json_object_array_length(value); ++i) {
        json_object* item = json_object_array_get_idx(value, i);
        if (IsContainer(item)) return "[ ";
        whole += (i > 0 ? "," : "") + ScalarText(item);
    }
    return whole + " ]";
}

// Every member json_stringify shows, at any depth, stands in string()'s
// text as "name : value"; the misses are listed.
void CollectMisses(json_object* value, const std::string& text, const std::string& path,
                   std::vector<std::string>* misses) {
    if (json_object_is_type(value, json_type_array)) {
        for (size_t i = 0; i < json_object_array_length(value); ++i)
            CollectMisses(json_object_array_get_idx(value, i), text, path + "[" + std::to_string(i) + "]", misses);
        return;
    }
    if (!json_object_is_type(value, json_type_object)) return;
    json_object_object_foreach(value, name, member) {
        const std::string entry = std::string(name) + " : " + Opening(member);
        if (text.find(entry) == std::string::npos) misses->push_back(path + "." + name + " (" + entry + ")");
        CollectMisses(member, text, path + "." + name, misses);
    }
}

using Args = std::vector<RValue>;

struct StructCase {
    const char* builtin;
    // Makes the arguments (when the call needs something made first, makes that too).
    std::function<Args()> args;
};

TEST_F(ReturnedStructs, StringShowsEveryMemberJsonStringifyShows) {
    const StructCase cases[] = {
        {"sprite_get_info", [] { return Args{Ref(REFKIND_SPRITE, kPlainSprite)}; }},
        {"sprite_get_info", [] { return Args{Ref(REFKIND_SPRITE, kSlicedSprite)}; }},
        {"tileset_get_info", [] { return Args{Real(0)}; }},
        // Views, instances, layers, their elements and the tile data.
        {"room_get_info",
         [] { return Args{Real(0), Boolean(true), Boolean(true), Boolean(true), Boolean(true), Boolean(true)}; }},
        {"font_get_info", [] { return Args{Ref(REFKIND_FONT, 0)}; }},
        {"font_cache_glyph", [] { return Args{Ref(REFKIND_FONT, 0), Real('V')}; }},
        {"vertex_format_get_info",
         [] {
             RValue ignored = Call("vertex_format_begin", {});
             RValue_Free(&ignored);
             ignored = Call("vertex_format_add_position", {});
             RValue_Free(&ignored);
             ignored = Call("vertex_format_add_colour", {});
             RValue_Free(&ignored);
             return Args{Call("vertex_format_end", {})};
         }},
        {"gpu_get_scissor", [] { return Args{}; }},
        // The struct a script's json_parse makes, made by the same helper.
        {"json_parse", [] { return Args{Str(R"({"a": 1.5, "b": [true, "x"], "c": {"d": null}})")}; }},
    };
    for (const StructCase& c : cases) {
        SCOPED_TRACE(c.builtin);
        ClearShownError();
        RValue result = Call(c.builtin, c.args());
        ASSERT_TRUE(RValue_IsObject(&result)) << LastErrorMessage();
        GCTempRoot keep(result.obj);
        const std::string text = TextOf("string", result);
        const std::string json = TextOf("json_stringify", result);
        json_object* tree = json_tokener_parse(json.c_str());
        ASSERT_NE(tree, nullptr) << json;
        ASSERT_GT(json_object_object_length(tree), 0) << json;
        EXPECT_EQ(text.substr(0, 2), "{ ") << text;
        EXPECT_EQ(text.size() > 2 ? text.substr(text.size() - 2) : "", " }") << text;
        std::vector<std::string> misses;
        CollectMisses(tree, text, c.builtin, &misses);
        std::string listed;
        for (const std::string& miss : misses) listed += "\n  " + miss;
        EXPECT_TRUE(misses.empty()) << "string() lacks" << listed << "\nstring(): " << text << "\njson: " << json;
        json_object_put(tree);
        EXPECT_EQ(TextOf("instanceof", result), "struct");
        RValue_Free(&result);
    }
}

// The info's "nineslice" is the sprite's nine-slice struct itself, the one
// sprite_get_nineslice gives; a sprite without one reports undefined, until
// sprite_get_nineslice has given it one.
TEST_F(ReturnedStructs, SpriteInfoReportsTheSpritesNineSliceStruct) {
    const auto nineSliceMember = [](int32_t sprite) {
        RValue info = Call("sprite_get_info", {Ref(REFKIND_SPRITE, sprite)});
        EXPECT_TRUE(RValue_IsObject(&info));
        RValue member = Undefined();
        if (RValue_IsObject(&info))
            if (RValue* cell = info.obj->FindMember("nineslice")) RValue_CopyInto(&member, cell);
        RValue_Free(&info);
        return member;
    };

    RValue sliced = nineSliceMember(kSlicedSprite);
    ASSERT_TRUE(RValue_IsObject(&sliced));
    EXPECT_EQ(sliced.obj, static_cast<ZZObjectBase*>(Sprite_Get(kSlicedSprite)->nineSlice));
    EXPECT_EQ(sliced.obj->objectKind, OBJKIND_NINESLICE);
    RValue given = Call("sprite_get_nineslice", {Ref(REFKIND_SPRITE, kSlicedSprite)});
    EXPECT_TRUE(RValue_IsObject(&given) && given.obj == sliced.obj);
    RValue_Free(&given);
    RValue_Free(&sliced);

    RValue none = nineSliceMember(kPlainSprite);
    EXPECT_TRUE(RValue_IsUndefined(&none));
    EXPECT_EQ(Sprite_Get(kPlainSprite)->nineSlice, nullptr) << "sprite_get_info made a nine-slice struct";
    RValue_Free(&none);

    RValue made = Call("sprite_get_nineslice", {Ref(REFKIND_SPRITE, kPlainSprite)});
    ASSERT_TRUE(RValue_IsObject(&made));
    RValue reported = nineSliceMember(kPlainSprite);
    EXPECT_TRUE(RValue_IsObject(&reported) && reported.obj == made.obj);
    RValue_Free(&reported);
    RValue_Free(&made);
}

}  // namespace returned_structs_test
