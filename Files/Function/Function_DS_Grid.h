#pragma once
// The two routine pairs of ds_grid_set and ds_grid_get the release mode
// chooses between.
#include "Files/Code/Builtin.h"

void DS_GridSetBounded(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void DS_GridGetBounded(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void DS_GridSetFast(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void DS_GridGetFast(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
