// Evaluation nodes: construction, marking and the 2D transform their matrix is built by.
#include "Files/Sequence/TrackEvalNode.h"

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

void Matrix_ApplyTransform2D(Matrix44* m, float x, float y, float xScale, float yScale, float degrees, float xOrigin,
                             float yOrigin) {
    Matrix44 step, product;
    if (xOrigin != 0 || yOrigin != 0) {
        Matrix_Identity(&step);
        step.m[12] = -xOrigin;
        step.m[13] = -yOrigin;
        Matrix_Multiply(&product, m, &step);
        *m = product;
    }
    Matrix_Identity(&step);
    step.m[0] = xScale;
    step.m[5] = yScale;
    Matrix_Multiply(&product, m, &step);
    Matrix_BuildRotationZ(&step, degrees);
    Matrix_Multiply(m, &product, &step);
    Matrix_Identity(&step);
    step.m[12] = x;
    step.m[13] = y;
    Matrix_Multiply(&product, m, &step);
    *m = product;
}
