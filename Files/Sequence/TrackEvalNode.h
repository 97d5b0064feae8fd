#pragma once
// The evaluation node of a track while its sequence plays: the values the
// track's parameter tracks give at the head (transform and its matrix,
// colours, origin, image index and speed), its place in the node tree that
// mirrors the visible tracks, and the head it was last evaluated at.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Font/FontEffects.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Sequence/SequenceBase.h"

class CSequence;
class CSequenceBaseTrack;
class CIndexTrackKey;

// Bits of `overrideFlags`.
constexpr uint8_t kNodeXOriginSet = 1;
constexpr uint8_t kNodeYOriginSet = 2;
constexpr uint8_t kNodeImageSpeedSet = 4;
constexpr uint8_t kNodeImageIndexSet = 8;

// A node's text effects start as a font's, but with a black outline.
inline FontEffects NodeTextEffectDefaults() {
    FontEffects e;
    e.outlineColour = 0xFF000000u;
    return e;
}

// The keyframe a graphic track's key search last found for the node, and
// the heads [from, until) over which the search gives that keyframe again.
// Trusted only while no sequence object took a stamp, no keyframe time and
// no track shape (tags, links) was edited and the length is the same.
// `walkGeneration` is the key generation of the walk plan whose flat walk
// last found the cache so trusted (0: none): see SequenceWalkPlan.h.
struct GraphicKeyCache {
    const CSequenceBaseTrack* track = nullptr;  // null: nothing cached
    const CIndexTrackKey* key = nullptr;        // the keyframe's first key (may be null)
    uint64_t walkGeneration = 0;
    int32_t at = -1;
    float from = 0, until = 0, length = 0;
    int32_t changeCounter = 0;
    uint32_t timeEdits = 0, shapeEdits = 0;
};

// What a node's matrix was last made from by the walk's making
// (TrackEvalValues_MakeMatrix): the scale, turn and origin by their bits,
// and their share of the translation. While `known`, every element of the
// matrix but the translation's two is what those inputs give, so a step
// that only moves the position writes those two alone. Every other writer
// of the matrix (a script's matrix or transform setter, a parent's origin
// shift) clears `known`.
struct MatrixTransformPart {
    // The bits of the turn and the scale, and of the origin, each group in
    // the order the node's values hold them, so that each is compared in one
    // or two reads.
    uint32_t turnScale[3] = {0, 0, 0};
    uint32_t origin[2] = {0, 0};
    float tx = 0, ty = 0;
    bool known = false;
};

// The fields a step of a flat graphic track reads and writes lie on three
// cache lines of the node (see kTrackEvalNodeStepLines): the masks, flags,
// position, head and sprite first, beside the node's track and next link;
// then, on a line of their own, the add colour and the matrix's twelve
// cells a step leaves alone; then the translation (the matrix's last line),
// the turn, scale and origin, the key cache and the matrix part. The
// colours and the values only some tracks, the draw or scripts use follow.
struct TrackEvalValues {
    uint64_t holdMask = 0;
    // Bit n: parameter n received a value in the latest evaluation.
    uint64_t setFlags = 0;
    float posx = 0, posy = 0;
    float lastHead = -1;
    // What the track's player shows: the sprite of a graphic track, the
    // emitter and sound of an audio track, the driven instance of an
    // instance track (-4 when none).
    int32_t spriteIndex = -1;
    uint8_t overrideFlags = 0;
    float imageIndex = 0;
    float colourAdd[4] = {0, 0, 0, 0};
    Matrix44 matrix{};
    float rotation = 0;
    float scalex = 1, scaley = 1;
    float xorigin = 0, yorigin = 0;
    GraphicKeyCache graphicKey;
    MatrixTransformPart matrixPart;
    float colourMultiply[4] = {1, 1, 1, 1};  // r, g, b, a
    float imageSpeed = 1;
    float speedFrames = 0;
    float gain = 1, pitch = 1;
    float falloffRef = 100, falloffMax = 10000, falloffFactor = 1;
    int32_t emitterIndex = -1, soundIndex = -1;
    int32_t instanceId = -4;
    // A nested sequence track's sequence at the head (null, id -1 when
    // none) and the head within it.
    CSequence* nestedSequence = nullptr;
    int32_t nestedSequenceId = -1;
    float nestedHead = 0;
    // A text track's frame size and spacings.
    float frameSizeX = 0, frameSizeY = 0;
    float characterSpacing = 0, lineSpacing = 0, paragraphSpacing = 0;
    // A text track's effects: what its parameter tracks (or scripts) set and,
    // after its player ran, which of the effects are on.
    FontEffects textEffect = NodeTextEffectDefaults();
};

