// Built-in instance variables: table order, conversions of the setters,
// motion arithmetic, array indices and read-only entries.
#include <gtest/gtest.h>

#include <cstring>

#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Instance/CInstance.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "tests/support/InstanceWorld.h"
#include "ObjModelTestSupport.h"

using namespace objmodel_test;

namespace {
// Calls the getters and setters in g_BuiltinVariables directly, on an instance made afresh for
// each test. Entries are found by a linear search on the name, and the helpers use the result as a
// subscript at once, so a name passed to them must be in the table. Most tests write one variable
// and read others back, because many setters change related state such as speed, image flags or
// the path record.
int32_t IndexOf(const char* name) {
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i)
        if (std::strcmp(g_BuiltinVariables[i].name, name) == 0) return i;
    return -1;
}

class InstanceVariables : public ::testing::Test {
protected:
    void SetUp() override {
        // Registers only into an empty table; later tests reuse the entries already there.
        if (g_BuiltinVariableCount == 0) Variable_RegisterInstanceBuiltins();
        instance = world.AddInstance(100001, -1);
    }

    double Read(const char* name, int32_t index = NO_INDEX) {
        RValue out;
        RValue_InitUnset(&out);
        EXPECT_TRUE(g_BuiltinVariables[IndexOf(name)].getter(instance, index, &out)) << name;
        return out.real;
    }
    // Gives the whole value, for tests that check its kind or the parts of a ref.
    RValue ReadValue(const char* name) {
        RValue out;
        RValue_InitUnset(&out);
        g_BuiltinVariables[IndexOf(name)].getter(instance, NO_INDEX, &out);
        return out;
    }
    // Checks that the entry is writable, then returns the setter's own result, which can still be
    // false, as for physics without a body.
    bool Write(const char* name, double value, int32_t index = NO_INDEX) {
        RValue v;
        RValue_InitReal(&v, value);
        const BuiltinVariableEntry& e = g_BuiltinVariables[IndexOf(name)];
        EXPECT_TRUE(e.canSet) << name;
        return e.setter(instance, index, &v);
    }

    InstanceWorld world;
    CInstance* instance = nullptr;
};
}  // namespace

TEST_F(InstanceVariables, TableOrder) {
    ASSERT_EQ(g_BuiltinVariableCount, 91);
    EXPECT_EQ(IndexOf("x"), 0);
    EXPECT_EQ(IndexOf("alarm"), 16);
    EXPECT_EQ(IndexOf("sprite_index"), 26);
    EXPECT_EQ(IndexOf("phy_rotation"), 56);
    EXPECT_EQ(IndexOf("drawn_by_sequence"), 90);
    for (const char* readOnly : {"object_index", "id", "managed", "bbox_left", "image_number", "path_index", "phy_mass"})
        EXPECT_FALSE(g_BuiltinVariables[IndexOf(readOnly)].canSet) << readOnly;
}

TEST_F(InstanceVariables, MotionArithmetic) {
    // -90 is brought into the range of a full turn: 360 - 90 = 270.
    Write("direction", -90);
    EXPECT_EQ(Read("direction"), 270);
    // Clears the motion first, so that the components 3 and 4 alone give the speed: the root of 9
    // + 16 is 5.
    Write("speed", 0);
    Write("vspeed", 4);
    Write("hspeed", 3);
    EXPECT_EQ(Read("speed"), 5);
    Write("x", 12.5);
    EXPECT_EQ(Read("x"), 12.5);
    EXPECT_TRUE(instance->m_Instflags & INSTFLAG_BBOX_DIRTY);
}

TEST_F(InstanceVariables, AlarmIndicesWrapToZero) {
    // Both 12 and -1 reach alarm 0. This is not a modulo, which would send -1 to 11 in a table of
    // twelve.
    Write("alarm", 5, 12);
    EXPECT_EQ(Read("alarm", 0), 5);
    EXPECT_EQ(Read("alarm", -1), 5);
    // The fraction is cut off, not rounded: 7.9 becomes 7.
    Write("alarm", 7.9, 3);
    EXPECT_EQ(Read("alarm", 3), 7);
}

