// Evaluation nodes: construction, marking and the 2D transform their matrix is built by.
#include "Files/Sequence/TrackEvalNode.h"


#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceTrack.h"

// Sets up a node with an identity matrix and its script members, keeps its linked objects
// reachable through Mark, and composes transforms.
TrackEvalNode::TrackEvalNode() : CSequenceBaseClass(OBJKIND_TRACKEVALNODE) {
    Matrix_Identity(&values.matrix);
    TrackEvalNode_InitScriptInterface(this);
}

bool TrackEvalNode::Mark(uint32_t* bits, int32_t bitCount) {
    // When the base refuses the mark, none of the links is queued.
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    if (track) QueueMark(track, this, false);
    if (next) QueueMark(next, this, false);
    if (parent) QueueMark(parent, this, false);
    if (firstChild) QueueMark(firstChild, this, false);
    if (values.nestedSequence) QueueMark(values.nestedSequence, this, false);
    return true;
}

void Matrix_ApplyTransform2D(Matrix44* m, float x, float y, float xScale, float yScale, float degrees, float xOrigin,
                             float yOrigin) {
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool identity = true;
    // Identity times a transform is that transform, so it is written straight into m and the
    // multiplication is saved.
    for (int i = 0; i < 16 && identity; ++i) identity = m->m[i] == kIdentity[i];
    if (identity) {
        Matrix_SetTransform2D(m, x, y, xScale, yScale, degrees, xOrigin, yOrigin);
        return;
    }
    Matrix44 k;
    Matrix_SetTransform2D(&k, x, y, xScale, yScale, degrees, xOrigin, yOrigin);
    // The product needs its own storage, as m is still an input to the multiplication.
    Matrix44 product;
    Matrix_Multiply(&product, m, &k);
    *m = product;
}
