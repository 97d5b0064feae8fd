// The ds built-ins as scripts call them: handles and index reuse, bad
// handles, marks in and out, results of empty containers, the map's nested
// stores, grid bounds lines and the bounds switch, and result maps built by
// native code.
#include "DsTestSupport.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Support/Support_CSV.h"
#include "tests/support/CaptureConsole.h"

namespace {
class BuiltinsTest : public DsTest {};

RValue Handle(const char* create) {
    RValue h = CallDs(create, {});
    EXPECT_EQ(RValue_Kind(&h), KIND_REF) << create;
    return h;
}

TEST_F(BuiltinsTest, IndicesAreReusedLowestFirst) {
    const RValue l0 = Handle("ds_list_create"), l1 = Handle("ds_list_create"), l2 = Handle("ds_list_create");
    EXPECT_EQ(RValue_RefKindOf(&l1), static_cast<uint32_t>(REFKIND_DS_LIST));
    RunDs("ds_list_destroy", {l1});
    const RValue again = Handle("ds_list_create");
    EXPECT_EQ(RValue_RefIndexOf(&again), 1);
    EXPECT_EQ(g_DsLists.count, 3);
    (void)l0;
    (void)l2;
}

TEST_F(BuiltinsTest, EmptyContainersGiveUndefined) {
    const RValue s = Handle("ds_stack_create"), q = Handle("ds_queue_create"), p = Handle("ds_priority_create");
    for (const char* name : {"ds_stack_pop", "ds_stack_top"}) EXPECT_EQ(CallText(name, {s}), "<undefined>") << name;
    for (const char* name : {"ds_queue_dequeue", "ds_queue_head", "ds_queue_tail"})
        EXPECT_EQ(CallText(name, {q}), "<undefined>") << name;
    EXPECT_EQ(CallText("ds_priority_find_min", {p}), "<undefined>");
    EXPECT_EQ(CallReal("ds_priority_delete_min", {p}), 0);
}

TEST_F(BuiltinsTest, StackAndQueueOrder) {
    const RValue s = Handle("ds_stack_create"), q = Handle("ds_queue_create");
    RunDs("ds_stack_push", {s, Real(1), Real(2), Real(3)});
    RunDs("ds_queue_enqueue", {q, Real(1), Real(2), Real(3)});
    EXPECT_EQ(CallReal("ds_stack_pop", {s}), 3);
    EXPECT_EQ(CallReal("ds_queue_dequeue", {q}), 1);
    EXPECT_EQ(CallReal("ds_queue_tail", {q}), 3);
    EXPECT_EQ(CallReal("ds_stack_size", {s}), 2);
}

TEST_F(BuiltinsTest, BadHandles) {
    const RValue s = Handle("ds_stack_create");
    RunDs("ds_stack_destroy", {s});
    RunDs("ds_stack_destroy", {s});
    EXPECT_EQ(errors.Take(), "ds_stack_destroy argument 1 invalid reference to (ds_stack) - requested 0 max is " +
                                 std::to_string(g_DsStacks.count));
    const RValue l = Handle("ds_list_create");
    RunDs("ds_list_destroy", {l});
    RunDs("ds_list_destroy", {l});
    EXPECT_FALSE(errors.Reported());
    RunDs("ds_list_destroy", {Real(50)});
    EXPECT_EQ(errors.Take(), "ds_list_destroy argument 1 invalid reference to (ds_list) - requested 50 max is " +
                                 std::to_string(g_DsLists.count));
    RunDs("ds_list_size", {Ref(REFKIND_DS_MAP, 0)});
    EXPECT_EQ(errors.Take(), "ds_list_size argument 1 incorrect type (ds_map) expecting a ds_list");
}

// Every kind resolves its handle arguments alike: a destroyed container is
// an invalid reference wherever the handle stands (list and map destroy
// excepted), and a handle of another kind is a type error. Nothing else
// happens to the live container.
TEST_F(BuiltinsTest, EveryKindReportsDestroyedAndForeignHandles) {
    struct Kind {
        const char* name;
        const char* create;
        const char* destroy;
        const char* read;
        const char* copy;
        bool destroyAcceptsEmptied;
        const int32_t* count;  // the bound the report names
    };
    const Kind kinds[] = {
        {"ds_stack", "ds_stack_create", "ds_stack_destroy", "ds_stack_size", "ds_stack_copy", false, &g_DsStacks.count},
        {"ds_queue", "ds_queue_create", "ds_queue_destroy", "ds_queue_size", "ds_queue_copy", false, &g_DsQueues.count},
        {"ds_list", "ds_list_create", "ds_list_destroy", "ds_list_size", "ds_list_copy", true, &g_DsLists.count},
        {"ds_map", "ds_map_create", "ds_map_destroy", "ds_map_size", "ds_map_copy", true, &g_DsMaps.count},
        {"ds_priority", "ds_priority_create", "ds_priority_destroy", "ds_priority_size", "ds_priority_copy", false, &g_DsPriorities.count},
        {"ds_grid", "ds_grid_create", "ds_grid_destroy", "ds_grid_width", "ds_grid_copy", false, &g_DsGrids.count},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const bool grid = std::string(kind.name) == "ds_grid";
        const RValue live = grid ? CallDs(kind.create, {Real(2), Real(2)}) : CallDs(kind.create, {});
        const RValue gone = grid ? CallDs(kind.create, {Real(2), Real(2)}) : CallDs(kind.create, {});
        RunDs(kind.destroy, {gone});
        ASSERT_FALSE(errors.Reported());
        const std::string invalid = " invalid reference to (" + std::string(kind.name) + ") - requested " +
                                    std::to_string(RValue_RefIndexOf(&gone)) + " max is " + std::to_string(*kind.count);

        EXPECT_EQ(CallText(kind.read, {gone}), "<undefined>");
        EXPECT_EQ(errors.Take(), std::string(kind.read) + " argument 1" + invalid);
        RunDs(kind.copy, {live, gone});
        EXPECT_EQ(errors.Take(), std::string(kind.copy) + " argument 2" + invalid);
        RunDs(kind.destroy, {gone});
        EXPECT_EQ(errors.Take(), kind.destroyAcceptsEmptied ? "" : std::string(kind.destroy) + " argument 1" + invalid);

        const RValue foreign = Ref(grid ? REFKIND_DS_STACK : REFKIND_DS_GRID, 0);
        EXPECT_EQ(CallText(kind.read, {foreign}), "<undefined>");
        EXPECT_EQ(errors.Take(), std::string(kind.read) + " argument 1 incorrect type (" +
                                     (grid ? "ds_stack" : "ds_grid") + ") expecting a " + kind.name);
        EXPECT_EQ(CallReal(kind.read, {live}), grid ? 2 : 0);
        EXPECT_FALSE(errors.Reported());
    }
}

TEST_F(BuiltinsTest, GridCellsOfADestroyedGridReportTheHandle) {
    const RValue live = CallDs("ds_grid_create", {Real(2), Real(2)});
    const RValue gone = CallDs("ds_grid_create", {Real(2), Real(2)});
    RunDs("ds_grid_destroy", {gone});
    const std::string invalid = " argument 1 invalid reference to (ds_grid) - requested " +
                                std::to_string(RValue_RefIndexOf(&gone)) + " max is " + std::to_string(g_DsGrids.count);
    RunnerConsoleCapture log;
    for (const char* name : {"ds_grid_set", "ds_grid_set_pre", "ds_grid_set_post", "ds_grid_add", "ds_grid_multiply"}) {
        RunDs(name, {gone, Real(0), Real(0), Real(1)});
        EXPECT_EQ(errors.Take(), name + invalid);
    }
    EXPECT_EQ(CallText("ds_grid_get", {gone, Real(0), Real(0)}), "<undefined>");
    EXPECT_EQ(errors.Take(), "ds_grid_get" + invalid);
    EXPECT_EQ(log.Take().find("out of bounds"), std::string::npos);
    EXPECT_EQ(CallReal("ds_grid_get", {live, Real(0), Real(0)}), 0);
}

TEST_F(BuiltinsTest, ListMarksAndLookups) {
    const RValue l = Handle("ds_list_create");
    RunDs("ds_list_add", {l, Real(4), Real(5)});
    EXPECT_EQ(CallText("ds_list_find_value", {l, Real(9)}), "<undefined>");
    EXPECT_EQ(CallText("ds_list_is_map", {l, Real(9)}), "<undefined>");
    EXPECT_EQ(CallReal("ds_list_mark_as_map", {l, Real(9)}), -1);
    EXPECT_EQ(CallReal("ds_list_mark_as_list", {l, Real(1)}), 5);
    EXPECT_EQ(CallReal("ds_list_is_list", {l, Real(1)}), 1);
    RValue found = CallDs("ds_list_find_value", {l, Real(1)});
    EXPECT_EQ(found.kind, static_cast<uint32_t>(KIND_NUMBER));

    RunnerConsoleCapture log;
    RunDs("ds_list_set", {l, Real(-1), Real(0)});
    EXPECT_EQ(log.Take(), "LIST 0 index is negative (-1)\n");
    EXPECT_EQ(CallReal("ds_list_set_post", {l, Real(0), Real(8)}), 4);
    EXPECT_EQ(CallReal("ds_list_set_pre", {l, Real(0), Real(9)}), 9);
}

TEST_F(BuiltinsTest, MapAddReplaceAndNested) {
    const RValue m = Handle("ds_map_create");
    ScopedValue k(Str("k")), missing(Str("missing"));
    EXPECT_EQ(CallReal("ds_map_add", {m, k.v, Real(1)}), 1);
    EXPECT_EQ(CallReal("ds_map_add", {m, k.v, Real(2)}), 0);
    EXPECT_EQ(CallReal("ds_map_find_value", {m, k.v}), 1);
    EXPECT_EQ(CallReal("ds_map_replace", {m, missing.v, Real(3)}), 0);
    EXPECT_EQ(CallReal("ds_map_exists", {m, missing.v}), 1);
    EXPECT_EQ(CallReal("ds_map_set_post", {m, k.v, Real(7)}), 1);
    ScopedValue fresh(Str("fresh"));
    EXPECT_EQ(CallReal("ds_map_set_post", {m, fresh.v, Real(8)}), 8);

    RunDs("ds_map_replace_map", {m, k.v, m});
    EXPECT_EQ(errors.Take(), "Unable to use same map for replace");
    RunDs("ds_map_replace_list", {m, k.v, Real(3)});
    EXPECT_EQ(errors.Take(), "Invalid list index for value");
    EXPECT_EQ(CallReal("ds_map_add_map", {m, missing.v, m}), 0);
    ScopedValue selfKey(Str("self"));
    EXPECT_EQ(CallReal("ds_map_add_map", {m, selfKey.v, m}), 1);
    EXPECT_EQ(CallReal("ds_map_is_map", {m, selfKey.v}), 1);
    RValue stored = CallDs("ds_map_find_value", {m, selfKey.v});
    EXPECT_EQ(stored.kind, static_cast<uint32_t>(KIND_REF));
    RunDs("ds_map_destroy", {m});
    EXPECT_EQ(g_DsMaps.items[0], nullptr);
    RunDs("ds_map_destroy", {m});
    EXPECT_FALSE(errors.Reported());
}

TEST_F(BuiltinsTest, MapKeysToArray) {
    const RValue m = Handle("ds_map_create");
    RValue empty = CallDs("ds_map_keys_to_array", {m});
    EXPECT_EQ(Show(empty), "[]");
    RValue_Free(&empty);
    ScopedValue a(Str("a")), b(Str("b"));
    RunDs("ds_map_add", {m, a.v, Real(1)});
    RunDs("ds_map_add", {m, b.v, Real(2)});
    RValue given;
    RValue_NewArray(&given);
    for (int i = 0; i < 3; ++i) Array_SetElement(&given, &a.v, nullptr, i);
    RValue keys = CallDs("ds_map_values_to_array", {m, given});
    EXPECT_EQ(RValue_Kind(&keys), KIND_ARRAY);
    EXPECT_EQ(keys.arr->length, 5);
    RValue_Free(&keys);
    RValue_Free(&given);
    RunDs("ds_map_keys_to_array", {m, Real(5)});
    EXPECT_EQ(errors.Take(), "expected array got number");
}

TEST_F(BuiltinsTest, ExistsByTypeAndHandle) {
    const RValue m = Handle("ds_map_create");
    EXPECT_EQ(CallReal("ds_exists", {m, Real(1)}), 1);
    EXPECT_EQ(CallReal("ds_exists", {m, Real(2)}), 0);
    EXPECT_EQ(CallReal("ds_exists", {Real(0), Real(7)}), 0);
    EXPECT_EQ(CallReal("ds_exists", {Real(0), Real(1)}), 1);
    RunDs("ds_map_destroy", {m});
    EXPECT_EQ(CallReal("ds_exists", {m, Real(1)}), 0);
}

TEST_F(BuiltinsTest, GridBoundsAndTheReleaseSwitch) {
    const RValue g = CallDs("ds_grid_create", {Real(10), Real(10)});
    RunnerConsoleCapture log;
    EXPECT_EQ(CallText("ds_grid_get", {g, Real(10), Real(0)}), "<undefined>");
    EXPECT_EQ(log.Take(), "Grid 0, index out of bounds reading [10,0] - size is [10,10]\n");
    RunDs("ds_grid_set", {g, Real(10), Real(0), Real(4)});
    EXPECT_EQ(log.Take(), "Grid 0, index out of bounds writing [10,0] - size is [10,10]\n");
    RunDs("ds_grid_set", {g, Real(2), Real(3), Real(4)});
    EXPECT_EQ(CallReal("ds_grid_set_post", {g, Real(2), Real(3), Real(5)}), 4);
    EXPECT_EQ(CallReal("ds_grid_set_pre", {g, Real(2), Real(3), Real(6)}), 6);

    DS_SetGridBoundsChecking(0);
    RunDs("ds_grid_set", {g, Real(1), Real(1), Real(9)});
    EXPECT_EQ(CallReal("ds_grid_get", {g, Real(1), Real(1)}), 9);
    RunDs("ds_grid_set", {g, Real(100), Real(100), Real(9)});
    EXPECT_EQ(log.Take(), "");
    RunDs("ds_grid_set_pre", {g, Real(10), Real(0), Real(1)});
    EXPECT_NE(log.Take(), "");
    DS_SetGridBoundsChecking(1);

    // The script's switch: a true argument turns the checks off, a false
    // one back on.
    RunDs("qxn_release_mode", {Real(1)});
    RunDs("ds_grid_set", {g, Real(100), Real(100), Real(9)});
    EXPECT_EQ(log.Take(), "");
    RunDs("qxn_release_mode", {Real(0)});
    RunDs("ds_grid_set", {g, Real(10), Real(0), Real(4)});
    EXPECT_EQ(log.Take(), "Grid 0, index out of bounds writing [10,0] - size is [10,10]\n");

    RunDs("ds_grid_create", {Real(-1), Real(5)});
    EXPECT_EQ(errors.Take(), "ds_grid_create :: invalid ds_grid size (-1, 5)");
    const RValue none = CallDs("ds_grid_create", {Real(0), Real(0)});
    EXPECT_EQ(CallReal("ds_grid_width", {none}), 0);
}

TEST_F(BuiltinsTest, ResultMapsFromNativeCode) {
    const int32_t index = DS_CreateMapWithPairs(2, "id", 5.0, static_cast<const char*>(nullptr), "status", 0.0, "ok");
    CDS_Map* map = DS_GetMap(index);
    ASSERT_NE(map, nullptr);
    ScopedValue id(Str("id")), status(Str("status"));
    EXPECT_EQ(Show(map->Find(id.p())->value), "5");
    EXPECT_EQ(Show(map->Find(status.p())->value), "\"ok\"");
    EXPECT_TRUE(DS_MapAddRealByIndex(index, "more", 2));
    EXPECT_FALSE(DS_MapAddRealByIndex(index, nullptr, 2));
    EXPECT_FALSE(DS_MapAddStringByIndex(index + 5, "x", "y"));
    EXPECT_EQ(DS_GetMap(g_DsMaps.count), nullptr);
    EXPECT_EQ(map->Size(), 3);
    DS_MapDestroy(index);
    EXPECT_EQ(DS_GetMap(index), nullptr);
}

TEST_F(BuiltinsTest, ReadBuiltinsTakeTheFlagOnlyWithThreeArguments) {
    const RValue l = Handle("ds_list_create");
    ScopedValue legacy(Str("2F01000001000000" "00000000" "000000000000F03F" "020000006869"));
    RunDs("ds_list_read", {l, legacy.v, Real(1)});
    EXPECT_EQ(CallText("ds_list_find_value", {l, Real(0)}), "hi");
    const RValue m = Handle("ds_map_create");
    ScopedValue text(Str("0:3FF0000000000000:4000000000000000"));
    ScopedValue bad(Str("no"));
    RunDs("ds_map_read", {m, text.v, bad.v});
    EXPECT_TRUE(errors.Reported());
    errors.Reset();
    EXPECT_EQ(CallReal("ds_map_find_value", {m, Real(1)}), 2);
}
}  // namespace