// Bits of `setFlags` the text-effect parameters (thickness to shadow colour) raise.
constexpr uint64_t kNodeTextEffectBits = 0x3FFull << 24;

// On a cache line's start, so that the lines a step touches are the ones
// the layout counts (see kTrackEvalNodeStepLines).
class alignas(64) TrackEvalNode : public CSequenceBaseClass {
public:
    TrackEvalNode();
    bool Mark(uint32_t* bits, int32_t bitCount) override;

    // The track and the link a flat walk follows, beside the values it steps.
    CSequenceBaseTrack* track = nullptr;
    TrackEvalNode* next = nullptr;
    TrackEvalValues values;
    TrackEvalNode* parent = nullptr;
    TrackEvalNode* firstChild = nullptr;
};

// The node is no standard-layout class (it has virtual functions), so offsetof
// on it is the compilers' own extension, which both give as for any class
// without virtual inheritance; their warning about it is held off here only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The cache lines of the node a flat graphic track's step touches: from its
// track to the values' flags, and from the matrix's translation (its cells 12
// and 13) to the end of the matrix part.
constexpr size_t TrackEvalNode_LineOf(size_t offset) { return offset / 64; }
constexpr size_t kTrackEvalNodeValuesAt = offsetof(TrackEvalNode, values);
constexpr size_t kTrackEvalNodeFlagsAt = kTrackEvalNodeValuesAt + offsetof(TrackEvalValues, overrideFlags);
constexpr size_t kTrackEvalNodeMatrixAt = kTrackEvalNodeValuesAt + offsetof(TrackEvalValues, matrix);
constexpr size_t kTrackEvalNodeTranslationAt = kTrackEvalNodeMatrixAt + 12 * sizeof(float);
constexpr size_t kTrackEvalNodeStepEnd =
    kTrackEvalNodeValuesAt + offsetof(TrackEvalValues, matrixPart) + sizeof(MatrixTransformPart);
constexpr size_t kTrackEvalNodeStepLines =
    TrackEvalNode_LineOf(kTrackEvalNodeFlagsAt) - TrackEvalNode_LineOf(offsetof(TrackEvalNode, track)) + 1 +
    TrackEvalNode_LineOf(kTrackEvalNodeStepEnd - 1) - TrackEvalNode_LineOf(kTrackEvalNodeTranslationAt) + 1;
static_assert(offsetof(TrackEvalNode, next) == offsetof(TrackEvalNode, track) + sizeof(void*),
              "the next link lies beside the track");
static_assert(TrackEvalNode_LineOf(kTrackEvalNodeMatrixAt) > TrackEvalNode_LineOf(kTrackEvalNodeFlagsAt) &&
                  TrackEvalNode_LineOf(kTrackEvalNodeTranslationAt - 1) < TrackEvalNode_LineOf(kTrackEvalNodeTranslationAt),
              "the matrix's cells a step leaves alone lie on no line it touches");
static_assert(kTrackEvalNodeStepLines <= 3, "a step's fields of the node lie on three cache lines");
#pragma GCC diagnostic pop

// Gives the node the "SequenceEvalNode" class and its properties.
void TrackEvalNode_InitScriptInterface(TrackEvalNode* node);

// M becomes M x A x S x R x T: A the translation by minus the origin, S the
// scale, R the rotation about z in degrees, T the translation by the position.
void Matrix_ApplyTransform2D(Matrix44* m, float x, float y, float xScale, float yScale, float degrees, float xOrigin,
                             float yOrigin);
