// Stand-ins until sequences land: none exist, so preparing succeeds and no
// sprite has sequence frames. Delete each line here as its service becomes
// real.
#include "Files/Sequence/Sequence.h"

// Answers the sequence and curve services with empty results, so callers link and take their
// "nothing there" paths. Sequence_Prepare and Sequence_SpriteFrameKeys are also defined in
// Sequence_Prepare.cpp and SpriteFrameKeys.cpp, and a program can link just one definition of
// each.
bool Sequence_Prepare() { return true; }
void Sequence_FreeAll() {}
// A definition, not a declaration: it gives the shared pointer its storage and starts it at null.
CInstance* CurrentDrawInstance = nullptr;
const SpriteFrameKey* Sequence_SpriteFrameKeys(CSprite*, int32_t* count) {
    *count = 0;
    // The count is zeroed before the null is returned, so a loop over it runs no steps.
    return nullptr;
}
int32_t Sequence_Find(const char*) { return -1; }
const char* Sequence_GetName(int32_t) { return nullptr; }
// Adds nothing and does not clear: ids already in the vector stay.
void Sequence_ListIds(std::vector<int32_t>&) {}
int32_t AnimCurve_Find(const char*) { return -1; }
const char* AnimCurve_GetName(int32_t) { return nullptr; }
void AnimCurve_ListIds(std::vector<int32_t>&) {}

// Sequence and animation-curve built-ins: they do nothing and return undefined.
void F_AnimCurveGet(RValue&, CInstance*, CInstance*, int, RValue*) {}
// The result is left untouched, so it stays whatever the caller put there.
void F_AnimCurveGetChannel(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AnimCurveGetChannelIndex(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AnimCurveChannelEvaluate(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SequenceCreate(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SequenceDestroy(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SequenceGet(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SequenceExists(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AnimCurveCreate(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AnimCurveDestroy(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AnimCurveExists(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AnimCurveChannelNew(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AnimCurvePointNew(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SequenceKeyframeNew(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SequenceKeyframeDataNew(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SequenceTrackNew(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SequenceGetObjects(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SequenceInstanceOverrideObject(RValue&, CInstance*, CInstance*, int, RValue*) {}
