/*
 * Keeps one process-wide stack of matrices in which the top already holds the product of the
 * pushes beneath it, so a pop only steps the depth back.
 */
#include "Files/Graphics/ScriptMatrixStack.h"

namespace {

struct Stack {
    // One more entry than the depth limit, because entry 0 is the base: at depth 50 the top is
    // entries[50] and a further push is refused.
    Matrix44 entries[SCRIPT_MATRIX_STACK_DEPTH + 1];
    int depth = 0;
    Stack() { Matrix_Identity(&entries[0]); }
};

Stack& TheStack() {
    static Stack s_stack;
    return s_stack;
}

}  // namespace

bool MatrixStack_Push(const Matrix44* m) {
    Stack& s = TheStack();
    if (s.depth >= SCRIPT_MATRIX_STACK_DEPTH) return false;
    const Matrix44& previous = s.entries[s.depth];
    Matrix44& top = s.entries[s.depth + 1];
    if (m != nullptr) Matrix_Multiply(&top, m, &previous);
    else top = previous;
    ++s.depth;
    return true;
}

void MatrixStack_Pop() {
    Stack& s = TheStack();
    if (s.depth <= 0) {
        MatrixStack_Clear();
        return;
    }
    --s.depth;
}

void MatrixStack_SetTop(const Matrix44& m) { TheStack().entries[TheStack().depth] = m; }

void MatrixStack_Clear() {
    TheStack().depth = 0;
    Matrix_Identity(&TheStack().entries[0]);
}

const Matrix44& MatrixStack_Top() { return TheStack().entries[TheStack().depth]; }

int MatrixStack_Depth() { return TheStack().depth; }
