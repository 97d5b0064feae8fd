// An instance's record in a saved game: its fields in the documented order
// and types, and what reading one into an instance changes.
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_StateStream.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValueBinary.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/ObjectMemberMap.h"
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

// Scripts list an instance's members in its member map's layout, and a
// loaded instance's map must hold the record's variables as a map that
// adds them one at a time, in record order, does. The variable lists are
// picked to make the Robin Hood table's layouts differ where they can:
// homes shared in the final table or only on the way there, an id twice,
// and the sizes around each table size.
TEST_F(SaveGameTest, LoadedVariablesKeepTheLayoutOfAMapThatAddsThemOneAtATime) {
    std::vector<int32_t> names;
    for (int i = 0; i < 100; ++i) names.push_back(Variable_FindOrAddSlotId(("order_" + std::to_string(i)).c_str()));
    for (int i = 1; i < 100; ++i) ASSERT_EQ(names[i], names[0] + i) << "consecutive ids";
    // Ids whose hash leads to the last place of the eight-entry table, so
    // that their run wraps to its start while the table grows.
    int last = 0;
    while (((names[last] + 1) & 7) != 7) ++last;
    auto pick = [&](std::initializer_list<int> at) {
        std::vector<int32_t> ids;
        for (int i : at) ids.push_back(names[i]);
        return ids;
    };
    auto run = [&](int first, int count) {
        std::vector<int32_t> ids;
        for (int i = 0; i < count; ++i) ids.push_back(names[first + i]);
        return ids;
    };
    // Ids 64 apart share their home in a 64-entry table.
    std::vector<int32_t> spaced = run(0, 20);
    for (int32_t id : run(64, 10)) spaced.push_back(id);
    const struct {
        const char* name;
        std::vector<int32_t> ids;
    } cases[] = {
        {"three: the small form", run(0, 3)},
        {"four, all homes apart", run(5, 4)},
        {"ten, all homes apart", run(0, 10)},
        {"ten, reversed", pick({9, 8, 7, 6, 5, 4, 3, 2, 1, 0})},
        {"homes shared in the final table", pick({0, 16, 32, 1, 2})},
        {"homes shared after the sixth", pick({0, 1, 2, 3, 4, 5, 21, 37, 6})},
        {"a run wrapping while the table grows",
         pick({last, last + 8, last + 16, last + 1, last + 2, last + 3, last + 24})},
        {"an id twice", pick({0, 1, 2, 3, 1, 4})},
        {"the largest sized at once", run(0, 39)},
        {"one more", run(0, 40)},
        {"homes shared in the largest", spaced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* source = Instance_Create(0, Object_FindByName("obj_b"), false, 0, 0);
        ASSERT_EQ(source->members, nullptr);
        Record r;
        source->SaveState(r.stream);
        source->Free();
        // The record ends with its variable count (0): write the list instead.
        r.buffer.Seek(1, -4);
        r.stream.S32(static_cast<int32_t>(c.ids.size()));
        for (size_t i = 0; i < c.ids.size(); ++i) {
            r.stream.S32(c.ids[i]);
            RValue value;
            RValue_InitReal(&value, static_cast<double>(i));
            RValue_WriteToBuffer(&value, &r.stream);
        }
        r.buffer.Seek(0, 0);
        CInstance* target = Instance_Create(0, Object_InternalIndex(), false, 0, 0);
        target->LoadState(r.stream, false);
        ASSERT_TRUE(r.stream.Ok());

        ObjectMemberMap added;
        std::vector<RValue> cells(c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i)
            if (added.Find(c.ids[i]) == nullptr) added.Add(c.ids[i], &cells[i]);
        ASSERT_NE(target->members, nullptr);
        ASSERT_EQ(target->members->Capacity(), added.Capacity());
        for (uint32_t i = 0; i < added.Capacity(); ++i)
            EXPECT_EQ(target->members->EntryAt(i).hash, added.EntryAt(i).hash) << "place " << i;
        // The last value of an id read twice is the one kept.
        for (size_t i = 0; i < c.ids.size(); ++i) {
            size_t lastWrite = i;
            for (size_t j = i + 1; j < c.ids.size(); ++j)
                if (c.ids[j] == c.ids[i]) lastWrite = j;
            const RValue* cell = target->FindMemberById(c.ids[i]);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->real, static_cast<double>(lastWrite));
        }
        target->Free();
    }
}

}  // namespace
