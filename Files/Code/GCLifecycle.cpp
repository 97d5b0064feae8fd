// The collector at the edges of a game: set-up of the process-wide roots
// when the game file loads, and the shutdown steps.
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/RValueRoutines.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/ZZObjectBase.h"

void GC_DisposeAndReset() {
    GC_FinishCollection();
    GCThread_WaitAndFlush();
    GCHandOver_FreeSpare();
    g_GC.target = 0;
    g_GC.stepCounter = 0;
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) GC_Generation(g)->Reset();
}

void GC_ReleaseAll() {
    GC_FinishCollection();
    GCThread_WaitAndFlush();
    GCRootContainer_Forget();
    // What the container held above the collector goes with it: kept, the
    // next pass would reach freed objects through it.
    g_ValueRoutines.releaseRoots();
    g_GC.disposeSlotId = -1;
}

void GC_SetupRoots(ZZObjectBase* globalObject) {
    ZZObjectBase* container = GCRootContainer_Create();
    if (!globalObject) return;
    if (container) globalObject->AddObject("@@ObjectContainer@@", container);
    if (!GC_IsEnabled()) return;
    GC_RememberObject(GC_Generation(GC_LOAD_GENERATION)->remembered, globalObject);
    GC_StartThread();
}
