// The matrix built-ins (the renderer's three matrices, builders, products,
// the script-side matrix stack), the eight vertex lights and the two flush
// built-ins. A script matrix is an array of 16 numbers in memory order: rows
// of four, points as row vectors, the translation in elements 12..14.
#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Debug/Debug.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Lights.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/ScriptMatrixStack.h"
#include "Files/Graphics/View.h"
#include "Files/Runner/GameFile.h"

namespace {

// Pi / 180 in single precision, the precision in which the matrices are computed.
constexpr float kMatrixDegToRad = 0.017453292f;

// Hands a matrix to the script as an array of its own. Widening float to double is exact, so a
// matrix that is fetched and set again unchanged keeps its values.
void ReturnMatrix(RValue& result, const Matrix44& m) {
    double values[16];
    for (int i = 0; i < 16; ++i) values[i] = m.m[i];
    CreateRealArray(&result, 16, values);
}

// The array a value holds, or null.
const RValueArray* ArrayOf(const RValue* v) { return RValue_IsArray(v) ? v->arr : nullptr; }

// Accepts null and answers false, but the callers test for null first so that a non-array and a
// wrong length get different reports.
bool IsMatrix(const RValueArray* a) { return a != nullptr && a->Length() == 16; }

// Reads 16 items without checking, so the callers must have passed the array through IsMatrix.
// Each number is narrowed to float here.
Matrix44 ToMatrix(const RValueArray* a) {
    Matrix44 m;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(RValue_ToReal(&a->items[i]));
    return m;
}

void F_MatrixGet(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t type = Arg_GetInt32(args, 0);
    // The range test relies on the three type constants being consecutive, with the view lowest
    // and the world highest.
    if (type < MATRIX_VIEW || type > MATRIX_WORLD) {
        RuntimeError_Report("Illegal matrix type");
        return;
    }
    ReturnMatrix(result, Graphics::GetMatrix(type));
}

// The type, then the array, then its length are checked before any renderer state is touched, so a
// refused call leaves all three matrices as they were. The view and projection branches also
// refresh the view derived from that pair.
void F_MatrixSet(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t type = Arg_GetInt32(args, 0);
    if (type < MATRIX_VIEW || type > MATRIX_WORLD) {
        RuntimeError_Report("Illegal matrix type");
        return;
    }
    const RValueArray* a = ArrayOf(&args[1]);
    if (a == nullptr) {
        RuntimeError_Report("Illegal argument type, expecting matrix");
        return;
    }
    if (!IsMatrix(a)) {
        RuntimeError_Report("Illegal matrix");
        return;
    }
    const Matrix44 m = ToMatrix(a);
    // The world matrix is no input of GR_SetViewFromMatrices, so this branch only marks it dirty
    // and stores it.
    if (type == MATRIX_WORLD) {
        GR_MarkWorldMatrixDirty();
        Graphics::SetMatrix(MATRIX_WORLD, &m);
    } else if (type == MATRIX_PROJECTION) {
        // The new projection is paired with the view matrix already in force, since the derived
        // view needs both.
        const Matrix44 view = Graphics::GetMatrix(MATRIX_VIEW);
        Graphics::SetMatrix(MATRIX_PROJECTION, &m);
        GR_SetViewFromMatrices(&view, &m, nullptr, nullptr);
    } else {
        // A working copy: the flip below changes only what is passed to GR_SetViewFromMatrices,
        // never the projection held by the renderer.
        Matrix44 projection = Graphics::GetMatrix(MATRIX_PROJECTION);
        // The 2D view is worked out in the window's sense of y.
        if (Graphics::GetTargetOrientation() != -1) {
            Matrix44 flip, flipped;
            Matrix_Identity(&flip);
            // Element 5 is the scale of y by y, so -1 there mirrors y and leaves x, z and w alone.
            flip.m[5] = -1.0f;
            Matrix_Multiply(&flipped, &projection, &flip);
            projection = flipped;
        }
        Graphics::SetMatrix(MATRIX_VIEW, &m);
        GR_SetViewFromMatrices(&m, &projection, nullptr, nullptr);
    }
}

void F_MatrixBuildIdentity(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Matrix44 m;
    Matrix_Identity(&m);
    ReturnMatrix(result, m);
}

// Arguments 0..2 are the translation, 3..5 the angles about x, y and z in degrees, and 6..8 the
// scales.
void F_MatrixBuild(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Exactly nine arguments are required, because the loop below reads nine whatever argc says.
    if (!Arg_CheckCount(argc, 9, 9, "Illegal argument count or type")) return;
    float v[9];
    for (int i = 0; i < 9; ++i) v[i] = Arg_GetFloat(args, i);
    const float xr = v[3] * kMatrixDegToRad, yr = v[4] * kMatrixDegToRad, zr = v[5] * kMatrixDegToRad;
    const float sx = std::sin(xr), cx = std::cos(xr), sy = std::sin(yr), cy = std::cos(yr);
    const float sz = std::sin(zr), cz = std::cos(zr);
    // For a row vector this turns about y, then x, then z, then scales, then translates. Each
    // scale multiplies a whole column, so it acts along the axes after the rotation. With a z
    // angle of 90, scales 2, 3, 1 and translation 10, 20, 0, the point (1, 0, 0) turns to (0, -1,
    // 0), stretches to (0, -3, 0) and ends at (10, 17, 0).
    const float rows[16] = {(cy * cz + sx * sy * sz) * v[6], (sx * sy * cz - cy * sz) * v[7], sy * cx * v[8], 0,
                            cx * sz * v[6],                  cx * cz * v[7],                  -sx * v[8],     0,
                            (cy * sx * sz - sy * cz) * v[6], (sy * sz + sx * cy * cz) * v[7], cx * cy * v[8], 0,
                            v[0],                            v[1],                            v[2],           1};
    Matrix44 m;
    for (int i = 0; i < 16; ++i) m.m[i] = rows[i];
    ReturnMatrix(result, m);
}

void F_MatrixBuildLookAt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    float v[9];
    for (int i = 0; i < 9; ++i) v[i] = Arg_GetFloat(args, i);
    Matrix44 m;
    // The nine numbers are three consecutive triples, passed on in argument order.
    Matrix_BuildLookAt(&m, v, v + 3, v + 6);
    ReturnMatrix(result, m);
}

