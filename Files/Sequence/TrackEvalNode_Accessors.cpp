// The "SequenceEvalNode" properties scripts read and change on the nodes of
// a playing sequence: setters record what they changed in the node's set
// and override flags, which the playback walk honours until the next
// evaluation. The text tracks' properties are in TrackEvalNode_TextAccessors.h.
#include "Files/Code/NativeClass.h"
#include "Files/Sequence/SequenceAccess.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackEvalNode.h"
#include "Files/Sequence/TrackEvalNode_TextAccessors.h"

#include <vector>

namespace {

// One slot shared by every node: its address goes to NativeClass_Setup on each call, so it has to
// outlive the nodes and must not become a local.
ZZObjectBase* s_nodePrototype = nullptr;

TrackEvalNode* NodeOf(CInstance* self) { return SeqSelf<TrackEvalNode>(self); }

// A node without a track reports -1, so the getters below can compare types without a null test of
// their own; a mismatch simply leaves their default in the result.
int32_t NodeTrackType(const TrackEvalNode* node) { return node->track != nullptr ? node->track->type : -1; }

// The matrix made here is not the walk's: the walk makes its next one whole.
void NodeRebuildMatrix(TrackEvalValues& v) {
    // Starting from identity discards whatever the matrix held, including elements a script wrote
    // through "matrix". A script that sets "matrix" and then "posx" therefore ends with a matrix
    // built from the seven transform fields alone.
    Matrix_Identity(&v.matrix);
    Matrix_ApplyTransform2D(&v.matrix, v.posx, v.posy, v.scalex, v.scaley, v.rotation, v.xorigin, v.yorigin);
    v.matrixPart.known = false;
}

// Rows 1 to 14: a float field, the parameter bit its setter raises, the
// override bit (0 for none) and whether the matrix follows.
struct NodeNumber {
    // A member pointer rather than an offset, so one getter and setter template serves every row
    // while the compiler still checks that the field is a float.
    float TrackEvalValues::*field;
    // A bit number, shifted into place by the setter: 14 becomes 1 << 14, which is 16384. The
    // override field below is different, as it is a ready mask and is ORed in unshifted.
    int bit;
    uint8_t override;
    // True for the seven fields that NodeRebuildMatrix reads. A new row whose field feeds the
    // matrix needs it too, or the matrix would keep showing the old value until something else
    // rebuilds it.
    bool transform;
};

// The row is a template argument, so each property gets a plain function of the native accessor
// signature with no lookup at run time. A refused index returns with the result untouched, as no
// default is stored first.
template <const NodeNumber* N>
void GetNodeNumber(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitReal(result, NodeOf(self)->values.*(N->field));
}

// In a setter the value is args[0] and the index args[1]; in a getter the index is args[0]. The
// index is tested before anything is written, so a refused write changes neither the field, the
// matrix nor the flags.
template <const NodeNumber* N>
void SetNodeNumber(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    TrackEvalValues& v = NodeOf(self)->values;
    // The number is narrowed to float here, so a script may read back a slightly different value
    // than it wrote: 0.1 returns as the nearest float.
    v.*(N->field) = static_cast<float>(RValue_ToReal(args[0]));
    // This has to follow the store above, because the rebuild reads the field that was just
    // changed along with the other six.
    if (N->transform) NodeRebuildMatrix(v);
    // The shift is done in 64 bits because setFlags is shared with the text properties, whose bits
    // run up to 33; a plain int 1 could not reach those.
    v.setFlags |= 1ull << N->bit;
    // Rows with no override carry 0, which makes this a no-op for them. Bits are only ever added
    // here, so earlier overrides stay in place.
    v.overrideFlags |= N->override;
}

// Both position fields raise bit 14, so writing "posx" alone marks the whole position as set and
// posy counts with the value it holds at that moment. Scale does the same with bit 15.
constexpr NodeNumber kPosX{&TrackEvalValues::posx, 14, 0, true};
constexpr NodeNumber kPosY{&TrackEvalValues::posy, 14, 0, true};
constexpr NodeNumber kRotation{&TrackEvalValues::rotation, 8, 0, true};
constexpr NodeNumber kScaleX{&TrackEvalValues::scalex, 15, 0, true};
constexpr NodeNumber kScaleY{&TrackEvalValues::scaley, 15, 0, true};
// The two origins share parameter bit 16 but have an override mask each, so it can still be told
// which of them a script wrote.
constexpr NodeNumber kXOrigin{&TrackEvalValues::xorigin, 16, kNodeXOriginSet, true};
constexpr NodeNumber kYOrigin{&TrackEvalValues::yorigin, 16, kNodeYOriginSet, true};
constexpr NodeNumber kGain{&TrackEvalValues::gain, 5, 0, false};
constexpr NodeNumber kPitch{&TrackEvalValues::pitch, 6, 0, false};
// The three falloff numbers share bit 7, so writing one marks all three as set, with the other two
// at their current values.
constexpr NodeNumber kFalloffRef{&TrackEvalValues::falloffRef, 7, 0, false};
constexpr NodeNumber kFalloffMax{&TrackEvalValues::falloffMax, 7, 0, false};
constexpr NodeNumber kFalloffFactor{&TrackEvalValues::falloffFactor, 7, 0, false};
// Unlike the shared pairs above, image index and image speed each have a parameter bit and an
// override mask of their own, so setting one leaves the other unmarked.
constexpr NodeNumber kImageIndex{&TrackEvalValues::imageIndex, 18, kNodeImageIndexSet, false};
constexpr NodeNumber kImageSpeed{&TrackEvalValues::imageSpeed, 17, kNodeImageSpeedSet, false};

// A new array of the numbers.
void NodeNumbers(RValue* result, const float* values, int32_t count) {
    // The result becomes the array first and is then filled in place through result->arr, so the
    // elements need no second copy.
    RValue_NewArrayToFill(result, count);
    for (int32_t i = 0; i < count; ++i) RValue_InitReal(result->arr->ElementAt(i), values[i]);
}

// The bits of rotation (8), position (14) and scale (15), as used in the rows above: 256 + 16384 +
// 32768 = 49408, or 0xC100. A change to those rows' bits has to be repeated here.
constexpr uint64_t kMatrixBits = (1ull << 8) | (1ull << 14) | (1ull << 15);

// Without an index the script gets a new array of all 16 elements, so changing that array does not
// change the node; it has to be assigned back. With an index it gets one element, counted flat
// from 0 to 15 in storage order.
void GetNodeMatrix(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    const float* m = NodeOf(self)->values.matrix.m;
    const int32_t index = SeqAccessIndex(args[0]);
    if (index == NO_INDEX) return NodeNumbers(result, m, 16);
    // NO_INDEX has been dealt with above, so only real indexes reach this range test. Index 15 is
    // the last one accepted; 16 or -1 is reported and the result is left as it was.
    if (index < 0 || index >= 16) return ErrorHook_Report("trying to access index %d from an array with 16 elements", index);
    RValue_InitReal(result, m[index]);
}

// Takes either a whole array of 16 or one element. Only the matrix is written: posx, scalex,
// rotation and the other fields keep their earlier values and do not follow it, so reading them
// back does not describe the new matrix.
void SetNodeMatrix(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    TrackEvalValues& v = NodeOf(self)->values;
    const int32_t index = SeqAccessIndex(args[1]);
    if (index == NO_INDEX) {
        RValue* items = nullptr;
        int32_t length = 0;
        // The length is checked before the first element is copied, so an array of 15 or 17 leaves
        // the matrix, matrixPart and the flags unchanged.
        if (!Seq_ArrayItems(args[0], &items, &length) || length != 16 || items == nullptr)
            return ErrorHook_Report("Invalid array passed to matrix property");
        for (int32_t i = 0; i < 16; ++i) v.matrix.m[i] = static_cast<float>(RValue_ToReal(&items[i]));
    } else {
        if (index < 0 || index >= 16) return ErrorHook_Report("Trying to access index %d from an array with 16 elements", index);
        v.matrix.m[index] = static_cast<float>(RValue_ToReal(args[0]));
    }
    v.matrixPart.known = false;  // the walk's next matrix is made whole
    // Writing a single element raises the same three bits as writing the whole array, since one
    // element cannot be tied to just position, scale or rotation.
    v.setFlags |= kMatrixBits;
}

// Colours are shown as [alpha, red, green, blue]; they are stored red first.
constexpr int kShownToStored[4] = {3, 0, 1, 2};

// One body serves both colours; the flag picks colourMultiply or colourAdd at compile time. An
// index counts in shown order: 0 reads c[3], the alpha, and 1 reads c[0], the red.
template <bool Multiply>
void GetNodeColour(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    const TrackEvalValues& v = NodeOf(self)->values;
    const float* c = Multiply ? v.colourMultiply : v.colourAdd;
    const int32_t index = SeqAccessIndex(args[0]);
    if (index == NO_INDEX) {
        // The same reordering as kShownToStored, written out: stored {r, g, b, a} becomes {a, r,
        // g, b}.
        const float shown[4] = {c[3], c[0], c[1], c[2]};
        return NodeNumbers(result, shown, 4);
    }
    if (index < 0 || index >= 4) return ErrorHook_Report("trying to access index %d from an array with 4 elements", index);
    RValue_InitReal(result, c[kShownToStored[index]]);
}

// Accepts three forms: one component by index, an array of four, or a packed word. Component and
// array values are stored unclamped, so 2.0 stays 2.0, whereas the word form can only give values
// from 0 to 1.
template <bool Multiply>
void SetNodeColour(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    TrackEvalValues& v = NodeOf(self)->values;
    float* c = Multiply ? v.colourMultiply : v.colourAdd;
    const int32_t index = SeqAccessIndex(args[1]);
    const RValue* value = args[0];
    // The index decides before the value's type does: with an index the value is always read as
    // one number, and the array and word forms are not considered.
    if (index != NO_INDEX) {
        if (index < 0 || index >= 4) return ErrorHook_Report("Trying to access index %d from an array with 4 elements", index);
        c[kShownToStored[index]] = static_cast<float>(RValue_ToReal(value));
    } else if (RValue_IsArray(value)) {
        RValue* items = nullptr;
        int32_t length = 0;
        if (!Seq_ArrayItems(value, &items, &length) || length != 4 || items == nullptr)
            return ErrorHook_Report(Multiply ? "Invalid array passed to colorMultiply property"
                                             : "Invalid array passed to colorAdd property");
        for (int i = 0; i < 4; ++i) c[kShownToStored[i]] = static_cast<float>(RValue_ToReal(&items[i]));
    } else {
        // The word holds alpha in its top byte, then red, green and blue. 0x80FF4000 gives alpha
        // 128/255 (about 0.502), red 1, green 64/255 (about 0.251) and blue 0. Going through 64
        // bits keeps words above 0x7FFFFFFF intact.
        const auto n = static_cast<uint32_t>(RValue_ToInt64(value));
        c[3] = static_cast<float>(n >> 24) / 255.0f;
        c[0] = static_cast<float>((n >> 16) & 255) / 255.0f;
        c[1] = static_cast<float>((n >> 8) & 255) / 255.0f;
        c[2] = static_cast<float>(n & 255) / 255.0f;
    }
    // Reached only after a successful write, as each report above returns first. A single
    // component marks the whole colour as set.
    v.setFlags |= 1ull << (Multiply ? 10 : 9);
}

// Rows 20 to 24: a word of one track type, a default for the others.
template <int32_t TrackEvalValues::*Field, int32_t Type, int32_t Default>
void GetNodeWord(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    // The default is stored before the index test, so even a refused read leaves a definite value,
    // unlike GetNodeNumber.
    RValue_InitReal(result, Default);
    if (SeqRefusedIndex(args[0])) return;
    const TrackEvalNode* node = NodeOf(self);
    // The field is read only when the track type matches; on another type the word may mean
    // nothing, so "soundIndex" on a graphic track stays -1.
    if (NodeTrackType(node) == Type) RValue_InitReal(result, node->values.*Field);
}

void GetNodeSequence(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    RValue_InitReal(result, -1);
    if (SeqRefusedIndex(args[0])) return;
    const TrackEvalNode* node = NodeOf(self);
    // Both tests matter: a sequence track can still have no nested sequence, and then the script
    // sees -1 instead of an object.
    if (NodeTrackType(node) == TRACK_SEQUENCE && node->values.nestedSequence != nullptr)
        Sequence_StoreObject(result, node->values.nestedSequence);
}

void GetNodeTrack(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    RValue_InitReal(result, -1);
    if (SeqRefusedIndex(args[0])) return;
    if (CSequenceBaseTrack* track = NodeOf(self)->track) Sequence_StoreObject(result, track);
}

// A node with no parent gives -1, so a script climbing the tree can stop there.
void GetNodeParent(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    RValue_InitReal(result, -1);
    if (SeqRefusedIndex(args[0])) return;
    if (TrackEvalNode* parent = NodeOf(self)->parent) Sequence_StoreObject(result, parent);
}

// Children are a linked list, while Seq_ReadObjectList takes a contiguous run and a count, so the
// pointers are gathered in a temporary vector in sibling order. The index in args[0] is passed on
// unexamined, and a node without children passes a count of 0.
void GetNodeChildren(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    std::vector<ZZObjectBase*> children;
    for (TrackEvalNode* child = NodeOf(self)->firstChild; child != nullptr; child = child->next) children.push_back(child);
    Seq_ReadObjectList(result, args[0], children.data(), static_cast<int32_t>(children.size()));
}

// A null third entry means the property has no setter. The American and British spellings share
// one accessor pair, so both names reach the same field. The bit given to a text setter must agree
// with the others in setFlags: the two frame sizes share 20 and the two shadow offsets share 32.
const NativeAccessor kNodeAccessors[] = {
    {"posx", GetNodeNumber<&kPosX>, SetNodeNumber<&kPosX>},
    {"posy", GetNodeNumber<&kPosY>, SetNodeNumber<&kPosY>},
    {"rotation", GetNodeNumber<&kRotation>, SetNodeNumber<&kRotation>},
    {"scalex", GetNodeNumber<&kScaleX>, SetNodeNumber<&kScaleX>},
    {"scaley", GetNodeNumber<&kScaleY>, SetNodeNumber<&kScaleY>},
    {"xorigin", GetNodeNumber<&kXOrigin>, SetNodeNumber<&kXOrigin>},
    {"yorigin", GetNodeNumber<&kYOrigin>, SetNodeNumber<&kYOrigin>},
    {"gain", GetNodeNumber<&kGain>, SetNodeNumber<&kGain>},
    {"pitch", GetNodeNumber<&kPitch>, SetNodeNumber<&kPitch>},
    {"falloffRef", GetNodeNumber<&kFalloffRef>, SetNodeNumber<&kFalloffRef>},
    {"falloffMax", GetNodeNumber<&kFalloffMax>, SetNodeNumber<&kFalloffMax>},
    {"falloffFactor", GetNodeNumber<&kFalloffFactor>, SetNodeNumber<&kFalloffFactor>},
    {"imageindex", GetNodeNumber<&kImageIndex>, SetNodeNumber<&kImageIndex>},
    {"imagespeed", GetNodeNumber<&kImageSpeed>, SetNodeNumber<&kImageSpeed>},
    {"matrix", GetNodeMatrix, SetNodeMatrix},
    {"colormultiply", GetNodeColour<true>, SetNodeColour<true>},
    {"colourmultiply", GetNodeColour<true>, SetNodeColour<true>},
    {"coloradd", GetNodeColour<false>, SetNodeColour<false>},
    {"colouradd", GetNodeColour<false>, SetNodeColour<false>},
    {"spriteIndex", GetNodeWord<&TrackEvalValues::spriteIndex, TRACK_GRAPHIC, -1>, nullptr},
    {"emitterIndex", GetNodeWord<&TrackEvalValues::emitterIndex, TRACK_AUDIO, -1>, nullptr},
    {"soundIndex", GetNodeWord<&TrackEvalValues::soundIndex, TRACK_AUDIO, -1>, nullptr},
    {"instanceID", GetNodeWord<&TrackEvalValues::instanceId, TRACK_INSTANCE, -4>, nullptr},
    {"sequenceID", GetNodeWord<&TrackEvalValues::nestedSequenceId, TRACK_SEQUENCE, -1>, nullptr},
    {"sequence", GetNodeSequence, nullptr},
    {"frameSizeX", node_text::GetSpacing<&TrackEvalValues::frameSizeX>,
     node_text::SetSpacing<&TrackEvalValues::frameSizeX, 20>},
    {"frameSizeY", node_text::GetSpacing<&TrackEvalValues::frameSizeY>,
     node_text::SetSpacing<&TrackEvalValues::frameSizeY, 20>},
    {"characterSpacing", node_text::GetSpacing<&TrackEvalValues::characterSpacing>,
     node_text::SetSpacing<&TrackEvalValues::characterSpacing, 21>},
    {"lineSpacing", node_text::GetSpacing<&TrackEvalValues::lineSpacing>,
     node_text::SetSpacing<&TrackEvalValues::lineSpacing, 22>},
    {"paragraphSpacing", node_text::GetSpacing<&TrackEvalValues::paragraphSpacing>,
     node_text::SetSpacing<&TrackEvalValues::paragraphSpacing, 23>},
    {"thickness", node_text::GetEffectNumber<&FontEffects::thickness>,
     node_text::SetEffectNumber<&FontEffects::thickness, 24>},
    {"coreColor", node_text::GetEffectColour<&node_text::kCoreColour>,
     node_text::SetEffectColour<&node_text::kCoreColour>},
    {"coreColour", node_text::GetEffectColour<&node_text::kCoreColour>,
     node_text::SetEffectColour<&node_text::kCoreColour>},
    {"glowStart", node_text::GetEffectNumber<&FontEffects::glowStart>,
     node_text::SetEffectNumber<&FontEffects::glowStart, 26>},
    {"glowEnd", node_text::GetEffectNumber<&FontEffects::glowEnd>,
     node_text::SetEffectNumber<&FontEffects::glowEnd, 27>},
    {"glowColor", node_text::GetEffectColour<&node_text::kGlowColour>,
     node_text::SetEffectColour<&node_text::kGlowColour>},
    {"glowColour", node_text::GetEffectColour<&node_text::kGlowColour>,
     node_text::SetEffectColour<&node_text::kGlowColour>},
    {"outlineDist", node_text::GetEffectNumber<&FontEffects::outlineDistance>,
     node_text::SetEffectNumber<&FontEffects::outlineDistance, 29>},
    {"outlineColor", node_text::GetEffectColour<&node_text::kOutlineColour>,
     node_text::SetEffectColour<&node_text::kOutlineColour>},
    {"outlineColour", node_text::GetEffectColour<&node_text::kOutlineColour>,
     node_text::SetEffectColour<&node_text::kOutlineColour>},
    {"shadowSoftness", node_text::GetEffectNumber<&FontEffects::dropShadowSoftness>,
     node_text::SetEffectNumber<&FontEffects::dropShadowSoftness, 31>},
    {"shadowOffsetX", node_text::GetEffectNumber<&FontEffects::dropShadowOffsetX>,
     node_text::SetEffectNumber<&FontEffects::dropShadowOffsetX, 32>},
    {"shadowOffsetY", node_text::GetEffectNumber<&FontEffects::dropShadowOffsetY>,
     node_text::SetEffectNumber<&FontEffects::dropShadowOffsetY, 32>},
    {"shadowColor", node_text::GetEffectColour<&node_text::kShadowColour>,
     node_text::SetEffectColour<&node_text::kShadowColour>},
    {"shadowColour", node_text::GetEffectColour<&node_text::kShadowColour>,
     node_text::SetEffectColour<&node_text::kShadowColour>},
    {"effectsEnabled", node_text::GetEffectSwitch<&FontEffects::effectsEnabled>,
     node_text::SetEffectSwitch<&FontEffects::effectsEnabled>},
    {"glowEnabled", node_text::GetEffectSwitch<&FontEffects::glowEnable>,
     node_text::SetEffectSwitch<&FontEffects::glowEnable>},
    {"outlineEnabled", node_text::GetEffectSwitch<&FontEffects::outlineEnable>,
     node_text::SetEffectSwitch<&FontEffects::outlineEnable>},
    {"dropShadowEnabled", node_text::GetEffectSwitch<&FontEffects::dropShadowEnable>,
     node_text::SetEffectSwitch<&FontEffects::dropShadowEnable>},
    {"track", GetNodeTrack, nullptr},
    {"parent", GetNodeParent, nullptr},
    {"activeTracks", GetNodeChildren, nullptr},
};

}  // namespace

// Attaches the property table to one node. The shared prototype slot goes in by address, so the
// setup can work with the same prototype for each node.
void TrackEvalNode_InitScriptInterface(TrackEvalNode* node) {
    NativeClass_Setup(node, &s_nodePrototype, "SequenceEvalNode", "SequenceEvalNodePrototype", kNodeAccessors);
}
