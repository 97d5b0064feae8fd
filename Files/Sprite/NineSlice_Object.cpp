// The "NineSlice" struct as scripts see it: the margins, the enabled flag
// and the tile modes as properties, with the checks and messages of each.
#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/NativeClass.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Sprite/NineSlice.h"
#include "Platform/MemoryManager.h"

namespace {

// One prototype pointer for all nine-slices; each constructor hands its address to
// NativeClass_Setup.
ZZObjectBase* s_nineSlicePrototype = nullptr;

constexpr const char* kNotAnArray = "trying to index a property which is not an array";
constexpr const char* kIndexOutside = "trying to access index %d from an array with %d elements";

// The cast is unchecked: the accessors must run on an instance whose object is a CNineSliceData.
CNineSliceData* SliceOf(CInstance* self) { return static_cast<CNineSliceData*>(ObjectOf(self)); }

// The array index of the access, NO_INDEX for a plain one.
int32_t AccessIndex(const RValue* index) {
    return RValue_Kind(index) == KIND_INT64 ? static_cast<int32_t>(index->v64) : RValue_ToInt32(index);
}

// A margin or the enabled flag: no index allowed.
bool RefusedIndex(const RValue* index) {
    if (AccessIndex(index) == NO_INDEX) return false;
    ErrorHook_Report("%s", kNotAnArray);
    return true;
}

// The member pointer is a template argument, so each margin gets its own plain function that fits
// the accessor table. Getters find the index in args[0]; setters have the value there and the
// index in args[1].
template <int32_t CNineSliceData::*Margin>
void GetMargin(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    // After the error the result is left as it came in.
    if (RefusedIndex(args[0])) return;
    RValue_InitReal(result, SliceOf(self)->*Margin);
}

template <int32_t CNineSliceData::*Margin>
void SetMargin(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (RefusedIndex(args[1])) return;
    CNineSliceData* slice = SliceOf(self);
    // Stored as given, negative or wider than the sprite included; NineSlice_Layout clamps margins
    // when it uses them.
    slice->*Margin = RValue_ToInt32(args[0]);
    // The cache key does not hold the margins, so without this the old tiled layout would go on
    // being drawn.
    slice->dirty = true;
}

void GetEnabled(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (RefusedIndex(args[0])) return;
    RValue_InitReal(result, SliceOf(self)->enabled ? 1 : 0);
}

void SetEnabled(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (RefusedIndex(args[1])) return;
    // The layout does not depend on this flag, so the cache stays valid.
    SliceOf(self)->enabled = RValue_ToBool(args[0]);
}

bool ModeIndexInside(int32_t index) {
    if (index >= 0 && index < NINESLICE_REGION_COUNT) return true;
    ErrorHook_Report(kIndexOutside, index, NINESLICE_REGION_COUNT);
    return false;
}

// With an index, answers that one mode; without, a new array of all five. Writing to that array
// does not change the slice, since it holds copies of the numbers.
void GetTileMode(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    const CNineSliceData* slice = SliceOf(self);
    const int32_t index = AccessIndex(args[0]);
    if (index != NO_INDEX) {
        if (ModeIndexInside(index)) RValue_InitReal(result, slice->tileModes[index]);
        return;
    }
    RValueArray* modes = Array_Create();
    if (modes == nullptr) return;
    Array_Resize(modes, NINESLICE_REGION_COUNT);
    // Also bounded by the array's real length, in case the resize gave fewer items.
    for (int32_t i = 0; i < NINESLICE_REGION_COUNT && i < modes->length; ++i)
        RValue_InitReal(modes->ElementAt(i), slice->tileModes[i]);
    RValue_InitArray(result, modes);
}

// A whole array of modes: every item checked, a bad one stored as stretch.
void SetAllTileModes(CNineSliceData* slice, const RValue* value) {
    // Anything but an array is ignored without a message.
    if (!RValue_IsArray(value) || value->arr == nullptr) return;
    const RValueArray* modes = value->arr;
    // Longer arrays are accepted and their extra items ignored. Both refusals here come before the
    // first store, so the old modes stay whole.
    if (modes->length < NINESLICE_REGION_COUNT) {
        ErrorHook_Report("Array passed to tilemode property is too small - should have %d elements",
                         NINESLICE_REGION_COUNT);
        return;
    }
    if (modes->items == nullptr) {
        ErrorHook_Report("Invalid array passed to tilemode property");
        return;
    }
    for (int32_t i = 0; i < NINESLICE_REGION_COUNT; ++i) {
        int32_t mode = RValue_ToInt32(&modes->items[i]);
        // A mode of 7, for instance, is reported and stored as 0, and the remaining items are
        // still taken.
        if (mode < NINESLICE_STRETCH || mode > NINESLICE_HIDE) {
            g_RunnerConsole->Output(
                "Invalid mode (%d) passed to tilemode property in nineslice, defaulting to stretch mode\n", mode);
            mode = NINESLICE_STRETCH;
        }
        slice->tileModes[i] = mode;
    }
    slice->dirty = true;
}

// One mode by index is stored unchecked: an unknown mode draws as "once".
void SetTileMode(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    CNineSliceData* slice = SliceOf(self);
    const int32_t index = AccessIndex(args[1]);
    if (index == NO_INDEX) {
        SetAllTileModes(slice, args[0]);
        return;
    }
    // Valid indices are 0..4, in the order of NineSliceRegion; others leave modes and cache
    // untouched.
    if (!ModeIndexInside(index)) return;
    slice->tileModes[index] = RValue_ToInt32(args[0]);
    slice->dirty = true;
}

constexpr NativeAccessor kAccessors[] = {
    {"left", GetMargin<&CNineSliceData::left>, SetMargin<&CNineSliceData::left>},
    {"top", GetMargin<&CNineSliceData::top>, SetMargin<&CNineSliceData::top>},
    {"right", GetMargin<&CNineSliceData::right>, SetMargin<&CNineSliceData::right>},
    {"bottom", GetMargin<&CNineSliceData::bottom>, SetMargin<&CNineSliceData::bottom>},
    {"enabled", GetEnabled, SetEnabled},
    {"tilemode", GetTileMode, SetTileMode},
};

}  // namespace

CNineSliceData::CNineSliceData() : ZZObjectBase(0, KIND_UNSET) {
    objectKind = OBJKIND_NINESLICE;
    // The slot has to exist before the current generation's range can be extended to cover it.
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
    NativeClass_Setup(this, &s_nineSlicePrototype, "NineSlice", "NineSlicePrototype", kAccessors);
}

// The object owns both cache arrays, which PushQuad allocates and grows.
CNineSliceData::~CNineSliceData() {
    MemoryManager::Free(positions);
    MemoryManager::Free(texCoords);
}

// The contents are released while the object is still whole, then the object deletes itself, so it
// must come from new and not be touched afterwards.
void CNineSliceData::Free() {
    FreeContents(this, nullptr);
    delete this;
}

// Same order as Free, with the list passed on to FreeContents.
void CNineSliceData::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    delete this;
}

// Chooses the path in Draw. One hidden region is enough to send the sprite through the cached
// layout, which can leave cells out.
bool CNineSliceData::AllStretched() const {
    for (int32_t mode : tileModes)
        if (mode != NINESLICE_STRETCH) return false;
    return true;
}
