// Room definitions made and changed at run time: added rooms, copies,
// assignment (onto itself too), the instance records a definition places,
// the table queries over holes, and the physics fields of the record.
#include <vector>

#include "Files/Object/Object_Class.h"
#include "RoomTestEnv.h"

namespace {

// Rooms 0 and 2 with a hole between them; rm_first places two instances.
const char* const kRooms = R"(
[object obj_a]
[room rm_first]
width = 320
physics = on -2.5 9.8 0.25
instance = obj_a 10 20 id 100010
instance = obj_a 30 40 id 100011
[room rm_last]
index = 2
)";

// Ids come back in array order, so a comparison checks the order of the records as well as which
// ones exist. With a count of zero the array pointer is never read, so a room without records may
// hold null there.
std::vector<int32_t> RecordIds(const CRoom* room) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < room->m_instanceRecordCount; ++i) ids.push_back(room->m_instanceRecords[i]->id);
    return ids;
}

}  // namespace

TEST_F(RoomTest, TableQueriesSkipHoles) {
    ASSERT_TRUE(Load(kRooms)) << output;
    // Room_Count takes in the hole: the highest index is 2, so the table has 3 slots, of which 2
    // are defined.
    EXPECT_EQ(Room_Count(), 3);
    EXPECT_EQ(Room_CountDefined(), 2);
    std::vector<int32_t> indices;
    Room_CollectIndices(indices);
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(Room_IndexOfDefinition(Room_GetDefinition(2)), 2);
    EXPECT_EQ(Room_IndexOfDefinition(nullptr), -1);
    // A real CRoom that was never put in the table, so the lookup has to miss on a pointer that is
    // not null.
    CRoom stranger;
    EXPECT_EQ(Room_IndexOfDefinition(&stranger), -1);
}

TEST_F(RoomTest, PhysicsFieldsAreReadAndGravityTruncated) {
    ASSERT_TRUE(Load(kRooms)) << output;
    const CRoom* room = Room_GetDefinition(0);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->m_physicsWorld);
    // Truncation goes toward zero: -2.5 gives -2, where rounding down would give -3. The scale
    // next to it stays a float.
    EXPECT_EQ(room->m_gravityX, -2);
    EXPECT_EQ(room->m_gravityY, 9);
    EXPECT_FLOAT_EQ(room->m_pixelsToMetres, 0.25f);
    CRoom live;
    live.CreateFromDefinition(room, false);
    EXPECT_EQ(live.m_gravityY, 9) << "a live room takes the physics settings";
    live.Free();
}

TEST_F(RoomTest, AddedRoomsAreNamedByIndexAndEmpty) {
    ASSERT_TRUE(Load(kRooms)) << output;
    // New rooms go on the end. The table has 3 slots, so the first gets index 3 and the hole at 1
    // stays unfilled.
    EXPECT_EQ(Room_Add(), 3);
    EXPECT_EQ(Room_Add(), 4);
    EXPECT_STREQ(Room_GetName(3), "__newroom3");
    EXPECT_STREQ(Room_GetName(4), "__newroom4");
    const CRoom* room = Room_GetDefinition(4);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->m_width, 640);
    EXPECT_EQ(room->m_height, 480);
    EXPECT_EQ(room->m_colour, 0xC0C0C0u);
    EXPECT_EQ(room->m_instanceRecordCount, 0);
    EXPECT_EQ(room->m_pFirstLayer, nullptr);
}

