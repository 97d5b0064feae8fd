/*
 * Templates make one native getter and setter per text property, with the field, and the parameter
 * bit where there is one, fixed at compile time. Each accessor finds its node through TextNode,
 * then reads or writes that node's values or the FontEffects inside them. The layout, number and
 * colour setters also raise a bit in the node's setFlags, which is shared with the properties that
 * are not about text. Colours change layout on the way: scripts see fractions with alpha first,
 * while storage keeps a float alpha beside a word of colour bytes.
 */
#pragma once
// The accessors of the "SequenceEvalNode" properties of text tracks: the
// layout words and the text effects. They read and write only the nodes of
// text tracks; on other nodes the getters give their defaults and the
// setters do nothing. The node's property table lists them in its order.
#include <cmath>

#include "Files/Sequence/SequenceAccess.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackEvalNode.h"

namespace node_text {

// Null stands both for a node without a track and for a track of another type, so the callers need
// one test only.
inline TrackEvalNode* TextNode(CInstance* self) {
    TrackEvalNode* node = SeqSelf<TrackEvalNode>(self);
    return node->track != nullptr && node->track->type == TRACK_TEXT ? node : nullptr;
}

// The low 8 bits of trunc(component x 255), 0 for what has no whole value.
inline uint32_t ScaledByte(double component) {
    // 1.0 gives 255 and 0.5 gives 127, as 127.5 is cut and not rounded. Values outside 0 to 1 wrap
    // instead of clamping: 1.5 gives 382, which ends as 126.
    const double t = std::trunc(component * 255.0);
    // This must come before fmod, which gives NaN for an infinity; converting NaN to an integer is
    // undefined.
    if (!std::isfinite(t)) return 0;
    double r = std::fmod(t, 256.0);
    // fmod keeps the sign of its first argument. For -0.1 the steps are -25.5, -25, then -25 + 256
    // = 231, the same low byte an integer -25 would have.
    if (r < 0) r += 256.0;
    return static_cast<uint32_t>(r);
}

// "frameSizeX" to "paragraphSpacing": -1 on other nodes.
template <float TrackEvalValues::*Field>
void GetSpacing(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    // Stored first, so a refused index and a node of another type both leave -1 in the result.
    RValue_InitReal(result, -1);
    if (SeqRefusedIndex(args[0])) return;
    if (const TrackEvalNode* node = TextNode(self)) RValue_InitReal(result, node->values.*Field);
}

template <float TrackEvalValues::*Field, int Bit>
void SetSpacing(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    TrackEvalNode* node = TextNode(self);
    if (node == nullptr) return;
    node->values.*Field = static_cast<float>(RValue_ToReal(args[0]));
    // The bit is raised only once the value is stored on a text node. "frameSizeX" and
    // "frameSizeY" both pass 20, so either one marks the pair.
    node->values.setFlags |= 1ull << Bit;
}

// The effect numbers: 0 on other nodes.
template <float FontEffects::*Field>
void GetEffectNumber(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    RValue_InitReal(result, 0);
    if (SeqRefusedIndex(args[0])) return;
    if (const TrackEvalNode* node = TextNode(self)) RValue_InitReal(result, node->values.textEffect.*Field);
}

// The bits passed here and those in the EffectColour rows interleave in one range from 24 to 33,
// so a new effect needs a bit that neither group uses.
template <float FontEffects::*Field, int Bit>
void SetEffectNumber(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    TrackEvalNode* node = TextNode(self);
    if (node == nullptr) return;
    node->values.textEffect.*Field = static_cast<float>(RValue_ToReal(args[0]));
    node->values.setFlags |= 1ull << Bit;
}

// The effect switches; setting one raises no parameter bit.
template <bool FontEffects::*Field>
void GetEffectSwitch(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    RValue_InitReal(result, 0);
    if (SeqRefusedIndex(args[0])) return;
    // The switch is handed to scripts as the number 1 or 0, not as a boolean value.
    if (const TrackEvalNode* node = TextNode(self)) RValue_InitReal(result, node->values.textEffect.*Field ? 1 : 0);
}

template <bool FontEffects::*Field>
void SetEffectSwitch(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    if (TrackEvalNode* node = TextNode(self)) node->values.textEffect.*Field = RValue_ToBool(args[0]);
}

// An effect colour: its word (red in the low byte, the high byte unused),
// its alpha, the parameter bit and the property named in a bad-array report.
struct EffectColour {
    // Member pointers let one getter and one setter template serve all four effect colours; alpha
    // is a separate float and is not part of the word.
    uint32_t FontEffects::*colour;
    float FontEffects::*alpha;
    int bit;
    const char* invalidArray;
};

// Shown as [alpha, red, green, blue].
inline float ColourComponent(const FontEffects& e, const EffectColour* c, int32_t index) {
    // The index must already be 0 to 3, which both uses in GetEffectColour ensure. Index 1 shifts
    // by 0 for red, 2 by 8 for green and 3 by 16 for blue: 0x0040FF reads as red 1, green 64/255
    // and blue 0.
    if (index == 0) return e.*(c->alpha);
    return static_cast<float>(((e.*(c->colour)) >> (8 * (index - 1))) & 0xFF) / 255.0f;
}

template <const EffectColour* C>
void GetEffectColour(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    const TrackEvalNode* node = TextNode(self);
    const int32_t index = SeqAccessIndex(args[0]);
    // A whole read gives four elements even on a node of another type, all of them 0, so a script
    // can index the array without testing the track first.
    if (index == NO_INDEX) {
        RValue_NewArrayToFill(result, 4);
        for (int32_t i = 0; i < 4; ++i)
            RValue_InitReal(result->arr->ElementAt(i),
                            node != nullptr ? ColourComponent(node->values.textEffect, C, i) : 0.0f);
        return;
    }
    RValue_InitReal(result, 0);
    // The node test precedes the range test, so a bad index on a node of another type reads 0
    // without a report.
    if (node == nullptr) return;
    if (index < 0 || index >= 4) return ErrorHook_Report(kSeqIndexOutside, index, 4);
    RValue_InitReal(result, ColourComponent(node->values.textEffect, C, index));
}

template <const EffectColour* C>
void SetEffectColour(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    TrackEvalNode* node = TextNode(self);
    if (node == nullptr) return;
    FontEffects& e = node->values.textEffect;
    uint32_t& colour = e.*(C->colour);
    float& alpha = e.*(C->alpha);
    const RValue* value = args[0];
    const int32_t index = SeqAccessIndex(args[1]);
    if (index != NO_INDEX) {
        if (index < 0 || index >= 4)
            return ErrorHook_Report("Trying to access index %d from an array with 4 elements", index);
        if (index == 0) {
            // Alpha is stored as the float it is, without the byte scaling the other components go
            // through, so 0.5 reads back as exactly 0.5 while a red of 0.5 reads back as 127/255.
            alpha = static_cast<float>(RValue_ToReal(value));
        } else {
            const int shift = 8 * (index - 1);
            // Clears one byte, then puts the new one in. With 0x0040FF, index 2 and value 1.0, the
            // shift is 8 and the result 0x00FFFF; red and blue are untouched.
            colour = (colour & ~(0xFFu << shift)) | ScaledByte(RValue_ToReal(value)) << shift;
        }
    } else if (RValue_IsArray(value)) {
        RValue* items = nullptr;
        int32_t length = 0;
        if (!Seq_ArrayItems(value, &items, &length) || length != 4 || items == nullptr)
            return ErrorHook_Report("%s", C->invalidArray);
        alpha = static_cast<float>(RValue_ToReal(&items[0]));
        colour = ScaledByte(RValue_ToReal(&items[1])) | ScaledByte(RValue_ToReal(&items[2])) << 8 |
                 ScaledByte(RValue_ToReal(&items[3])) << 16;
    } else {
        const auto n = static_cast<uint32_t>(RValue_ToInt64(value));
        alpha = static_cast<float>(n >> 24) / 255.0f;
        // The script's word has red above blue, the stored one has red lowest, so the two change
        // places: 0x80FF4000 is stored as 0x0040FF with alpha 128/255.
        colour = ((n >> 16) & 0xFF) | ((n >> 8) & 0xFF) << 8 | (n & 0xFF) << 16;
    }
    node->values.setFlags |= 1ull << C->bit;
}

// These objects are template arguments by address, so they need static storage and one identity;
// inline gives them that in each source file that includes the header.
inline constexpr EffectColour kCoreColour{&FontEffects::coreColour, &FontEffects::coreAlpha, 25,
                                          "Invalid array passed to coreColor property"};
inline constexpr EffectColour kGlowColour{&FontEffects::glowColour, &FontEffects::glowAlpha, 28,
                                          "Invalid array passed to glowColor property"};
inline constexpr EffectColour kOutlineColour{&FontEffects::outlineColour, &FontEffects::outlineAlpha, 30,
                                             "Invalid array passed to outlineColor property"};
inline constexpr EffectColour kShadowColour{&FontEffects::dropShadowColour, &FontEffects::dropShadowAlpha, 33,
                                            "Invalid array passed to shadowColor property"};

}  // namespace node_text
