// The animation-curve table: slots of curves kept alive as collector roots,
// looked up by index and by name.
#include <cstring>

#include "Files/Base/AssetNames.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/Sequence.h"
#include "Platform/MemoryManager.h"

namespace {

// Curves live in a growable array whose position is the curve's index, with null marking a free
// slot. A new curve enters at the first free slot or at a requested index; both ways end in
// EnterCurve, and AnimCurve_Destroy reverses it. The slot, the curve's own index, the used count
// and the collector root change together there, and lookups rely on them agreeing.
CAnimCurve** s_curveSlots = nullptr;
int32_t s_curveSlotCount = 0;
int32_t s_curveUsedCount = 0;

bool GrowCurveTable(int32_t count) {
    if (count <= s_curveSlotCount) return true;
    auto* grown = static_cast<CAnimCurve**>(
        MemoryManager::ReAlloc(s_curveSlots, sizeof(CAnimCurve*) * static_cast<uint64_t>(count), __FILE__, __LINE__));
    if (!grown) return false;
    for (int32_t i = s_curveSlotCount; i < count; ++i) grown[i] = nullptr;
    s_curveSlots = grown;
    s_curveSlotCount = count;
    return true;
}

// The slot must be in range and empty: neither is checked here, and replacing a curve would leave
// the used count one too high.
void EnterCurve(CAnimCurve* curve, int32_t slot) {
    s_curveSlots[slot] = curve;
    curve->index = slot;
    ++s_curveUsedCount;
    ++AnimCurveTableEdits;
    GCRootContainer_Add(curve);
    AssetNames_Changed();
}

}  // namespace

CAnimCurve* AnimCurve_Create() {
    auto* curve = new CAnimCurve();
    // Doubles when full: with 4 of 4 slots used the table grows to 8 and the curve gets index 4.
    // If growing fails, the loop below finds no free slot.
    if (s_curveUsedCount == s_curveSlotCount) GrowCurveTable(s_curveSlotCount == 0 ? 1 : s_curveSlotCount * 2);
    for (int32_t i = 0; i < s_curveSlotCount; ++i) {
        if (s_curveSlots[i] != nullptr) continue;
        EnterCurve(curve, i);
        return curve;
    }
    // No slot: the curve was never reachable, the collector takes it.
    return nullptr;
}

bool AnimCurve_PlaceAt(CAnimCurve* curve, int32_t index) {
    // Growth must come before the slot is read. It is exact, not doubled: index 5 in an empty
    // table makes 6 slots.
    if (index < 0 || !GrowCurveTable(index + 1) || s_curveSlots[index] != nullptr) return false;
    EnterCurve(curve, index);
    return true;
}

CAnimCurve* AnimCurve_Get(int32_t index) {
    return index >= 0 && index < s_curveSlotCount ? s_curveSlots[index] : nullptr;
}

bool AnimCurve_Exists(int32_t index) { return AnimCurve_Get(index) != nullptr; }

int32_t AnimCurve_SlotCount() { return s_curveSlotCount; }

bool AnimCurve_InTable(const CAnimCurve* curve) {
    // Comparing the slot with the pointer rejects a curve whose index names a slot that another
    // curve holds.
    return curve != nullptr && curve->index >= 0 && curve->index < s_curveSlotCount && s_curveSlots[curve->index] == curve;
}

void AnimCurve_Destroy(CAnimCurve* curve) {
    if (!AnimCurve_InTable(curve)) return;
    // Cleared while the index still names the slot; the -1 then makes a second call return at the
    // check above.
    s_curveSlots[curve->index] = nullptr;
    curve->index = -1;
    --s_curveUsedCount;
    ++AnimCurveTableEdits;
    GCRootContainer_Remove(curve);
    AssetNames_Changed();
}

void AnimCurve_FreeAll() {
    for (int32_t i = 0; i < s_curveSlotCount; ++i)
        if (s_curveSlots[i]) AnimCurve_Destroy(s_curveSlots[i]);
    MemoryManager::Free(s_curveSlots);
    s_curveSlots = nullptr;
    s_curveSlotCount = s_curveUsedCount = 0;
    AssetNames_Changed();
}

int32_t AnimCurve_Find(const char* name) {
    if (name == nullptr) return -1;
    // When names repeat, the lowest index wins.
    for (int32_t i = 0; i < s_curveSlotCount; ++i)
        if (s_curveSlots[i] && s_curveSlots[i]->name && std::strcmp(s_curveSlots[i]->name, name) == 0) return s_curveSlots[i]->index;
    return -1;
}

const char* AnimCurve_GetName(int32_t index) {
    const CAnimCurve* curve = AnimCurve_Get(index);
    return curve ? curve->name : nullptr;
}

void AnimCurve_ListIds(std::vector<int32_t>& ids) {
    for (int32_t i = 0; i < s_curveSlotCount; ++i)
        if (s_curveSlots[i]) ids.push_back(i);
}