TEST_F(InstanceVariables, FlagConversions) {
    // The flags do not share one rule for negatives: -0.7 turns solid on, while -1 turns
    // timeline_running off. Exactly 0.5 counts as off for solid and timeline_loop.
    struct Case {
        const char* name;
        double value;
        double expected;
    } cases[] = {
        {"solid", 0.5, 0}, {"solid", -0.7, 1}, {"visible", 0.4, 0}, {"visible", 1.5, 1},
        {"timeline_running", -1, 0}, {"timeline_running", 0.6, 1}, {"timeline_loop", 0.5, 0},
    };
    for (const Case& c : cases) {
        Write(c.name, c.value);
        EXPECT_EQ(Read(c.name), c.expected) << c.name << " " << c.value;
    }
}

TEST_F(InstanceVariables, ImageSingle) {
    // Choosing a single image sets the index and stops the animation; -1 below sets the speed to 1
    // again but leaves the index at 2.
    Write("image_single", 2);
    EXPECT_EQ(Read("image_index"), 2);
    EXPECT_EQ(Read("image_speed"), 0);
    EXPECT_EQ(Read("image_single"), 2);
    Write("image_single", -1);
    EXPECT_EQ(Read("image_speed"), 1);
    EXPECT_EQ(Read("image_index"), 2);
    EXPECT_EQ(Read("image_single"), -1);
}

TEST_F(InstanceVariables, PathRecordIsMadeByTheFirstSetter) {
    // These reads must come before any path write: without a record the getters give -1 and 1, and
    // once path_speed has made one they give its own 1 and 0.
    EXPECT_EQ(Read("timeline_speed"), -1);
    EXPECT_EQ(Read("path_scale"), 1);
    Write("path_speed", 3);
    EXPECT_EQ(Read("timeline_speed"), 1);
    EXPECT_EQ(Read("path_scale"), 0);
    // The position is clamped, so 4 is stored as 1.
    Write("path_position", 4);
    EXPECT_EQ(Read("path_position"), 1);
    RValue pathIndex = ReadValue("path_index");
    EXPECT_EQ(pathIndex.kind, KIND_REF);
    EXPECT_EQ(RValue_RefIndexOf(&pathIndex), -1);
}

TEST_F(InstanceVariables, UntransformedFlagFollowsImageState) {
    EXPECT_FALSE(instance->m_Instflags & INSTFLAG_UNTRANSFORMED) << "only the setters work it out";
    // Writing alpha 1 is enough to set the flag, so the rest of the image state already counts as
    // untransformed.
    Write("image_alpha", 1);
    EXPECT_TRUE(instance->m_Instflags & INSTFLAG_UNTRANSFORMED);
    Write("image_alpha", 0.5);
    EXPECT_FALSE(instance->m_Instflags & INSTFLAG_UNTRANSFORMED);
    Write("image_alpha", 1);
    EXPECT_TRUE(instance->m_Instflags & INSTFLAG_UNTRANSFORMED);
}

TEST_F(InstanceVariables, IdentityReadsAsRefs) {
    RValue id = ReadValue("id");
    EXPECT_EQ(id.kind, KIND_REF);
    EXPECT_EQ(RValue_RefKindOf(&id), static_cast<uint32_t>(REFKIND_INSTANCE));
    EXPECT_EQ(RValue_RefIndexOf(&id), 100001);
    RValue layer = ReadValue("layer");
    EXPECT_EQ(RValue_RefIndexOf(&layer), -1);
    // A plain script object passed as the instance must be told apart: its id reads as the number
    // -1, not as a ref.
    Value object;
    JS_NewObject(&object.v);
    RValue out;
    g_BuiltinVariables[IndexOf("id")].getter(AsInstance(object.v.obj), NO_INDEX, &out);
    EXPECT_EQ(out.kind, KIND_NUMBER);
    EXPECT_EQ(out.real, -1);
}

TEST_F(InstanceVariables, PhysicsWithoutBody) {
    ResetErrors();
    // Without a body a read gives undefined quietly, while a write fails and leaves an error.
    EXPECT_EQ(ReadValue("phy_mass").kind, KIND_UNDEFINED);
    EXPECT_FALSE(Write("phy_bullet", 1));
    EXPECT_NE(LastError().find("as physics have not been enabled for this object."), std::string::npos);
    // Clears the physics message, so the next check sees only the index error.
    ResetErrors();
    RValue out;
    EXPECT_FALSE(g_BuiltinVariables[IndexOf("phy_collision_x")].getter(instance, -2, &out));
    EXPECT_NE(LastError().find("Invalid index passed to phy_collision_x -2"), std::string::npos);
}
