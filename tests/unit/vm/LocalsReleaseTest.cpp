// The locals object of a call is freed at once when the call returns: it
// must leave every remembered set that the write barrier entered it into,
// or the collector would later read freed memory.
#include "Files/Code/Code_Unit.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCRememberedSet.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ZZObjectBase.h"
#include "VMTestEnv.h"

namespace {

class LocalsReleaseTest : public VMTest {};

TEST_F(LocalsReleaseTest, FreedLocalsLeaveTheRememberedSetsTheyWereIn) {
    ASSERT_TRUE(Load("[script s]\n    push.i.e 1\n    conv.i.v\n    ret.v\n"));
    // The object's own generation and the one above it (a set may move up
    // ahead of its objects while a collection promotes).
    for (int32_t generation : {0, 1}) {
        SCOPED_TRACE(generation);
        ZZObjectBase* locals = Locals_Create(2);
        ASSERT_NE(locals, nullptr);
        ASSERT_EQ(locals->generation, 0);
        GCRememberedSet* set = GC_Generation(generation)->remembered;
        GC_RememberObject(set, locals);
        ASSERT_TRUE(set->Contains(locals));
        Locals_Free(locals);
        EXPECT_FALSE(set->Contains(locals));
    }
}

TEST_F(LocalsReleaseTest, ALocalsCountPastAnyRealFunctionsOnlySizesTheStart) {
    // The count comes from the game file: a damaged one must neither hang
    // sizing the member map nor allocate for every claimed local (a deep
    // recursion makes one such object a call).
    ZZObjectBase* locals = Locals_Create(0x7FFFFFFF);
    ASSERT_NE(locals, nullptr);
    ASSERT_NE(locals->members, nullptr);
    EXPECT_LE(locals->members->Capacity(), 128u);
    Locals_Free(locals);
}

} // namespace
