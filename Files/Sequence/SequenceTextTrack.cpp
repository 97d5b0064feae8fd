// Text-track parameters and the text-effect switches.
#include "Files/Sequence/SequenceTextTrack.h"

#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceEvaluate.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackEvalNode.h"

namespace {

// A colour parameter: the colour bytes into the word, its alpha byte into
// the alpha; both kept when the track gives no value.
void TextColourParameter(CSequenceParameterTrack* source, uint32_t* colour, float* alpha, float head,
                         float length) {
    // The stored word keeps its alpha byte as well. A word of 0x80FFFFFF gives an alpha of 128 /
    // 255, about 0.502.
    uint32_t read = 0;
    if (!ParameterTrack_GetColour(source, &read, head, length)) return;
    *colour = read;
    *alpha = static_cast<float>(read >> 24) / 255.0f;
}

}  // namespace

// The result says whether the id and child type name a text parameter, not whether a value was
// found: a matching row returns true even when its track gives nothing at this head. Ids 25, 28,
// 30 and 33 need a colour track, the other ids from 20 to 33 a real one.
bool Sequence_EvaluateTextParameter(int32_t id, int32_t childType, CSequenceParameterTrack* source,
                                    TrackEvalValues* values, float head, float length) {
    const bool colourRow = id == 25 || id == 28 || id == 30 || id == 33;
    if (id < 20 || id > 33) return false;
    if (childType != (colourRow ? TRACK_COLOUR : TRACK_REAL)) return false;
    FontEffects& e = values->textEffect;
    auto channel0 = [&](float* out) { ParameterTrack_GetValue(source, 0, out, head, length); };
    // For two-part parameters, channel 0 holds the x part and channel 1 the y part.
    auto pair = [&](float* a, float* b) {
        ParameterTrack_GetValue(source, 0, a, head, length);
        ParameterTrack_GetValue(source, 1, b, head, length);
    };
    switch (id) {
    case 20: pair(&values->frameSizeX, &values->frameSizeY); break;
    case 21: channel0(&values->characterSpacing); break;
    case 22: channel0(&values->lineSpacing); break;
    case 23: channel0(&values->paragraphSpacing); break;
    case 24: channel0(&e.thickness); break;
    case 25: TextColourParameter(source, &e.coreColour, &e.coreAlpha, head, length); break;
    case 26: channel0(&e.glowStart); break;
    case 27: channel0(&e.glowEnd); break;
    case 28: TextColourParameter(source, &e.glowColour, &e.glowAlpha, head, length); break;
    case 29: channel0(&e.outlineDistance); break;
    case 30: TextColourParameter(source, &e.outlineColour, &e.outlineAlpha, head, length); break;
    case 31: channel0(&e.dropShadowSoftness); break;
    case 32: pair(&e.dropShadowOffsetX, &e.dropShadowOffsetY); break;
    case 33: TextColourParameter(source, &e.dropShadowColour, &e.dropShadowAlpha, head, length); break;
    default: break;
    }
    return true;
}

// Works from the values and set flags already in the node, so the parameter tracks have to be
// evaluated before it. Without a key at the head it leaves every switch as it was.
void Sequence_UpdateTextTrack(TrackEvalValues* values, CSequenceBaseTrack* track, float head, float length) {
    const CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
    if (store == nullptr) return;
    const int32_t at = store->FindKeyIndex(head, length);
    if (at < 0 || store->keys[at] == nullptr) return;
    FontEffects& e = values->textEffect;
    // Cleared before the flag test, so a node with no text-effect parameter set ends with effects
    // off.
    e.effectsEnabled = false;
    const uint64_t set = values->setFlags;
    if ((set & kNodeTextEffectBits) == 0) return;
    // Bit numbers are the parameter ids used above. A value counts only when its bit is set, so a
    // leftover number cannot switch an effect on.
    auto has = [set](int bit) { return (set & (1ull << bit)) != 0; };
    // Thickness 0 and an opaque white core are the neutral values. A core of 0xFFFFFFFF with alpha
    // 1 leaves effects off; 0xFF0000FF turns them on because its low 24 bits differ from white.
    e.effectsEnabled = (has(24) && e.thickness != 0) ||
                       (has(25) && ((e.coreColour & 0xFFFFFFu) != 0xFFFFFFu || e.coreAlpha != 1));
    e.glowEnable = (has(26) && e.glowStart != 0) || (has(27) && e.glowEnd != 0);
    e.outlineEnable = has(29) && e.outlineDistance != 0;
    e.dropShadowEnable = (has(31) && e.dropShadowSoftness != 0) ||
                         (has(32) && (e.dropShadowOffsetX != 0 || e.dropShadowOffsetY != 0));
    // Glow, outline and drop shadow each need the main switch, even when thickness and core are
    // neutral.
    if (e.glowEnable || e.outlineEnable || e.dropShadowEnable) e.effectsEnabled = true;
}
