// Camera built-ins: scripts name cameras by id. Unless a built-in says
// otherwise its result is -1, its argument count is exact, and an id that no
// camera has makes it do nothing more without a message.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/ArrayGrow.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_Camera.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Graphics.h"

namespace {

constexpr const char* kCountMessage = "%s() - wrong number of arguments";

// The camera of argument 0 after the exact count check; null leaves -1.
CCamera* CameraArg(RValue& result, int argc, RValue* args, int count) {
    // Written before the checks, so a null return leaves a finished result and the callers can
    // simply leave.
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, count, count, kCountMessage)) return nullptr;
    return g_CameraManager.GetCamera(Arg_GetInt32(args, 0));
}

void F_CameraCreate(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 0, 0, "camera_create() - doesn't take any arguments")) return;
    if (CCamera* camera = g_CameraManager.CreateCamera()) RValue_InitReal(&result, camera->GetId());
}

void F_CameraCreateView(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    // Only a minimum is asked for, and at most ten arguments are read.
    if (!Arg_CheckCount(argc, 4, -1, "camera_create_view() - must have at least 4 arguments")) return;
    CCamera* camera = g_CameraManager.CreateCamera();
    if (camera == nullptr) return;
    camera->SetViewX(Arg_GetFloat(args, 0));
    camera->SetViewY(Arg_GetFloat(args, 1));
    camera->SetViewWidth(Arg_GetFloat(args, 2));
    camera->SetViewHeight(Arg_GetFloat(args, 3));
    // From here each argument is optional and filled in by position. A call with six arguments
    // sets angle and target, then gets speeds of -1 and borders of 0.
    camera->SetAngle(argc > 4 ? Arg_GetFloat(args, 4) : 0.0f);
    camera->SetTarget(argc > 5 ? Arg_GetInt32(args, 5) : -1);
    camera->SetSpeedX(argc > 6 ? Arg_GetFloat(args, 6) : -1.0f);
    camera->SetSpeedY(argc > 7 ? Arg_GetFloat(args, 7) : -1.0f);
    camera->SetBorderX(argc > 8 ? Arg_GetFloat(args, 8) : 0.0f);
    camera->SetBorderY(argc > 9 ? Arg_GetFloat(args, 9) : 0.0f);
    // Needs the view fields set above, so it comes after all of them; the new camera has its
    // matrices before the script learns its id.
    camera->RebuildFromView();
    RValue_InitReal(&result, camera->GetId());
}

void F_CameraDestroy(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CCamera* camera = CameraArg(result, argc, args, 1);
    if (camera == nullptr) return;
    // The active camera is cleared before the destruction, or the manager would go on naming a
    // camera that is gone.
    if (g_CameraManager.GetActiveCamera() == camera) g_CameraManager.SetActiveCamera(-1);
    g_CameraManager.DestroyCamera(camera->GetId());
}

void F_CameraApply(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CCamera* camera = CameraArg(result, argc, args, 1)) camera->Apply();
}

void F_CameraCopyTransforms(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    // Argument 0 is the destination and argument 1 the source. CameraArg is not used, because a
    // missing camera gets a message here; if both are missing, only the destination is reported.
    CCamera* destination = g_CameraManager.GetCamera(Arg_GetInt32(args, 0));
    if (destination == nullptr) {
        RuntimeError_Report("camera_copy_transforms() - camera to copy to doesn't exist");
        return;
    }
    CCamera* source = g_CameraManager.GetCamera(Arg_GetInt32(args, 1));
    if (source == nullptr) {
        RuntimeError_Report("camera_copy_transforms() - camera to copy from doesn't exist");
        return;
    }
    if (source == destination) {
        RuntimeError_Report("camera_copy_transforms() - source and destination cameras are the same");
        return;
    }
    // The two matrices are copied by their own calls after the settings. The result stays -1 on
    // success too.
    destination->CopySettingsFrom(*source);
    destination->SetViewMat(source->GetViewMat());
    destination->SetProjMat(source->GetProjMat());
}

void F_CameraGetActive(RValue& result, CInstance*, CInstance*, int, RValue*) {
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    RValue_InitReal(&result, camera != nullptr ? camera->GetId() : -1);
}

void F_CameraGetDefault(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // DefaultCameraId is only a number and can outlast its camera, so each query looks the camera
    // up again and answers -1 if it is gone.
    RValue_InitReal(&result, g_CameraManager.GetCamera(DefaultCameraId) != nullptr ? DefaultCameraId : -1);
}

