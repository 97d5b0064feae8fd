// The collector built-ins: a requested collection runs at the next collector
// step (once per frame), even while automatic collection is off.
#include "Files/Function/Function_Variable.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RValueArray.h"

// Passes script calls on to the collector's own interface, which holds the state; nothing is kept
// here. Switches and times go straight through, converted to the type the collector takes. The
// statistics are fetched as one record and turned into a struct with a nested array.
void F_GcCollect(RValue&, CInstance*, CInstance*, int, RValue*) { GC_RequestCollect(); }

void F_GcEnable(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // A wrong argument count leaves the collector's setting as it was.
    if (!Arg_CheckCount(argc, 1)) return;
    GC_Enable(Arg_GetBool(args, 0));
}

void F_GcIsEnabled(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // The answer is the number 1 or 0, not a bool.
    RValue_InitReal(&result, GC_IsEnabled() ? 1 : 0);
}

void F_GcTargetFrameTime(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    GC_SetTargetFrameTime(Arg_GetInt64(args, 0));
}

void F_GcGetTargetFrameTime(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitInt64(&result, GC_GetTargetFrameTime());
}

// The figures of the most recent step's generation are 0 when that step
// collected nothing.
void F_GcGetStats(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    GCStats stats{};
    GC_GetStats(&stats);
    JS_NewObject(&result);
    ZZObjectBase* object = result.obj;
    // Keeps the new struct alive while its members are added.
    GCTempRoot root(object);
    bool collected = stats.collectedThisStep;
    object->AddReal("objects_touched", collected ? stats.objectsTouched : 0);
    object->AddReal("objects_collected", collected ? stats.objectsCollected : 0);
    object->AddReal("traversal_time", collected ? static_cast<double>(stats.traversalTime) : 0);
    // From here on the figures are given whether or not this step collected anything.
    object->AddReal("collection_time", static_cast<double>(stats.collectionTime));
    object->AddReal("gc_frame", stats.frame);
    object->AddReal("generation_collected", stats.generationCollected);
    object->AddReal("num_generations", stats.generationCount);
    RValue counts;
    RValue_NewArray(&counts);
    // Bound by the reported count and by 5, whichever is smaller: three generations give an array
    // of three.
    for (int32_t g = 0; g < stats.generationCount && g < 5; ++g) {
        RValue count;
        RValue_InitReal(&count, stats.liveObjects[g]);
        Array_WriteSlot(&counts, &count, self, g);
    }
    object->AddValue("num_objects_in_generation", &counts);
    RValue_Free(&counts);
}
