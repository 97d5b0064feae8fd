#pragma once
// A skin object scripts make (skeleton_skin_create) and hand to players
// (skeleton_skin_set). It holds a runtime skin of one skeleton data, known by
// the generation of the model load it was made from, so a player of other
// skeleton data never takes it. Players count their references; while the
// count is above 0 the object is a root of the collector, so no held skin is
// freed under a player.
#include <cstdint>

#include "Files/Animation/SkelRuntime.h"
#include "Files/Instance/ZZObjectBase.h"

class CSkeletonSkin : public ZZObjectBase {
public:
    // Takes the skin when `owns` (disposed with the object).
    CSkeletonSkin(Skel::Skin* skin, uint32_t dataGeneration, bool owns);
    ~CSkeletonSkin() override;
    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;
    // The collector's last word on the object: an owned skin goes now.
    void ClearWeakRefs() override;

    void Take();
    void Release();

    Skel::Skin* skin;
    uint32_t dataGeneration;
    bool owns;
    int32_t references = 0;

private:
    void DisposeSkin();
};