void F_CameraSetDefault(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Too few arguments are passed over without a message, extra ones are ignored, and the result
    // is not written.
    if (argc < 1) return;
    const int32_t id = Arg_GetInt32(args, 0);
    // An id without a camera leaves the former default in place.
    if (g_CameraManager.GetCamera(id) != nullptr) DefaultCameraId = id;
}

// The 16 entries of argument 1, or false after the built-in's message.
bool MatrixArg(RValue* args, const char* name, Matrix44* out) {
    const RValue* arg = &args[1];
    if (!RValue_IsArray(arg) || arg->arr == nullptr) {
        RuntimeError_Report("%s() - array invalid (has it been created properly?)", name);
        return false;
    }
    RValueArray* array = arg->arr;
    // Exactly 16 entries are needed, since the loop below reads that many without a further test.
    // The output is untouched on each false return.
    if (array->Length() != 16) {
        RuntimeError_Report("%s() - must be 16 entries in array", name);
        return false;
    }
    // The array's items are read as if they were an argument list, so entries are converted just
    // as arguments are.
    for (int32_t i = 0; i < 16; ++i) out->m[i] = Arg_GetFloat(array->items, i);
    return true;
}

// One body serves both matrices: true picks the view matrix, false the projection matrix, and the
// choice also picks the name used in messages.
template <bool View>
void F_CameraSetMatrix(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CCamera* camera = CameraArg(result, argc, args, 2);
    if (camera == nullptr) return;
    Matrix44 m;
    if (!MatrixArg(args, View ? "camera_set_view_mat" : "camera_set_proj_mat", &m)) return;
    // Earlier changes to the view may still wait for a rebuild. It is done now so that it comes
    // before the script's matrix and not over it, as when camera_set_view_pos is followed by
    // camera_set_view_mat.
    if (camera->IsDirty()) camera->RebuildFromView();
    if (View)
        camera->SetViewMat(m);
    else
        camera->SetProjMat(m);
}

template <bool View>
void F_CameraGetMatrix(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CCamera* camera = CameraArg(result, argc, args, 1);
    if (camera == nullptr) return;
    // Setters such as camera_set_view_pos only mark the camera, so the matrices must be brought up
    // to date before one is read.
    if (camera->IsDirty()) camera->RebuildFromView();
    const Matrix44 m = View ? camera->GetViewMat() : camera->GetProjMat();
    RValue_NewArray(&result);
    RValueArray* array = result.arr;
    if (array == nullptr) return;
    array->owner = CurrentArrayOwner;
    // The entries exist only after this growth; if it fails, the script gets the array without the
    // 16 values.
    if (!Array_GrowTo(array, 16)) return;
    for (int32_t i = 0; i < 16; ++i) RValue_InitReal(&array->items[i], m.m[i]);
}

using ScriptSetter = void (CCamera::*)(const RValue*);
using ScriptGetter = const RValue& (CCamera::*)() const;

// The setter is a template argument, so one routine serves the update, begin and end scripts. The
// value is passed on by address and unconverted.
template <ScriptSetter Set>
void F_CameraSetScript(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CCamera* camera = CameraArg(result, argc, args, 2)) (camera->*Set)(&args[1]);
}

template <ScriptGetter Get>
void F_CameraGetScript(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CCamera* camera = CameraArg(result, argc, args, 1);
    if (camera == nullptr) return;
    // The result already holds the -1 from CameraArg, so it is released before the stored value is
    // copied over it.
    RValue_Free(&result);
    RValue_CopyInto(&result, &(camera->*Get)());
}

// Two float fields from arguments 1 and 2; moving or sizing the view marks
// the matrices for rebuilding, speeds and borders do not.
template <float CCamera::*A, float CCamera::*B, bool Dirties>
void F_CameraSetPair(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CCamera* camera = CameraArg(result, argc, args, 3);
    if (camera == nullptr) return;
    camera->*A = Arg_GetFloat(args, 1);
    camera->*B = Arg_GetFloat(args, 2);
    // Only the mark is set; the matrices keep their old values until something calls
    // RebuildFromView, as the matrix built-ins do. Several changes in a row thus cost one rebuild.
    if (Dirties) camera->SetDirty(true);
}

void F_CameraSetViewAngle(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CCamera* camera = CameraArg(result, argc, args, 2);
    if (camera == nullptr) return;
    camera->SetAngle(Arg_GetFloat(args, 1));
    // The angle shapes the view as position and size do, so it marks the matrices too.
    camera->SetDirty(true);
}

