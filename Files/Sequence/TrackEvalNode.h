#pragma once
// The evaluation node of a track while its sequence plays: the values the
// track's parameter tracks give at the head (transform and its matrix,
// colours, origin, image index and speed), its place in the node tree that
// mirrors the visible tracks, and the head it was last evaluated at.
#include <cmath>
#include <cstdint>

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
struct GraphicKeyCache {
    const CSequenceBaseTrack* track = nullptr;  // null: nothing cached
    const CIndexTrackKey* key = nullptr;        // the keyframe's first key (may be null)
    int32_t at = -1;
    float from = 0, until = 0, length = 0;
    int32_t changeCounter = 0;
    uint32_t timeEdits = 0, shapeEdits = 0;
};

struct TrackEvalValues {
    Matrix44 matrix{};
    float lastHead = -1;
    uint8_t overrideFlags = 0;
    uint64_t holdMask = 0;
    // Bit n: parameter n received a value in the latest evaluation.
    uint64_t setFlags = 0;
    float posx = 0, posy = 0;
    float rotation = 0;
    float scalex = 1, scaley = 1;
    float colourMultiply[4] = {1, 1, 1, 1};  // r, g, b, a
    float colourAdd[4] = {0, 0, 0, 0};
    float xorigin = 0, yorigin = 0;
    float imageIndex = 0, imageSpeed = 1;
    float speedFrames = 0;
    float gain = 1, pitch = 1;
    float falloffRef = 100, falloffMax = 10000, falloffFactor = 1;
    // What the track's player shows: the sprite of a graphic track, the
    // emitter and sound of an audio track, the driven instance of an
    // instance track (-4 when none).
    int32_t spriteIndex = -1;
    GraphicKeyCache graphicKey;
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

class TrackEvalNode : public CSequenceBaseClass {
public:
    TrackEvalNode();
    bool Mark(uint32_t* bits, int32_t bitCount) override;

    CSequenceBaseTrack* track = nullptr;
    TrackEvalValues values;
    TrackEvalNode* next = nullptr;
    TrackEvalNode* parent = nullptr;
    TrackEvalNode* firstChild = nullptr;
};

// Gives the node the "SequenceEvalNode" class and its properties.
void TrackEvalNode_InitScriptInterface(TrackEvalNode* node);

// M becomes M x A x S x R x T: A the translation by minus the origin, S the
// scale, R the rotation about z in degrees, T the translation by the position.
void Matrix_ApplyTransform2D(Matrix44* m, float x, float y, float xScale, float yScale, float degrees, float xOrigin,
                             float yOrigin);
// M becomes A x S x R x T (what the above gives from the identity). Inline:
// every evaluated track of every step builds its matrix so.
inline void Matrix_SetTransform2D(Matrix44* m, float x, float y, float xScale, float yScale, float degrees,
                                  float xOrigin, float yOrigin) {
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
    e[12] = (ax * c + ay * s) + x;
    e[13] = (ax * ns + ay * c) + y;
    e[14] = 0;
    e[15] = 1;
}
