// What the collector thread leaves the main thread after freeing a batch:
// the counts of strings and of arrays that outlive the objects it freed,
// and nothing for an array that died with them.
#include <sched.h>

#include "Files/Code/GCInternal.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "GCTestSupport.h"

class GCTakeBackTest : public GCTest {
protected:
    void TearDown() override {
        GCTest::TearDown();
        GC_SetMultithreaded(false);
    }
};

TEST_F(GCTakeBackTest, OnlyValuesWhoseRecordsOutliveTheBatchAreLeftToTheMainThread) {
    constexpr int OWN_ARRAY = 3000;  // each dead struct holds an array nothing else holds
    constexpr int SHARED_ARRAY = 700;  // each holds the array a live struct holds
    constexpr int SHARED_STRING = 300;  // each holds the string a live struct holds
    GC_StartThread();
    GC_SetMultithreaded(true);
    CollectFully(0);  // the thread takes over from the next sweep on

    ZZObjectBase* keeper = NewStruct();
    Root(keeper);
    RValue array;
    NewArrayOf(&array, {});
    LinkArray(keeper, "array", &array);
    keeper->AddString("text", "kept by the keeper");
    const RValue* shared = keeper->FindMember("array");
    const RValue* text = keeper->FindMember("text");
    for (int i = 0; i < OWN_ARRAY; ++i) {
        ZZObjectBase* dead = NewStruct();
        GCTempRoot root(dead);
        RValue own;
        NewArrayOf(&own, {});
        LinkArray(dead, "array", &own);
    }
    for (int i = 0; i < SHARED_ARRAY; ++i) NewStruct()->AddValue("array", shared);
    for (int i = 0; i < SHARED_STRING; ++i) NewStruct()->AddValue("text", text);
    ASSERT_EQ(shared->arr->refCount, SHARED_ARRAY + 1);
    ASSERT_EQ(SharedString_RefCount(text->str), SHARED_STRING + 1);

    GC_Step(0);
    ASSERT_GT(g_GCHandOver.batchSize, 0) << "the sweep handed its dead structs to the thread";
    while (!GCThread_Idle()) sched_yield();
    EXPECT_EQ(g_GCHandOver.deferred.valueCount, SHARED_ARRAY + SHARED_STRING);
    EXPECT_EQ(shared->arr->refCount, SHARED_ARRAY + 1) << "only the main thread drops counts";

    GCThread_WaitAndFlush();
    EXPECT_EQ(g_GCHandOver.deferred.valueCount, 0);
    EXPECT_EQ(shared->arr->refCount, 1);
    EXPECT_EQ(SharedString_RefCount(text->str), 1);
    UnrootAll();
    CollectFully(0);
}
