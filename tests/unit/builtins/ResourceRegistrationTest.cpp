// The resource built-ins are registered in one fixed order, each with its
// declared argument count: the order is their ids. The expected list is the
// documented one, 192 rows in eleven groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Sprite/Sprite.h"
#include "Quoxel.h"

namespace {

// Holds the expected resource built-ins as a table and checks the registry against it in two ways.
// The first test registers the resource area alone into an empty table, so that a row's index in
// the list is its id, and compares names and counts row by row. The second runs the whole start-up
// registration, where ids are shifted by other areas, and therefore counts how often each name
// occurs instead of where. Both work on the one global table, which the fixture frees before and
// after each test.
struct Row {
    int group;
    std::string name;
    // The argument count as registered; -1 is used for calls that take a varying number, such as
    // script_execute.
    int32_t count;
};

// The position in this list is the expected id, counted from 0 across the groups: group 1 has 13
// rows, so sprite_set_cache_size is 13, and after the four rows of group 2 sprite_set_offset is
// 17. The last row, asset_clear_tags, is 191. A row inserted in the middle moves the id of every
// row after it, so the place of a new row matters as much as its name.
const std::vector<Row> RESOURCE_ROWS = {
    {1, "sprite_exists", 1},
    {1, "sprite_get_name", 1},
    {1, "sprite_get_number", 1},
    {1, "sprite_get_width", 1},
    {1, "sprite_get_height", 1},
    {1, "sprite_get_xoffset", 1},
    {1, "sprite_get_yoffset", 1},
    {1, "sprite_get_bbox_mode", 1},
    {1, "sprite_get_bbox_left", 1},
    {1, "sprite_get_bbox_right", 1},
    {1, "sprite_get_bbox_top", 1},
    {1, "sprite_get_bbox_bottom", 1},
    {1, "sprite_collision_mask", 9},
    {2, "sprite_set_cache_size", 2},
    {2, "sprite_set_cache_size_ext", 3},
    {2, "font_set_cache_size", 2},
    {2, "sprite_get_tpe", 2},
    {3, "sprite_set_offset", 3},
    {3, "sprite_set_bbox_mode", 2},
    {3, "sprite_set_bbox", 5},
    {3, "sprite_set_alpha_from_sprite", 2},
    {3, "sprite_add", 6},
    {3, "sprite_add_ext", 5},
    {3, "sprite_create_from_surface", 9},
    {3, "sprite_add_from_surface", 8},
    {3, "sprite_replace", 7},
    {3, "sprite_save_strip", 2},
    {3, "sprite_delete", 1},
    {3, "sprite_duplicate", 1},
    {3, "sprite_assign", 2},
    {3, "sprite_merge", 2},
    {3, "sprite_save", 3},
    {4, "sprite_prefetch", 1},
    {4, "sprite_prefetch_multi", 1},
    {4, "sprite_flush", 1},
    {4, "sprite_flush_multi", 1},
    {4, "sprite_set_speed", 3},
    {4, "sprite_get_speed_type", 1},
    {4, "sprite_get_speed", 1},
    {4, "sprite_get_nineslice", 1},
    {4, "sprite_set_nineslice", 2},
    {4, "sprite_nineslice_create", 0},
    {4, "texture_is_ready", 1},
    {4, "texture_prefetch", 1},
    {4, "texture_flush", 1},
    {4, "texturegroup_get_textures", 1},
    {4, "texturegroup_get_sprites", 1},
    {4, "texturegroup_get_fonts", 1},
    {4, "texturegroup_get_tilesets", 1},
    {4, "texturegroup_get_names", 0},
    {4, "texturegroup_load", -1},
    {4, "texturegroup_unload", 1},
    {4, "texturegroup_get_status", 1},
    {4, "texturegroup_set_mode", -1},
    {4, "texture_debug_messages", 1},
    {5, "font_exists", 1},
    {5, "font_get_name", 1},
    {5, "font_get_fontname", 1},
    {5, "font_get_size", 1},
    {5, "font_get_bold", 1},
    {5, "font_get_italic", 1},
    {5, "font_get_first", 1},
    {5, "font_get_last", 1},
    {5, "font_add_enable_aa", 1},
    {5, "font_add_get_enable_aa", 0},
    {5, "font_add", 6},
    {5, "font_add_sprite", 4},
    {5, "font_add_sprite_ext", 4},
    {5, "font_replace_sprite", 5},
    {5, "font_replace_sprite_ext", 5},
    {5, "font_delete", 1},
    {6, "script_exists", 1},
    {6, "script_get_name", 1},
    {6, "script_execute", -1},
    {6, "script_execute_ext", -1},
    {6, "path_exists", 1},
    {6, "path_get_name", 1},
    {6, "path_get_length", 1},
    {6, "path_get_kind", 1},
    {6, "path_get_closed", 1},
    {6, "path_get_precision", 1},
    {6, "path_get_number", 1},
    {6, "path_get_point_x", 2},
    {6, "path_get_point_y", 2},
    {6, "path_get_point_speed", 2},
    {6, "path_get_x", 2},
    {6, "path_get_y", 2},
    {6, "path_get_speed", 2},
    {6, "path_set_kind", 2},
    {6, "path_set_closed", 2},
    {6, "path_set_precision", 2},
    {6, "path_add", 0},
    {6, "path_duplicate", 1},
    {6, "path_assign", 2},
    {6, "path_append", 2},
    {6, "path_delete", 1},
    {6, "path_add_point", 4},
    {6, "path_insert_point", 5},
    {6, "path_change_point", 5},
    {6, "path_delete_point", 2},
    {6, "path_clear_points", 1},
    {6, "path_reverse", 1},
    {6, "path_mirror", 1},
    {6, "path_flip", 1},
    {6, "path_rotate", 2},
    {6, "path_rescale", 3},
    {6, "path_shift", 3},
    {6, "timeline_exists", 1},
    {6, "timeline_get_name", 1},
    {6, "timeline_add", 0},
    {6, "timeline_delete", 1},
    {6, "timeline_moment_clear", 2},
    {6, "timeline_clear", 1},
    {6, "timeline_moment_add_script", 3},
    {6, "timeline_size", 1},
    {6, "timeline_max_moment", 1},
    {6, "object_exists", 1},
    {6, "object_get_name", 1},
    {6, "object_get_sprite", 1},
    {6, "object_get_solid", 1},
    {6, "object_get_visible", 1},
    {6, "object_get_persistent", 1},
    {6, "object_get_mask", 1},
    {6, "object_get_parent", 1},
    {6, "object_get_physics", 1},
    {6, "object_is_ancestor", 2},
    {6, "object_set_sprite", 2},
    {6, "object_set_solid", 2},
    {6, "object_set_visible", 2},
    {6, "object_set_persistent", 2},
    {6, "object_set_mask", 2},
    {7, "room_exists", 1},
    {7, "room_get_name", 1},
    {7, "room_get_info", 1},
    {7, "room_set_width", 2},
    {7, "room_set_height", 2},
    {7, "room_set_persistent", 2},
    {7, "room_set_background_color", 3},
    {7, "room_set_background_colour", 3},
    {7, "room_set_viewport", 7},
    {7, "room_get_viewport", 2},
    {7, "room_set_view_enabled", 2},
    {7, "room_add", 0},
    {7, "room_duplicate", 1},
    {7, "room_assign", 2},
    {7, "room_instance_add", 4},
    {7, "room_instance_clear", 1},
    {7, "room_get_camera", 2},
    {7, "room_set_camera", 3},
    {8, "asset_get_index", 1},
    {8, "asset_get_type", 1},
    {8, "asset_get_ids", 1},
    {9, "animcurve_get", 1},
    {9, "animcurve_get_channel", 2},
    {9, "animcurve_get_channel_index", 2},
    {9, "animcurve_channel_evaluate", 2},
    {9, "sequence_create", 0},
    {9, "sequence_destroy", 1},
    {9, "sequence_get", 1},
    {9, "sequence_exists", 1},
    {9, "animcurve_create", 0},
    {9, "animcurve_destroy", 1},
    {9, "animcurve_exists", 1},
    {9, "animcurve_channel_new", 0},
    {9, "animcurve_point_new", 0},
    {9, "sequence_keyframe_new", 1},
    {9, "sequence_keyframedata_new", 1},
    {9, "sequence_track_new", 1},
    {9, "sequence_get_objects", 1},
    {9, "sequence_instance_override_object", 3},
    {10, "fx_create", 1},
    {10, "fx_get_name", 1},
    {10, "fx_get_parameter_names", 1},
    {10, "fx_get_parameter", 2},
    {10, "fx_get_parameters", 1},
    {10, "fx_get_single_layer", 1},
    {10, "fx_set_parameter", -1},
    {10, "fx_set_parameters", 2},
    {10, "fx_set_single_layer", 2},
    {10, "layer_set_fx", 2},
    {10, "layer_get_fx", 1},
    {10, "layer_clear_fx", 1},
    {10, "layer_enable_fx", 2},
    {10, "layer_fx_is_enabled", 1},
    {11, "tag_get_asset_ids", 2},
    {11, "tag_get_assets", 1},
    {11, "asset_get_tags", 1},
    {11, "asset_add_tags", 2},
    {11, "asset_remove_tags", 2},
    {11, "asset_has_tags", 2},
    {11, "asset_has_any_tag", 2},
    {11, "asset_clear_tags", 1},
};

// The rows this build registers.
std::vector<Row> ExpectedRows() { return RESOURCE_ROWS; }

class ResourceRegistration : public ::testing::Test {
protected:
    // Tests that ran earlier in the same program may have filled the table. With rows left in it,
    // the ids below would not start at 0 and names could be counted twice.
    void SetUp() override { Builtin_FreeTable(); }
    // The first test leaves a table with only the resource rows in it; freeing it keeps that
    // partial table from later tests.
    void TearDown() override { Builtin_FreeTable(); }
};

TEST_F(ResourceRegistration, RegistersTheDocumentedRowsInOrderWithTheirCounts) {
    // Checks the list before it is used as the measure, so a row lost or added while editing it is
    // reported as such and not as a fault of the registration. The number has to change along with
    // the list.
    ASSERT_EQ(RESOURCE_ROWS.size(), 192u);
    const std::vector<Row> expected = ExpectedRows();

    // Only this one area is registered. Any other registration before this call would shift all
    // the ids.
    Resource_RegisterBuiltins();
    std::vector<std::string> registered;
    // Reads the whole table and not just the expected 192 ids, so that surplus rows at the end are
    // seen too.
    for (int32_t id = 0; id < Builtin_Count(); ++id) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t count = 0;
        Builtin_GetEntry(id, &name, &routine, &count);
        // Name and count are joined into one text, such as "sprite_add 6", so a single comparison
        // covers both and a failure prints them together.
        registered.push_back(std::string(name) + " " + std::to_string(count));
    }
    std::vector<std::string> wanted;
    for (const Row& row : expected) wanted.push_back(row.name + " " + std::to_string(row.count));
    // This has to stop the test when the sizes differ: the loop below indexes both vectors by the
    // size of wanted and would read past the end of a shorter registered.
    ASSERT_EQ(registered.size(), wanted.size());
    // Comparing by index makes order part of the check: two neighbouring rows that changed places
    // give two failures, each with its row number.
    for (size_t i = 0; i < wanted.size(); ++i) EXPECT_EQ(registered[i], wanted[i]) << "row " << i;
}

// Over the whole start-up registration, no other area registers one of
// these names as well.
TEST_F(ResourceRegistration, EachNameHasOneEntryInTheWholeTable) {
    // The resource rows come in with this call as well, so they are not registered separately
    // here; doing both would enter each name twice.
    InitQXNFunctions();
    // The keys are std::string so that equal names meet in one entry; as plain pointers they would
    // be compared by address.
    std::map<std::string, int> entries;
    for (int32_t id = 0; id < Builtin_Count(); ++id) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t count = 0;
        Builtin_GetEntry(id, &name, &routine, &count);
        // A name not met before starts at 0, so its first entry makes it 1.
        ++entries[name];
    }
    // A name that was never registered is created here with 0 and fails, and one registered twice
    // fails with 2. Names of other areas are counted in the map but not checked, so duplicates
    // among those do not fail this test.
    for (const Row& row : ExpectedRows()) EXPECT_EQ(entries[row.name], 1) << row.name;
}

}  // namespace