void F_MatrixBuildOrtho(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    Matrix44 m;
    Matrix_BuildOrtho(&m, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
    ReturnMatrix(result, m);
}

void F_MatrixBuildPerspective(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const float w = Arg_GetFloat(args, 0), h = Arg_GetFloat(args, 1);
    // A perspective matrix scales by the reciprocals of width and height, so zeros are refused
    // before anything is built. The result is then left untouched.
    if (w == 0.0f || h == 0.0f) {
        RuntimeError_Report("matrix_build_projection_perspective() - can't have width or height of zero");
        return;
    }
    Matrix44 m;
    Matrix_BuildPerspective(&m, w, h, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
    ReturnMatrix(result, m);
}

void F_MatrixBuildPerspectiveFov(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const float fov = Arg_GetFloat(args, 0), aspect = Arg_GetFloat(args, 1);
    if (fov == 0.0f || aspect == 0.0f) {
        RuntimeError_Report("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
        return;
    }
    Matrix44 m;
    // The script gives the field of view in degrees and the builder gets radians: 60 becomes about
    // 1.0472.
    Matrix_BuildPerspectiveFov(&m, fov * kMatrixDegToRad, aspect, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
    ReturnMatrix(result, m);
}

void F_MatrixMultiply(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc != 2) {
        RuntimeError_Report("Illegal argument count expected 2 got %d", argc);
        return;
    }
    // Both arguments are resolved before either is judged, so the report doesn't tell which of the
    // two was wrong.
    const RValueArray* a = ArrayOf(&args[0]);
    const RValueArray* b = ArrayOf(&args[1]);
    if (a == nullptr || b == nullptr) {
        RuntimeError_Report("Illegal argument type expected array");
        return;
    }
    if (!IsMatrix(a) || !IsMatrix(b)) {
        RuntimeError_Report("Illegal matrix expected array with 16 elements");
        return;
    }
    // Both operands are copied out first, so a script may pass the same array twice, and neither
    // array is altered by the product.
    const Matrix44 ma = ToMatrix(a), mb = ToMatrix(b);
    Matrix44 product;
    Matrix_Multiply(&product, &ma, &mb);
    ReturnMatrix(result, product);
}

void F_MatrixTransformVertex(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValueArray* a = ArrayOf(&args[0]);
    if (a == nullptr) {
        RuntimeError_Report("Illegal argument type");
        return;
    }
    // Sixteen items are read, so a shorter array is refused.
    if (!IsMatrix(a)) {
        RuntimeError_Report("Illegal matrix expected array with 16 elements");
        return;
    }
    const Matrix44 m = ToMatrix(a);
    const float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2), z = Arg_GetFloat(args, 3);
    const float* e = m.m;
    // Without a fifth argument w counts as 1, so the translation applies in full, and the
    // transformed w is dropped without a division. With a translation of 10, 20, 30 and no
    // rotation, (1, 2, 3) gives (11, 22, 33).
    if (argc < 5) {
        const double point[3] = {x * e[0] + y * e[4] + z * e[8] + e[12], x * e[1] + y * e[5] + z * e[9] + e[13],
                                 x * e[2] + y * e[6] + z * e[10] + e[14]};
        CreateRealArray(&result, 3, point);
        return;
    }
    // An explicit w scales the translation row and adds a fourth element to the result. A w of 0
    // transforms a direction: with the same matrix, (1, 2, 3, 0) comes back unchanged.
    const float w = Arg_GetFloat(args, 4);
    const double point[4] = {x * e[0] + y * e[4] + z * e[8] + w * e[12], x * e[1] + y * e[5] + z * e[9] + w * e[13],
                             x * e[2] + y * e[6] + z * e[10] + w * e[14], x * e[3] + y * e[7] + z * e[11] + w * e[15]};
    CreateRealArray(&result, 4, point);
}

void F_MatrixStackPush(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The depth is tested before the argument, so a full stack is reported as full even when the
    // matrix is also bad.
    if (MatrixStack_Depth() >= SCRIPT_MATRIX_STACK_DEPTH) {
        RuntimeError_Report("matrix_stack_push() - stack is full");
        return;
    }
    if (argc < 1) {
        // Without an argument the choice of what to push is left to the stack itself.
        MatrixStack_Push(nullptr);
        return;
    }
    // A refused matrix leaves the stack as it was.
    const RValueArray* a = ArrayOf(&args[0]);
    if (a == nullptr) {
        RuntimeError_Report("matrix_stack_push() - argument must be matrix");
        return;
    }
    if (!IsMatrix(a)) {
        RuntimeError_Report("matrix_stack_push() - matrix not valid");
        return;
    }
    const Matrix44 m = ToMatrix(a);
    MatrixStack_Push(&m);
}

void F_MatrixStackPop(RValue&, CInstance*, CInstance*, int, RValue*) { MatrixStack_Pop(); }

void F_MatrixStackSet(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // A wrong argument count is folded into the null case, so args[0] is read only when it is the
    // single argument, and one report serves both mistakes.
    const RValueArray* a = argc == 1 ? ArrayOf(&args[0]) : nullptr;
    if (a == nullptr) {
        RuntimeError_Report("matrix_stack_set() - expects matrix");
        return;
    }
    if (!IsMatrix(a)) {
        RuntimeError_Report("matrix_stack_set() - Illegal matrix");
        return;
    }
    MatrixStack_SetTop(ToMatrix(a));
}

void F_MatrixStackClear(RValue&, CInstance*, CInstance*, int, RValue*) { MatrixStack_Clear(); }

// The script gets a separate array; changing its items doesn't change the stack until
// matrix_stack_set puts them back.
void F_MatrixStackTop(RValue& result, CInstance*, CInstance*, int, RValue*) { ReturnMatrix(result, MatrixStack_Top()); }

void F_MatrixStackIsEmpty(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, MatrixStack_Depth() == 0 ? 1 : 0);
}

// ---- Lights ----

// The light index of argument 0, or -1 after the report.
int LightIndex(RValue* args) {
    const int32_t index = Arg_GetInt32(args, 0);
    // The report below spells out 0 to 7, so its text must be changed together with
    // SCRIPT_LIGHT_COUNT.
    if (index >= 0 && index < SCRIPT_LIGHT_COUNT) return index;
    RuntimeError_Report("Light index out of range - must be between 0 and 7 (inclusive)");
    return -1;
}

void F_LightDefineAmbient(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // The cast keeps the bit pattern: -1 becomes 0xFFFFFFFF, so a colour that arrives as a
    // negative integer still has all its bits.
    Light_SetAmbient(static_cast<uint32_t>(Arg_GetInt32(args, 0)));
}

void F_LightDefineDirection(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int index = LightIndex(args);
    // LightIndex has already reported, so the callers just leave, with no light changed.
    if (index < 0) return;
    Light_DefineDirection(index, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                          static_cast<uint32_t>(Arg_GetInt32(args, 4)));
}

void F_LightDefinePoint(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int index = LightIndex(args);
    if (index < 0) return;
    // Takes one float more than a directional light, which moves the colour from argument 4 to
    // argument 5.
    Light_DefinePoint(index, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                      Arg_GetFloat(args, 4), static_cast<uint32_t>(Arg_GetInt32(args, 5)));
}

void F_LightEnable(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int index = LightIndex(args);
    if (index >= 0) Light_Enable(index, Arg_GetBool(args, 1));
}

void F_LightGetAmbient(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, g_ScriptAmbientColour);
}

