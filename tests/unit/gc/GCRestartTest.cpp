// A restart frees every object; the shared prototypes made on first use must
// be made anew on the next pass, not reused from freed memory.
#include <cstring>

#include "GCTestSupport.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/JSThrow.h"
#include "Files/Instance/GCObjectContainer.h"

TEST_F(GCTest, SharedPrototypesAreMadeAnewAfterARestart) {
    GC_ReleaseAll();
    GC_Collect();

    GC_SetCurrentGeneration(GC_LOAD_GENERATION);
    GCRootContainer_Create();
    JS_InitObjectPrototype();
    ZZObjectBase* method = Method_GetPrototype();
    GC_SetCurrentGeneration(0);

    ASSERT_NE(method, nullptr);
    EXPECT_STREQ(method->className, "[[Method]]");
    CollectFully(4);
    EXPECT_STREQ(Method_GetPrototype()->className, "[[Method]]");
    // The permanent objects of the new pass are the baseline from here on.
    m_baseline = GC_LiveObjectCount();
}

// The game's unhandled-exception handler is one of its objects: the next
// pass starts with none, and installing one there gives back no handler of
// the pass before, whose method the restart freed.
TEST_F(GCTest, TheUnhandledHandlerGoesWithARestart) {
    RValue handler, previous;
    RValue_NewMethodObject(&handler);
    CWeakRef* seen = Watch(handler.obj);
    F_ExceptionUnhandledHandler(previous, nullptr, nullptr, 1, &handler);
    RValue_Free(&previous);

    GC_ReleaseAll();
    GC_Collect();
    MakeLoadTimeObjects();
    EXPECT_FALSE(Alive(seen)) << "the restart frees the old game's handler";
    ASSERT_EQ(JS_UnhandledHandler()->kind & KIND_MASK, KIND_UNDEFINED) << "the next game starts with no handler";

    RValue none;
    RValue_InitUndefined(&none);
    F_ExceptionUnhandledHandler(previous, nullptr, nullptr, 1, &none);
    EXPECT_EQ(previous.kind & KIND_MASK, KIND_UNDEFINED);
    UnrootAll();
    CollectFully(4);
    m_baseline = GC_LiveObjectCount();
}
