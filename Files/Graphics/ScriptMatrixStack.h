#pragma once
// The matrix stack scripts keep for themselves (matrix_stack_*): entry 0 and
// up to 50 pushed entries. It is independent of the world-matrix stack and
// of the GPU state stack, and lives for the whole run.
#include "Files/Graphics/Matrix44.h"

constexpr int SCRIPT_MATRIX_STACK_DEPTH = 50;

// False (nothing changes) when the stack is full. With a matrix the new top
// is m x the previous top, without one a copy of it.
bool MatrixStack_Push(const Matrix44* m);
// At depth 0 the top becomes the identity.
void MatrixStack_Pop();
void MatrixStack_SetTop(const Matrix44& m);
void MatrixStack_Clear();
const Matrix44& MatrixStack_Top();
int MatrixStack_Depth();
