// Debug references reach their places: a struct's member, an element of an
// array member by a fixed index or by another reference's current value, a
// member of a struct reached through a reference; names carry "@index" or
// the index reference's name; every read fails silently once the target is
// gone or the place is not there.
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Debug/DbgRef.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MainThread.h"

#include <gtest/gtest.h>

namespace {

ZZObjectBase* NewDbgRefStruct() { return ZZObjectBase::Alloc(4, KIND_UNSET, OBJKIND_STRUCT, false); }

void PutArray(ZZObjectBase* object, int32_t id, std::initializer_list<double> items) {
    RValueArray* record = Array_CreateSized(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (double item : items) RValue_InitReal(&record->items[i++], item);
    RValue value;
    RValue_InitArray(&value, record);
    object->AddValueAt(id, &value);
    RValue_Free(&value);
}

// The reference's value as a number, or NaN when the read fails.
double Read(int32_t slot) {
    RValue value;
    DbgRef* ref = DbgRef_Get(slot);
    if (ref == nullptr || !ref->Get(&value)) return std::nan("");
    const double number = RValue_IsNumber(&value) ? value.real : std::nan("");
    RValue_Free(&value);
    return number;
}

bool Write(int32_t slot, double number) {
    RValue value;
    RValue_InitReal(&value, number);
    return DbgRef_Get(slot)->Set(&value);
}

// Structs and arrays are made on the main thread only, as the runner does.
class DbgRefTest : public ::testing::Test {
protected:
    void SetUp() override { MarkMainThread(); }
};

TEST_F(DbgRefTest, RootMemberReadsAndWrites) {
    ZZObjectBase* object = NewDbgRefStruct();
    const int32_t hp = Variable_FindOrAddSlotId("dbg_hp");
    object->AddRealAt(hp, 5);
    const int32_t ref = DbgRef_Create("dbg_hp", object, hp, NO_INDEX);
    EXPECT_EQ(DbgRef_Get(ref)->name, "dbg_hp");
    EXPECT_EQ(Read(ref), 5);
    EXPECT_TRUE(Write(ref, 7));
    EXPECT_EQ(ZZObjectBase::FindOwnSlot(object, hp)->real, 7);
    EXPECT_LT(ref, DbgRef_Count());
    ZZObjectBase::Release(object);
    // The target is gone: the reference stays and fails.
    EXPECT_TRUE(std::isnan(Read(ref)));
    EXPECT_FALSE(Write(ref, 1));
    EXPECT_NE(DbgRef_Get(ref), nullptr);
}

TEST_F(DbgRefTest, ElementsByIndexAndByReference) {
    ZZObjectBase* object = NewDbgRefStruct();
    const int32_t pos = Variable_FindOrAddSlotId("dbg_pos");
    const int32_t at = Variable_FindOrAddSlotId("dbg_at");
    PutArray(object, pos, {10, 20, 30, 40});
    object->AddRealAt(at, 1);
    const int32_t whole = DbgRef_Create("dbg_pos", object, pos, NO_INDEX);
    const int32_t indexRef = DbgRef_Create("dbg_at", object, at, NO_INDEX);
    struct Case {
        int32_t slot;
        const char* name;
        double value;
    };
    const int32_t third = DbgRef_CreateIndexed(whole, 3);
    const int32_t rooted = DbgRef_Create("dbg_pos", object, pos, 2);
    const int32_t followed = DbgRef_CreateIndexedByRef(whole, indexRef);
    const int32_t rootFollowed = DbgRef_CreateWithIndexRef("dbg_pos", object, pos, indexRef);
    const Case cases[] = {
        {third, "dbg_pos@3", 40},
        {rooted, "dbg_pos@2", 30},
        {followed, "dbg_pos@dbg_at", 20},
        {rootFollowed, "dbg_pos@dbg_at", 20},
        {DbgRef_CreateIndexed(whole, NO_INDEX), "dbg_pos", std::nan("")},  // the whole array: no number
        {DbgRef_CreateIndexed(whole, 99), "dbg_pos@99", std::nan("")},    // past the end: fails quietly
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DbgRef_Get(c.slot)->name, c.name);
        if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(Read(c.slot))) << c.name;
        else EXPECT_EQ(Read(c.slot), c.value) << c.name;
    }
    // The index reference is followed at every read.
    ASSERT_TRUE(Write(indexRef, 2));
    EXPECT_EQ(Read(followed), 30);
    EXPECT_EQ(Read(rootFollowed), 30);
    // Writes land in the array the struct holds.
    EXPECT_TRUE(Write(third, 44));
    EXPECT_TRUE(Write(followed, 33));
    EXPECT_EQ(ZZObjectBase::FindOwnSlot(object, pos)->arr->items[3].real, 44);
    EXPECT_EQ(ZZObjectBase::FindOwnSlot(object, pos)->arr->items[2].real, 33);
    EXPECT_EQ(DbgRef_CreateIndexedByRef(whole, 1 << 30), -1);  // no such index reference
    ZZObjectBase::Release(object);
}

TEST_F(DbgRefTest, MembersThroughAReferenceCarryTheParentsName) {
    ZZObjectBase* outer = NewDbgRefStruct();
    ZZObjectBase* inner = NewDbgRefStruct();
    const int32_t innerId = Variable_FindOrAddSlotId("dbg_inner");
    const int32_t x = Variable_FindOrAddSlotId("dbg_x");
    const int32_t y = Variable_FindOrAddSlotId("dbg_y");
    const int32_t count = Variable_FindOrAddSlotId("dbg_count");
    inner->AddRealAt(x, 3);
    inner->AddRealAt(y, 4);
    outer->AddObjectAt(innerId, inner);
    outer->AddRealAt(count, 9);
    const int32_t parent = DbgRef_Create("dbg_inner", outer, innerId, NO_INDEX);
    const int32_t refX = DbgRef_CreateMember(parent, x, NO_INDEX);
    const int32_t refY = DbgRef_CreateMember(parent, y, NO_INDEX);
    EXPECT_EQ(DbgRef_Get(refX)->name, "dbg_inner");
    EXPECT_EQ(DbgRef_Get(refY)->name, "dbg_inner");
    EXPECT_EQ(Read(refX), 3);
    EXPECT_EQ(Read(refY), 4);
    EXPECT_TRUE(Write(refY, 8));
    EXPECT_EQ(ZZObjectBase::FindOwnSlot(inner, y)->real, 8);
    // A parent whose value is a number has no members or elements.
    const int32_t number = DbgRef_Create("dbg_count", outer, count, NO_INDEX);
    EXPECT_TRUE(std::isnan(Read(DbgRef_CreateMember(number, x, NO_INDEX))));
    EXPECT_TRUE(std::isnan(Read(DbgRef_CreateIndexed(number, 0))));
    EXPECT_FALSE(Write(DbgRef_CreateMember(number, x, NO_INDEX), 1));
    EXPECT_EQ(DbgRef_CreateMember(-1, x, NO_INDEX), -1);
    ZZObjectBase::Release(outer);
    EXPECT_TRUE(std::isnan(Read(refX)));
}

}  // namespace
