// The game built-ins are registered as one block, in a fixed order with
// fixed argument counts: the ids of a game file's calls depend on it. The
// registry is dumped from the first of them and compared with the list
// below, written down from the documented order (name, count; -1 = any).
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/Builtin.h"
#include "tests/support/LoadedGameTest.h"

namespace {

// Checks the ids and argument counts of the game built-ins by bringing both sides into the same
// text form. DocumentedDump parses the quoted list into "name count" lines, and the test walks the
// registry from move_random for as many entries as the list has rows, writes the same lines and
// compares the two texts. The adjacent literals join into one string, so each literal but the last
// must end in a comma and a space, or two entries run together.
constexpr const char* kDocumentedOrder =
    "`move_random` 2, `place_free` 2, `place_empty` 2, `place_meeting` 3, `place_snapped` 2, `move_snap` 2, "
    "`move_towards_point` 3, `move_contact_solid` 2, `move_contact_all` 2, `move_outside_solid` 2, "
    "`move_outside_all` 2, `move_and_collide` 5, `move_bounce_solid` 1, `move_bounce_all` 1, `move_wrap` 3, "
    "`motion_set` 2, `motion_add` 2, `distance_to_point` 2, `distance_to_object` 1, `path_start` 4, `path_end` 0, "
    "`mp_linear_step` 4, `mp_linear_path` 5, `mp_linear_step_object` 4, `mp_linear_path_object` 5, "
    "`mp_potential_settings` 4, `mp_potential_step` 4, `mp_potential_path` 6, `mp_potential_step_object` 4, "
    "`mp_potential_path_object` 6, `mp_grid_create` 6, `mp_grid_destroy` 1, `mp_grid_clear_all` 1, "
    "`mp_grid_clear_cell` 3, `mp_grid_clear_rectangle` 5, `mp_grid_add_cell` 3, `mp_grid_get_cell` 3, "
    "`mp_grid_add_rectangle` 5, `mp_grid_add_instances` 3, `mp_grid_path` 7, `mp_grid_draw` 1, "
    "`mp_grid_to_ds_grid` 2, `collision_point` 5, `collision_point_list` 7, `collision_rectangle` 7, "
    "`collision_rectangle_list` 9, `collision_circle` 6, `collision_circle_list` 8, `collision_ellipse` 7, "
    "`collision_ellipse_list` 9, `collision_line` 7, `collision_line_list` 9, `instance_find` 2, "
    "`instance_exists` 1, `instance_number` 1, `instance_position` 3, `instance_position_list` 5, "
    "`instance_nearest` 3, `instance_furthest` 3, `instance_place` 3, `instance_place_list` 5, "
    "`instance_create_depth` 4, `instance_create_layer` 4, `instance_copy` 1, `instance_change` 2, "
    "`instance_destroy` -1, `position_empty` 2, `position_meeting` 3, `position_destroy` 2, `position_change` 4, "
    "`instance_id_get` 1, `instance_deactivate_all` 1, `instance_deactivate_object` 1, "
    "`instance_deactivate_region` 6, `instance_activate_all` 0, `instance_activate_object` 1, "
    "`instance_activate_region` 5, `room_goto` 1, `room_goto_previous` 0, `room_goto_next` 0, `room_previous` 1, "
    "`room_next` 1, `room_restart` 0, `game_end` -1, `game_restart` 0, `game_load` 1, `game_save` 1, "
    "`game_save_buffer` 1, `game_load_buffer` 1, `game_change` 2, `sleep` 1, `scheduler_resolution_set` 1, "
    "`scheduler_resolution_get` 0, `point_in_rectangle` 6, `point_in_triangle` 8, `point_in_circle` 5, "
    "`rectangle_in_rectangle` 8, `rectangle_in_triangle` 10, `rectangle_in_circle` 7";

// "name count" lines of the documented list.
std::string DocumentedDump(int* rows) {
    std::string text = kDocumentedOrder, dump;
    *rows = 0;
    // Each round starts on an opening backquote. For the first entry, at is 0, close 12 and end
    // 15: the name is the 11 characters from 1, the count the single character at 14.
    for (size_t at = text.find('`'); at != std::string::npos; at = text.find('`', at)) {
        const size_t close = text.find('`', at + 1);
        const size_t end = text.find(',', close);
        const std::string name = text.substr(at + 1, close - at - 1);
        // close + 2 skips the backquote and the space. The last entry has no comma after it, so
        // its count runs to the end of the text.
        const std::string count = text.substr(close + 2, (end == std::string::npos ? text.size() : end) - close - 2);
        dump += name + " " + count + "\n";
        ++*rows;
        // The search has to resume past the closing backquote; from close itself it would take
        // that one for the next opening.
        at = close + 1;
    }
    return dump;
}

class GameRegistrationTest : public LoadedGameTest {
protected:
    GameRegistrationTest() : LoadedGameTest({}) {}
};

TEST_F(GameRegistrationTest, TheGameBuiltinsAreOneBlockInTheDocumentedOrder) {
    ASSERT_TRUE(Load(""));
    int rows = 0;
    const std::string expected = DocumentedDump(&rows);
    // The row count is also the length of the walk below, so a list parsed short would leave the
    // end of the block unread. A new built-in needs both the list and this number changed.
    ASSERT_EQ(rows, 99);
    const int32_t first = Builtin_FindId("move_random");
    ASSERT_GE(first, 0);
    std::string dump;
    // The second bound stops at the end of the registry; a block that is too short then shows as a
    // difference between the texts.
    for (int32_t id = first; id < first + rows && id < Builtin_Count(); ++id) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t count = 0;
        Builtin_GetEntry(id, &name, &routine, &count);
        dump += std::string(name) + " " + std::to_string(count) + "\n";
        EXPECT_NE(routine, nullptr) << name;
        // No earlier entry of the same name hides this one.
        EXPECT_EQ(Builtin_FindId(name), id) << name;
    }
    EXPECT_EQ(dump, expected);
}

}  // namespace
