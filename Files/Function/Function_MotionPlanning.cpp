// The motion-planning built-ins: one linear or potential-field step of the
// calling instance toward a goal or the whole route written into a path,
// the potential-field settings, and the grids (create, destroy, block and
// free cells, rectangles and instances, read a cell, search a route into a
// path, draw, copy into a ds grid).
#include "Files/Function/Function_MotionPlanning.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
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
void MpStep(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, 0);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1), step = Arg_GetFloat(args, 2);
    const bool checkAll = Arg_GetBool(args, 3);
    if (CInstance* mover = Mover(self)) RValue_InitReal(&result, (mover->*Plan)(-3, checkAll, x, y, step) ? 1 : 0);
}

// (x, y, step size, object): the obstacles are the object's instances.
template <StepPlanner Plan>
void MpStepObject(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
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
void MpLinearPath(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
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
void MpPotentialPath(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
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

}  // namespace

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

namespace {

template <void (*Apply)(int32_t, int32_t, int32_t)>
void MpGridCell(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t grid = Arg_GetInt32(args, 0), column = Arg_GetInt32(args, 1), row = Arg_GetInt32(args, 2);
    Apply(grid, column, row);
}

template <void (*Apply)(int32_t, int32_t, int32_t, int32_t, int32_t)>
void MpGridRectangle(RValue&, CInstance*, CInstance*, int, RValue* args) {
    int32_t v[5];
    for (int i = 0; i < 5; ++i) v[i] = Arg_GetInt32(args, i);
    Apply(v[0], v[1], v[2], v[3], v[4]);
}

}  // namespace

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

// The planners' forms, each one routine of the game built-ins' table.
#define QX_PLANNER_ROUTINE(name, form)                                                 \
    void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) { \
        form(result, self, other, argc, args);                                         \
    }
QX_PLANNER_ROUTINE(F_MpLinearStep, MpStep<&CInstance::MP_LinearStep>)
QX_PLANNER_ROUTINE(F_MpLinearStepObject, MpStepObject<&CInstance::MP_LinearStep>)
QX_PLANNER_ROUTINE(F_MpPotentialStep, MpStep<&CInstance::MP_PotentialStep>)
QX_PLANNER_ROUTINE(F_MpPotentialStepObject, MpStepObject<&CInstance::MP_PotentialStep>)
QX_PLANNER_ROUTINE(F_MpLinearPath, MpLinearPath<false>)
QX_PLANNER_ROUTINE(F_MpLinearPathObject, MpLinearPath<true>)
QX_PLANNER_ROUTINE(F_MpPotentialPath, MpPotentialPath<false>)
QX_PLANNER_ROUTINE(F_MpPotentialPathObject, MpPotentialPath<true>)
QX_PLANNER_ROUTINE(F_MpGridClearCell, MpGridCell<MotionGrid_ClearCell>)
QX_PLANNER_ROUTINE(F_MpGridAddCell, MpGridCell<MotionGrid_AddCell>)
QX_PLANNER_ROUTINE(F_MpGridClearRectangle, MpGridRectangle<MotionGrid_ClearRectangle>)
QX_PLANNER_ROUTINE(F_MpGridAddRectangle, MpGridRectangle<MotionGrid_AddRectangle>)
#undef QX_PLANNER_ROUTINE
