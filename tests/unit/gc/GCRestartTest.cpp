// A restart frees every object; the shared prototypes made on first use must
// be made anew on the next pass, not reused from freed memory.
#include <cstring>

#include "GCTestSupport.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/JSObject.h"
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
