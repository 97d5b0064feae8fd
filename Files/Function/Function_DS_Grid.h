#pragma once
// The grid creator that CSV loading shares, and the two routine pairs of
// ds_grid_set and ds_grid_get the release mode chooses between.
#include <cstdint>

#include "Files/Code/Builtin.h"

// A new width x height grid's handle in result; a negative size is the
// runtime error "ds_grid_create :: invalid ds_grid size (%d, %d)" and gives
// the handle of index -1.
void DS_GridCreate(RValue* result, int32_t width, int32_t height);
void DS_GridSetBounded(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void DS_GridGetBounded(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void DS_GridSetFast(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void DS_GridGetFast(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
