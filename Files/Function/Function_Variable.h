#pragma once
// The variable and struct built-ins shared between their files: the target
// every one of them resolves, and the routines the variable table registers.
#include <cstdint>

struct RValue;
class CInstance;
class ZZObjectBase;

// The first object a target names: an object value itself, else the first
// instance the iterator yields for it read as an int32 (-1 self, -2 other,
// -3 all, -5 global, an id or an object index). Null when none.
ZZObjectBase* Variable_ResolveTarget(const RValue* target, CInstance* self, CInstance* other);

void F_StructForeach(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StaticGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StaticSet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_VariableClone(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GcCollect(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GcEnable(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GcIsEnabled(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GcGetStats(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GcTargetFrameTime(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GcGetTargetFrameTime(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
