// A container's collector proxy keeps the structs and arrays stored in it
// alive, and lets them go once the container is cleared.
#include "GCTestSupport.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Support/Support_DSList.h"
#include "Files/Support/Support_DSMap.h"

namespace {
RValue StructValue(ZZObjectBase* object) {
    RValue v;
    v.obj = object;
    v.flags = 0;
    v.kind = KIND_OBJECT;
    return v;
}
}  // namespace

TEST_F(GCTest, ContainersKeepWhatTheyHoldUntilCleared) {
    if (!GCRootContainer_Get()) {
        GC_SetCurrentGeneration(GC_LOAD_GENERATION);
        GCRootContainer_Create();
        GC_SetCurrentGeneration(0);
    }
    CDS_List list;
    CDS_Map map;
    ZZObjectBase* inList = NewStruct();
    ZZObjectBase* asKey = NewStruct();
    CWeakRef* listed = Watch(inList);
    CWeakRef* keyed = Watch(asKey);
    const RValue listValue = StructValue(inList), keyValue = StructValue(asKey), one = [] {
        RValue v;
        RValue_InitReal(&v, 1);
        return v;
    }();
    list.Add(&listValue);
    map.Add(&keyValue, &one);

    CollectFully(4);
    EXPECT_TRUE(Alive(listed));
    EXPECT_TRUE(Alive(keyed));

    list.Clear();
    map.Clear();
    CollectFully(4);
    EXPECT_FALSE(Alive(listed));
    EXPECT_FALSE(Alive(keyed));
}