void F_LightGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1, 1, "draw_light_get() - wrong number of arguments - should take light index")) return;
    // The index is checked here and not through LightIndex, so that the report names
    // draw_light_get.
    const int32_t index = Arg_GetInt32(args, 0);
    if (index < 0 || index >= SCRIPT_LIGHT_COUNT) {
        RuntimeError_Report("draw_light_get() - light index out of range");
        return;
    }
    const ScriptLight& light = g_ScriptLights[index];
    // Type 0 is described by its direction, other types by posRange. Both must hold four floats,
    // since four are read below.
    const float* vector = light.type == 0 ? light.direction : light.posRange;
    // The layout scripts depend on: the enabled flag, the type, four vector components, then the
    // colour word. Reordering these would break scripts that index the array.
    const double values[7] = {light.enabled, static_cast<double>(light.type), vector[0], vector[1], vector[2],
                              vector[3], static_cast<double>(Light_ColourWord(light))};
    CreateRealArray(&result, 7, values);
}

void F_SetLighting(RValue&, CInstance*, CInstance*, int, RValue* args) { Light_SetLighting(Arg_GetBool(args, 0)); }

void F_GetLighting(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, g_ScriptLightingEnabled ? 1 : 0);
}

// ---- Flushes ----

void F_DrawFlush(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, 0);
    Graphics::Flush();
}

