// The motion-planning built-ins: one linear or potential-field step of the
// calling instance toward a goal or the whole route written into a path,
// the potential-field settings, and the grids (create, destroy, block and
// free cells, rectangles and instances, read a cell, search a route into a
// path, draw, copy into a ds grid).
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_Instance.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Path/Path_Main.h"

namespace {

// The stepping instance; a self that is not an instance is reported and
// nothing moves.
CInstance* Mover(CInstance* self) {
    if (IsInstanceObject(ObjectOf(self))) return self;
    RuntimeError_Report("current self is not an instance");
    return nullptr;
}

using StepPlanner = bool (CInstance::*)(int32_t, bool, float, float, float);

// (x, y, step size, check all): the obstacles are any instance or the solid ones.
template <StepPlanner Plan>
void F_MpStep(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, 0);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1), step = Arg_GetFloat(args, 2);
    const bool checkAll = Arg_GetBool(args, 3);
    if (CInstance* mover = Mover(self)) RValue_InitReal(&result, (mover->*Plan)(-3, checkAll, x, y, step) ? 1 : 0);
}

// (x, y, step size, object): the obstacles are the object's instances.
template <StepPlanner Plan>
void F_MpStepObject(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, 0);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1), step = Arg_GetFloat(args, 2);
    const int32_t object = Arg_GetInt32(args, 3);
    if (CInstance* mover = Mover(self)) RValue_InitReal(&result, (mover->*Plan)(object, true, x, y, step) ? 1 : 0);
}

// The path a route is written into (argument 0); a missing one is reported
// and the built-in leaves its result as it is.
CPath* RoutePath(RValue* args) {
    const int32_t index = Arg_GetInt32(args, 0);
    if (Path_Exists(index)) return Path_Get(index);
    RuntimeError_Report("Trying to assign to a non-existing path.");
    return nullptr;
}

// (path, x, y, step size, check all) and (path, x, y, step size, object).
template <bool ObjectTarget>
void F_MpLinearPath(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    CPath* path = RoutePath(args);
    if (path == nullptr) return;
    const float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2), step = Arg_GetFloat(args, 3);
    const int32_t target = ObjectTarget ? Arg_GetInt32(args, 4) : -3;
    const bool checkAll = ObjectTarget || Arg_GetBool(args, 4);
    CInstance* mover = Mover(self);
    RValue_InitReal(&result, mover != nullptr && mover->MP_LinearPath(path, target, checkAll, x, y, step) ? 1 : 0);
}

// (path, x, y, step size, factor, check all) and (..., factor, object).
template <bool ObjectTarget>
void F_MpPotentialPath(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    CPath* path = RoutePath(args);
    if (path == nullptr) return;
    const float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2), step = Arg_GetFloat(args, 3);
    const float factor = Arg_GetFloat(args, 4);
    const int32_t target = ObjectTarget ? Arg_GetInt32(args, 5) : -3;
    const bool checkAll = ObjectTarget || Arg_GetBool(args, 5);
    CInstance* mover = Mover(self);
    RValue_InitReal(&result,
                    mover != nullptr && mover->MP_PotentialPath(path, target, checkAll, x, y, step, factor) ? 1 : 0);
}

void F_MpPotentialSettings(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const float maxRotation = Arg_GetFloat(args, 0), rotationStep = Arg_GetFloat(args, 1);
    const float lookAhead = Arg_GetFloat(args, 2);
    MotionPlan_SetPotentialSettings(Arg_GetBool(args, 3), maxRotation, rotationStep, lookAhead);
}

void F_MpGridCreate(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    int32_t v[6];
    for (int i = 0; i < 6; ++i) v[i] = Arg_GetInt32(args, i);
    RValue_InitReal(&result, MotionGrid_Create(v[0], v[1], v[2], v[3], v[4], v[5]));
}

void F_MpGridDestroy(RValue&, CInstance*, CInstance*, int, RValue* args) { MotionGrid_Destroy(Arg_GetInt32(args, 0)); }

void F_MpGridClearAll(RValue&, CInstance*, CInstance*, int, RValue* args) { MotionGrid_ClearAll(Arg_GetInt32(args, 0)); }

template <void (*Apply)(int32_t, int32_t, int32_t)>
void F_MpGridCell(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t grid = Arg_GetInt32(args, 0), column = Arg_GetInt32(args, 1), row = Arg_GetInt32(args, 2);
    Apply(grid, column, row);
}

