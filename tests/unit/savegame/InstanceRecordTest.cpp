// An instance's record in a saved game: its fields in the documented order
// and types, and what reading one into an instance changes.
#include <cstring>

#include "Files/Buffer/Buffer_StateStream.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Object_Class.h"
#include "SaveGameTestEnv.h"

namespace {

template <typename T>
T At(const IBuffer& buffer, size_t offset) {
    T v;
    std::memcpy(&v, buffer.m_pData + offset, sizeof v);
    return v;
}

// Offsets of the record's fields with alignment 1: fields 1 to 44 are four
// bytes each.
size_t FieldAt(int field) { return static_cast<size_t>(field - 1) * 4; }

struct Record {
    IBuffer buffer{64, BUFFER_GROW, 1};
    BufferStateStream stream{&buffer};
};

TEST_F(SaveGameTest, AnInstanceRecordHoldsItsFieldsInOrder) {
    knight->ComputeBoundingBox(false);
    knight->i_bbox[0] = 1;  // left
    knight->i_bbox[1] = 2;  // top
    knight->i_bbox[2] = 3;  // right
    knight->i_bbox[3] = 4;  // bottom
    knight->m_Instflags &= ~INSTFLAG_BBOX_DIRTY;
    delete knight->pPath;
    knight->pPath = nullptr;
    Record r;
    knight->SaveState(r.stream);
    ASSERT_TRUE(r.stream.Ok());
    const IBuffer& b = r.buffer;
    EXPECT_EQ(At<int32_t>(b, FieldAt(1)), 100001);
    EXPECT_EQ(At<uint32_t>(b, FieldAt(2)), knight->m_Instflags);
    EXPECT_EQ(At<int32_t>(b, FieldAt(3)), Object_FindByName("obj_a"));
    EXPECT_EQ(At<float>(b, FieldAt(14)), 15.0f) << "x";
    EXPECT_EQ(At<float>(b, FieldAt(15)), 25.0f) << "y";
    EXPECT_EQ(At<float>(b, FieldAt(25)), 2.5f) << "hspeed";
    // The box goes left, right, top, bottom.
    EXPECT_EQ(At<float>(b, FieldAt(27)), 1.0f);
    EXPECT_EQ(At<float>(b, FieldAt(28)), 3.0f);
    EXPECT_EQ(At<float>(b, FieldAt(29)), 2.0f);
    EXPECT_EQ(At<float>(b, FieldAt(30)), 4.0f);
    EXPECT_EQ(At<int32_t>(b, FieldAt(31)), 0) << "persistent";
    EXPECT_EQ(At<int32_t>(b, FieldAt(32 + 3)), 12) << "alarm 3";
    EXPECT_EQ(At<int32_t>(b, FieldAt(44)), 0) << "no path or timeline record";
    EXPECT_EQ(At<int32_t>(b, FieldAt(45)), knight->i_layerid);
    EXPECT_EQ(At<int32_t>(b, FieldAt(46)), 3) << "variable count";
    // Three (slot id, value) pairs: each slot id is one of the game's names.
    size_t at = FieldAt(47);
    for (int i = 0; i < 3; ++i) {
        const int32_t slot = At<int32_t>(b, at);
        EXPECT_TRUE(slot == kHp || slot == kName || slot == kItems) << slot;
        RValue value;
        r.buffer.m_Position = static_cast<int32_t>(at + 4);
        r.stream.ReadValue(&value);
        at = static_cast<size_t>(r.buffer.m_Position);
        RValue_Free(&value);
    }
    EXPECT_EQ(at, static_cast<size_t>(b.m_UsedSize));
}

TEST_F(SaveGameTest, APathRecordFollowsItsPresenceFlag) {
    Record r;
    knight->SaveState(r.stream);
    EXPECT_EQ(At<int32_t>(r.buffer, FieldAt(44)), 1);
    EXPECT_EQ(At<int32_t>(r.buffer, FieldAt(45)), -1) << "path index";
    EXPECT_EQ(At<float>(r.buffer, FieldAt(46)), 0.25f) << "path position";
    EXPECT_EQ(At<float>(r.buffer, FieldAt(57)), 1.0f) << "timeline speed";
    EXPECT_EQ(At<int32_t>(r.buffer, FieldAt(58)), knight->i_layerid);
}

TEST_F(SaveGameTest, ReadingARecordKeepsTheLayerBitAndOutOfRangePathPositions) {
    knight->PathTimeline()->i_pathposition = 7.0f;
    knight->PathTimeline()->i_pathpositionprevious = -3.0f;
    knight->m_Instflags &= ~INSTFLAG_ON_LAYER;
    Record r;
    knight->SaveState(r.stream);
    r.buffer.Seek(0, 0);
    CInstance* target = Instance_Create(0, Object_InternalIndex(), false, 0, 0);
    target->m_Instflags |= INSTFLAG_ON_LAYER;
    target->LoadState(r.stream, false);
    EXPECT_TRUE(r.stream.Ok());
    EXPECT_NE(target->m_Instflags & INSTFLAG_ON_LAYER, 0u);
    EXPECT_EQ(target->i_id, 100001);
    EXPECT_EQ(target->i_x, 15.0f);
    EXPECT_EQ(target->GetAlarm(3), 12);
    ASSERT_NE(target->pPath, nullptr);
    EXPECT_EQ(target->pPath->i_pathposition, 1.0f);
    EXPECT_EQ(target->pPath->i_pathpositionprevious, 0.0f);
    ASSERT_NE(target->FindMemberById(kName), nullptr);
    EXPECT_STREQ(RValue_IsString(target->FindMemberById(kName)) ? "string" : "other", "string");
    target->Free();
}

TEST_F(SaveGameTest, ARecordWithoutPathLeavesTheTargetsPathRecord) {
    delete knight->pPath;
    knight->pPath = nullptr;
    Record r;
    knight->SaveState(r.stream);
    r.buffer.Seek(0, 0);
    CInstance* target = Instance_Create(0, Object_InternalIndex(), false, 0, 0);
    target->PathTimeline()->i_pathspeed = 3.0f;
    target->LoadState(r.stream, false);
    ASSERT_NE(target->pPath, nullptr);
    EXPECT_EQ(target->pPath->i_pathspeed, 3.0f);
    target->Free();
}

TEST_F(SaveGameTest, ADeactivatedRecordDoesNotJoinItsObject) {
    CObject* object = ObjectMap_Find(Object_FindByName("obj_a"));
    ASSERT_NE(object, nullptr);
    for (bool deactivated : {false, true}) {
        Record r;
        resting->SetDeactivated(deactivated);
        resting->SaveState(r.stream);
        r.buffer.Seek(0, 0);
        const int32_t before = object->m_Instances.count;
        CInstance* target = Instance_Create(0, Object_InternalIndex(), false, 0, 0);
        target->LoadState(r.stream, true);
        EXPECT_EQ(object->m_Instances.count, before + (deactivated ? 0 : 1)) << deactivated;
        target->Free();
    }
}

}  // namespace