void F_DrawTextureFlush(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, 0);
    // Pending drawing is flushed before the textures, since it may still refer to them.
    Graphics::Flush();
    GR_Texture_FlushAll(false);
    if (!DebuggingDisabled) Debug_QueueMessage("Flushed all textures", 4);
}

// The routines are local to this file, so scripts reach them only through this table. The number
// is the count of arguments a routine needs, not its limit: matrix_transform_vertex lists 4 but
// uses a fifth, and matrix_stack_push lists 0 but accepts a matrix.
constexpr BuiltinTableEntry kMatrixBuiltins[] = {
    {"matrix_get", F_MatrixGet, 1},
    {"matrix_set", F_MatrixSet, 2},
    {"matrix_build_identity", F_MatrixBuildIdentity, 0},
    {"matrix_build", F_MatrixBuild, 9},
    {"matrix_build_lookat", F_MatrixBuildLookAt, 9},
    {"matrix_build_projection_ortho", F_MatrixBuildOrtho, 4},
    {"matrix_build_projection_perspective", F_MatrixBuildPerspective, 4},
    {"matrix_build_projection_perspective_fov", F_MatrixBuildPerspectiveFov, 4},
    {"matrix_multiply", F_MatrixMultiply, 2},
    {"matrix_transform_vertex", F_MatrixTransformVertex, 4},
    {"matrix_stack_push", F_MatrixStackPush, 0},
    {"matrix_stack_pop", F_MatrixStackPop, 0},
    {"matrix_stack_set", F_MatrixStackSet, 1},
    {"matrix_stack_clear", F_MatrixStackClear, 0},
    {"matrix_stack_top", F_MatrixStackTop, 0},
    {"matrix_stack_is_empty", F_MatrixStackIsEmpty, 0},
    {"draw_light_define_ambient", F_LightDefineAmbient, 1},
    {"draw_light_define_direction", F_LightDefineDirection, 5},
    {"draw_light_define_point", F_LightDefinePoint, 6},
    {"draw_light_enable", F_LightEnable, 2},
    {"draw_light_get_ambient", F_LightGetAmbient, 0},
    {"draw_light_get", F_LightGet, 1},
    {"draw_set_lighting", F_SetLighting, 1},
    {"draw_get_lighting", F_GetLighting, 0},
    {"draw_flush", F_DrawFlush, 0},
    {"draw_texture_flush", F_DrawTextureFlush, 0},
};

}  // namespace

// The gpu built-ins first, then the draw colour is reset to opaque white,
// then the matrix, light and flush built-ins.
void Matrix_RegisterBuiltins() {
    GPUState_RegisterBuiltins();
    Draw_Colour = 0xFFFFFFFFu;
    // The table has static storage, so its entries stay valid for the whole run.
    Builtin_RegisterTable(kMatrixBuiltins);
}