// M becomes A x S x R x T (what the above gives from the identity), and
// *tx, *ty the translation's share from the origin, scale and turn (the
// translation is that share plus the position). Inline: every evaluated
// track of every step builds its matrix so.
inline void Matrix_SetTransform2DShares(Matrix44* m, float x, float y, float xScale, float yScale, float degrees,
                                        float xOrigin, float yOrigin, float* tx, float* ty) {
    // A x S x R x T in closed form, its products taken in the order the
    // four-matrix chain takes them, so the result is the chain's to the bit
    // but for the sign of a zero (a zero term keeps a sign the chain's sums
    // drop).
    // No turn is the common case: sin and cos of a zero angle, exactly as
    // the rotation builder gives them (the sine keeps the zero's sign).
    float c = 1, s = std::copysign(0.0f, degrees), ns = -s;
    if (degrees != 0) {
        Matrix44 rotation;
        Matrix_BuildRotationZ(&rotation, degrees);
        c = rotation.m[0], ns = rotation.m[1], s = rotation.m[4];
    }
    const float ax = -xOrigin * xScale, ay = -yOrigin * yScale;
    const float shareX = ax * c + ay * s, shareY = ax * ns + ay * c;
    // Every element written once, one at a time: a matrix put together from
    // a cleared block and then patched is read back (copied, multiplied)
    // while those stores are still in flight, which stalls each read.
    float* e = m->m;
    e[0] = xScale * c;
    e[1] = xScale * ns;
    e[2] = 0;
    e[3] = 0;
    e[4] = yScale * s;
    e[5] = yScale * c;
    e[6] = 0;
    e[7] = 0;
    e[8] = 0;
    e[9] = 0;
    e[10] = 1;
    e[11] = 0;
    e[12] = shareX + x;
    e[13] = shareY + y;
    e[14] = 0;
    e[15] = 1;
    *tx = shareX;
    *ty = shareY;
}

// The same, the shares left out.
inline void Matrix_SetTransform2D(Matrix44* m, float x, float y, float xScale, float yScale, float degrees,
                                  float xOrigin, float yOrigin) {
    float tx, ty;
    Matrix_SetTransform2DShares(m, x, y, xScale, yScale, degrees, xOrigin, yOrigin, &tx, &ty);
}

// The node's matrix from its position, scale, turn and origin, as
// Matrix_SetTransform2D makes it, to the bit. When the scale, turn and
// origin are the ones the matrix was last made from (the common step: a
// sprite moved, neither scaled nor turned), only the translation is written
// again, from the same share of it the full making summed.
inline void TrackEvalValues_MakeMatrix(TrackEvalValues* v) {
    static_assert(offsetof(TrackEvalValues, scalex) == offsetof(TrackEvalValues, rotation) + 4 &&
                      offsetof(TrackEvalValues, scaley) == offsetof(TrackEvalValues, rotation) + 8 &&
                      offsetof(TrackEvalValues, yorigin) == offsetof(TrackEvalValues, xorigin) + 4,
                  "the turn and scale, and the origin, lie side by side as the part keeps them");
    MatrixTransformPart& part = v->matrixPart;
    // The five values' bits against the part's in three reads a side, and
    // the differences joined into one test: a chain of tests would cost a
    // taken jump on the common way.
    uint64_t turnScale, scaleY = 0, origin, keptTurnScale, keptScaleY = 0, keptOrigin;
    std::memcpy(&turnScale, &v->rotation, sizeof turnScale);
    std::memcpy(&scaleY, &v->scaley, sizeof v->scaley);
    std::memcpy(&origin, &v->xorigin, sizeof origin);
    std::memcpy(&keptTurnScale, part.turnScale, sizeof keptTurnScale);
    std::memcpy(&keptScaleY, &part.turnScale[2], sizeof part.turnScale[2]);
    std::memcpy(&keptOrigin, part.origin, sizeof keptOrigin);
    const uint64_t differ = (turnScale ^ keptTurnScale) | (scaleY ^ keptScaleY) | (origin ^ keptOrigin);
    if (part.known & (differ == 0)) [[likely]] {
        float* e = v->matrix.m;
        e[12] = part.tx + v->posx;
        e[13] = part.ty + v->posy;
        return;
    }
    Matrix_SetTransform2DShares(&v->matrix, v->posx, v->posy, v->scalex, v->scaley, v->rotation, v->xorigin,
                                v->yorigin, &part.tx, &part.ty);
    std::memcpy(part.turnScale, &v->rotation, sizeof part.turnScale);
    std::memcpy(part.origin, &v->xorigin, sizeof part.origin);
    part.known = true;
}
