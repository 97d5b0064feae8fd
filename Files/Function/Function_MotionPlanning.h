#pragma once
// The motion-planning built-ins: one linear or potential-field step of the
// calling instance toward a goal or the whole route written into a path,
// the potential-field settings, and the grids.
struct RValue;
class CInstance;

#define QX_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
QX_BUILTIN(F_MpLinearStep);
QX_BUILTIN(F_MpLinearPath);
QX_BUILTIN(F_MpLinearStepObject);
QX_BUILTIN(F_MpLinearPathObject);
QX_BUILTIN(F_MpPotentialSettings);
QX_BUILTIN(F_MpPotentialStep);
QX_BUILTIN(F_MpPotentialPath);
QX_BUILTIN(F_MpPotentialStepObject);
QX_BUILTIN(F_MpPotentialPathObject);
QX_BUILTIN(F_MpGridCreate);
QX_BUILTIN(F_MpGridDestroy);
QX_BUILTIN(F_MpGridClearAll);
QX_BUILTIN(F_MpGridClearCell);
QX_BUILTIN(F_MpGridClearRectangle);
QX_BUILTIN(F_MpGridAddCell);
QX_BUILTIN(F_MpGridGetCell);
QX_BUILTIN(F_MpGridAddRectangle);
QX_BUILTIN(F_MpGridAddInstances);
QX_BUILTIN(F_MpGridPath);
QX_BUILTIN(F_MpGridDraw);
QX_BUILTIN(F_MpGridToDsGrid);
#undef QX_BUILTIN