template <void (*Apply)(int32_t, int32_t, int32_t, int32_t, int32_t)>
void F_MpGridRectangle(RValue&, CInstance*, CInstance*, int, RValue* args) {
    int32_t v[5];
    for (int i = 0; i < 5; ++i) v[i] = Arg_GetInt32(args, i);
    Apply(v[0], v[1], v[2], v[3], v[4]);
}

void F_MpGridGetCell(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t grid = Arg_GetInt32(args, 0), column = Arg_GetInt32(args, 1), row = Arg_GetInt32(args, 2);
    RValue_InitReal(&result, MotionGrid_GetCell(grid, column, row));
}

// Every live instance the object names, in iteration order.
void F_MpGridAddInstances(RValue&, CInstance* self, CInstance* other, int, RValue* args) {
    const int32_t grid = Arg_GetInt32(args, 0), object = Arg_GetInt32(args, 1);
    const bool precise = Arg_GetBool(args, 2);
    CInstanceIterator it;
    it.Init(object, self, other, false);
    while (ZZObjectBase* found = it.Current()) {
        it.Next();
        if (!IsInstanceObject(found)) continue;
        CInstance* instance = AsCInstance(found);
        if (Instance_FlagsActive(instance->m_Instflags)) MotionGrid_AddInstance(grid, instance, precise);
    }
}

// (grid, path, xstart, ystart, xgoal, ygoal, diagonal), every argument an integer.
void F_MpGridPath(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t grid = Arg_GetInt32(args, 0);
    const int32_t pathIndex = Arg_GetInt32(args, 1);
    if (!Path_Exists(pathIndex)) {
        RuntimeError_Report("Trying to assign to a non-existing path.");
        return;
    }
    int32_t v[4];
    for (int i = 0; i < 4; ++i) v[i] = Arg_GetInt32(args, 2 + i);
    const bool diagonal = Arg_GetInt32(args, 6) != 0;
    RValue_InitReal(&result, MotionGrid_FindPath(grid, Path_Get(pathIndex), v[0], v[1], v[2], v[3], diagonal) ? 1 : 0);
}

void F_MpGridDraw(RValue&, CInstance*, CInstance*, int, RValue* args) { MotionGrid_Draw(Arg_GetInt32(args, 0)); }

void F_MpGridToDsGrid(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t grid = Arg_GetInt32(args, 0), dsGrid = Arg_GetInt32(args, 1);
    MotionGrid_ToDsGrid(grid, dsGrid);
}

constexpr BuiltinTableEntry kMotionPlanningBuiltins[] = {
    {"mp_linear_step", F_MpStep<&CInstance::MP_LinearStep>, 4},
    {"mp_linear_path", F_MpLinearPath<false>, 5},
    {"mp_linear_step_object", F_MpStepObject<&CInstance::MP_LinearStep>, 4},
    {"mp_linear_path_object", F_MpLinearPath<true>, 5},
    {"mp_potential_settings", F_MpPotentialSettings, 4},
    {"mp_potential_step", F_MpStep<&CInstance::MP_PotentialStep>, 4},
    {"mp_potential_path", F_MpPotentialPath<false>, 6},
    {"mp_potential_step_object", F_MpStepObject<&CInstance::MP_PotentialStep>, 4},
    {"mp_potential_path_object", F_MpPotentialPath<true>, 6},
    {"mp_grid_create", F_MpGridCreate, 6},
    {"mp_grid_destroy", F_MpGridDestroy, 1},
    {"mp_grid_clear_all", F_MpGridClearAll, 1},
    {"mp_grid_clear_cell", F_MpGridCell<MotionGrid_ClearCell>, 3},
    {"mp_grid_clear_rectangle", F_MpGridRectangle<MotionGrid_ClearRectangle>, 5},
    {"mp_grid_add_cell", F_MpGridCell<MotionGrid_AddCell>, 3},
    {"mp_grid_get_cell", F_MpGridGetCell, 3},
    {"mp_grid_add_rectangle", F_MpGridRectangle<MotionGrid_AddRectangle>, 5},
    {"mp_grid_add_instances", F_MpGridAddInstances, 3},
    {"mp_grid_path", F_MpGridPath, 7},
    {"mp_grid_draw", F_MpGridDraw, 1},
    {"mp_grid_to_ds_grid", F_MpGridToDsGrid, 2},
};

}  // namespace

void Function_MotionPlanning_Register() { Builtin_RegisterTable(kMotionPlanningBuiltins); }