void F_CameraSetViewTarget(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Changing the target does not mark the matrices, since no view field changes here.
    if (CCamera* camera = CameraArg(result, argc, args, 2)) camera->SetTarget(Arg_GetInt32(args, 1));
}

// A result of -1 is ambiguous: it may mean that the camera doesn't exist, or be the field's value,
// such as the speed camera_create_view sets by default.
template <float CCamera::*Field>
void F_CameraGetField(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CCamera* camera = CameraArg(result, argc, args, 1)) RValue_InitReal(&result, camera->*Field);
}

void F_CameraGetViewTarget(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CCamera* camera = CameraArg(result, argc, args, 1);
    if (camera == nullptr) return;
    const int32_t target = camera->GetTarget();
    // A negative target, such as the default -1, goes out as a plain number, because it names no
    // instance. Zero and above become an instance ref.
    if (target < 0)
        RValue_InitReal(&result, target);
    else
        RValue_InitRef(&result, REFKIND_INSTANCE, target);
}

// The last number is the count of arguments a built-in needs, and must agree with the check in its
// function; camera_create_view lists its minimum of 4. Template entries differ only in the member
// they name, so a wrong one still compiles.
constexpr BuiltinTableEntry CAMERA_BUILTINS[] = {
    {"camera_create", F_CameraCreate, 0},
    {"camera_create_view", F_CameraCreateView, 4},
    {"camera_destroy", F_CameraDestroy, 1},
    {"camera_apply", F_CameraApply, 1},
    {"camera_copy_transforms", F_CameraCopyTransforms, 2},
    {"camera_get_active", F_CameraGetActive, 0},
    {"camera_get_default", F_CameraGetDefault, 0},
    {"camera_set_default", F_CameraSetDefault, 1},
    {"camera_set_view_mat", F_CameraSetMatrix<true>, 2},
    {"camera_set_proj_mat", F_CameraSetMatrix<false>, 2},
    {"camera_set_update_script", F_CameraSetScript<&CCamera::SetUpdateScript>, 2},
    {"camera_set_begin_script", F_CameraSetScript<&CCamera::SetBeginScript>, 2},
    {"camera_set_end_script", F_CameraSetScript<&CCamera::SetEndScript>, 2},
    {"camera_set_view_pos", F_CameraSetPair<&CCamera::m_viewX, &CCamera::m_viewY, true>, 3},
    {"camera_set_view_size", F_CameraSetPair<&CCamera::m_viewWidth, &CCamera::m_viewHeight, true>, 3},
    {"camera_set_view_speed", F_CameraSetPair<&CCamera::m_speedX, &CCamera::m_speedY, false>, 3},
    {"camera_set_view_border", F_CameraSetPair<&CCamera::m_borderX, &CCamera::m_borderY, false>, 3},
    {"camera_set_view_angle", F_CameraSetViewAngle, 2},
    {"camera_set_view_target", F_CameraSetViewTarget, 2},
    {"camera_get_view_mat", F_CameraGetMatrix<true>, 1},
    {"camera_get_proj_mat", F_CameraGetMatrix<false>, 1},
    {"camera_get_update_script", F_CameraGetScript<&CCamera::GetUpdateScript>, 1},
    {"camera_get_begin_script", F_CameraGetScript<&CCamera::GetBeginScript>, 1},
    {"camera_get_end_script", F_CameraGetScript<&CCamera::GetEndScript>, 1},
    {"camera_get_view_x", F_CameraGetField<&CCamera::m_viewX>, 1},
    {"camera_get_view_y", F_CameraGetField<&CCamera::m_viewY>, 1},
    {"camera_get_view_width", F_CameraGetField<&CCamera::m_viewWidth>, 1},
    {"camera_get_view_height", F_CameraGetField<&CCamera::m_viewHeight>, 1},
    {"camera_get_view_speed_x", F_CameraGetField<&CCamera::m_speedX>, 1},
    {"camera_get_view_speed_y", F_CameraGetField<&CCamera::m_speedY>, 1},
    {"camera_get_view_border_x", F_CameraGetField<&CCamera::m_borderX>, 1},
    {"camera_get_view_border_y", F_CameraGetField<&CCamera::m_borderY>, 1},
    {"camera_get_view_angle", F_CameraGetField<&CCamera::m_angle>, 1},
    {"camera_get_view_target", F_CameraGetViewTarget, 1},
};

}  // namespace

// The view built-ins are registered from here as well, so a caller needs only this one call.
void Camera_RegisterBuiltins() {
    Builtin_RegisterTable(CAMERA_BUILTINS);
    View_RegisterBuiltins();
}
