// Evaluation nodes: construction, marking and the 2D transform their matrix is built by.
#include "Files/Sequence/TrackEvalNode.h"

#include <cmath>

#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceTrack.h"

TrackEvalNode::TrackEvalNode() : CSequenceBaseClass(OBJKIND_TRACKEVALNODE) {
    Matrix_Identity(&values.matrix);
    TrackEvalNode_InitScriptInterface(this);
}

bool TrackEvalNode::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    if (track) QueueMark(track, this, false);
    if (next) QueueMark(next, this, false);
    if (parent) QueueMark(parent, this, false);
    if (firstChild) QueueMark(firstChild, this, false);
    if (values.nestedSequence) QueueMark(values.nestedSequence, this, false);
    return true;
}

void Matrix_SetTransform2D(Matrix44* m, float x, float y, float xScale, float yScale, float degrees, float xOrigin,
                           float yOrigin) {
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

void Matrix_ApplyTransform2D(Matrix44* m, float x, float y, float xScale, float yScale, float degrees, float xOrigin,
                             float yOrigin) {
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool identity = true;
    for (int i = 0; i < 16 && identity; ++i) identity = m->m[i] == kIdentity[i];
    if (identity) {
        Matrix_SetTransform2D(m, x, y, xScale, yScale, degrees, xOrigin, yOrigin);
        return;
    }
    Matrix44 k;
    Matrix_SetTransform2D(&k, x, y, xScale, yScale, degrees, xOrigin, yOrigin);
    Matrix44 product;
    Matrix_Multiply(&product, m, &k);
    *m = product;
}