TEST_F(RoomTest, InstanceRecordsAddedAtRunTimeAreCopiesWithTheNextIds) {
    ASSERT_TRUE(Load(kRooms)) << output;
    CRoom* room = Room_GetDefinition(0);
    // Read before the add, because adding a record moves this counter on.
    const int32_t last = Room_GetLastInstanceId();
    // No object check: a record may name an object that does not exist.
    const int32_t id = room->AddInstanceRecord(12345, 7.9f, -3.9f);
    EXPECT_EQ(id, last + 1);
    EXPECT_EQ(Room_GetLastInstanceId(), last + 1);
    EXPECT_EQ(RecordIds(room), (std::vector<int32_t>{100010, 100011, id}));
    // This refers into the array that ClearInstanceRecords drops below, so every read through it
    // comes first.
    const RoomInstanceRecord& record = *room->m_instanceRecords[2];
    // 7.9 becomes 7 and -3.9 becomes -3, again toward zero; rounding down would give -4.
    EXPECT_EQ(record.x, 7);
    EXPECT_EQ(record.y, -3);
    EXPECT_EQ(record.objectIndex, 12345);
    EXPECT_EQ(record.scaleX, 1.0f);
    EXPECT_EQ(record.scaleY, 1.0f);
    EXPECT_EQ(record.imageSpeed, 1.0f);
    EXPECT_EQ(record.colour, 0xFFFFFFFFu);
    EXPECT_EQ(record.creationCode, kRoomRecordNoCode);
    EXPECT_EQ(record.preCreateCode, kRoomRecordNoCode);
    EXPECT_EQ(room->m_instanceRecords[0]->x, 10) << "the file's records are copied over";
    room->ClearInstanceRecords();
    EXPECT_EQ(room->m_instanceRecordCount, 0);
    EXPECT_EQ(room->m_instanceRecords, nullptr);
}

TEST_F(RoomTest, DuplicateAndAssignCopyTheDefinition) {
    ASSERT_TRUE(Load(kRooms)) << output;
    // Index 1 lies inside the table but is undefined, while 7 lies past its end. Neither failed
    // call may add a slot, or the copy made next would not get index 3.
    EXPECT_EQ(Room_Duplicate(1), -1) << "a hole";
    EXPECT_EQ(Room_Duplicate(7), -1);
    const int32_t copy = Room_Duplicate(0);
    ASSERT_EQ(copy, 3);
    EXPECT_STREQ(Room_GetName(copy), "__newroom3");
    CRoom* duplicate = Room_GetDefinition(copy);
    EXPECT_EQ(duplicate->m_width, 320);
    // The copied records keep their ids; they are not numbered anew.
    EXPECT_EQ(RecordIds(duplicate), (std::vector<int32_t>{100010, 100011}));
    duplicate->AddInstanceRecord(0, 1, 1);
    EXPECT_EQ(Room_GetDefinition(0)->m_instanceRecordCount, 2) << "the source's records are its own";

    // The destination comes first and the source second. Slot 1 must still be undefined after both
    // refusals.
    EXPECT_FALSE(Room_Assign(1, 0)) << "onto a hole";
    EXPECT_FALSE(Room_Assign(2, 1)) << "from a hole";
    EXPECT_FALSE(Room_Exists(1));
    ASSERT_TRUE(Room_Assign(2, 0));
    EXPECT_STREQ(Room_GetName(2), "rm_last") << "the slot keeps its name";
    EXPECT_EQ(Room_GetDefinition(2)->m_width, 320);
    EXPECT_EQ(RecordIds(Room_GetDefinition(2)), (std::vector<int32_t>{100010, 100011}));
}

// If assignment cleared the destination before reading the source, a room assigned to itself would
// lose its data. The checks therefore cover a plain field, a physics field, the record array and
// the name, both by index and by lookup.
TEST_F(RoomTest, ARoomAssignedOntoItselfKeepsItsDefinition) {
    ASSERT_TRUE(Load(kRooms)) << output;
    ASSERT_TRUE(Room_Assign(0, 0));
    const CRoom* room = Room_GetDefinition(0);
    EXPECT_STREQ(Room_GetName(0), "rm_first");
    EXPECT_EQ(room->m_width, 320);
    EXPECT_EQ(room->m_gravityY, 9);
    EXPECT_EQ(RecordIds(room), (std::vector<int32_t>{100010, 100011}));
    EXPECT_EQ(Room_Find("rm_first"), 0);
}
