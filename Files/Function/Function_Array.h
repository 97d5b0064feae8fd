#pragma once
// The array built-ins: measuring, building, reshaping, searching, sorting and
// shuffling; single-item access; and the higher-order built-ins that test,
// visit, fold, filter, map, de-duplicate, reverse and combine arrays.
struct RValue;
class CInstance;

#define QX_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
// Function_Array.cpp
QX_BUILTIN(F_ArrayLength);
QX_BUILTIN(F_ArrayLength2D);
QX_BUILTIN(F_ArrayHeight2D);
QX_BUILTIN(F_ArrayEquals);
QX_BUILTIN(F_ArrayCreate);
QX_BUILTIN(F_ArrayCopy);
QX_BUILTIN(F_ArrayResize);
QX_BUILTIN(F_ArrayPush);
QX_BUILTIN(F_ArrayPop);
QX_BUILTIN(F_ArrayShift);
QX_BUILTIN(F_ArrayInsert);
QX_BUILTIN(F_ArrayDelete);
QX_BUILTIN(F_ArraySort);
QX_BUILTIN(F_ArrayShuffle);
QX_BUILTIN(F_ArrayShuffleExt);
QX_BUILTIN(F_ArrayFirst);
QX_BUILTIN(F_ArrayLast);
QX_BUILTIN(F_ArrayCreateExt);
QX_BUILTIN(F_ArrayFindIndex);
QX_BUILTIN(F_ArrayGetIndex);
// Function_ArrayAccess.cpp
QX_BUILTIN(F_ArrayGet);
QX_BUILTIN(F_ArraySet);
QX_BUILTIN(F_ArraySetPre);
QX_BUILTIN(F_ArraySetPost);
QX_BUILTIN(F_ArrayGet2D);
QX_BUILTIN(F_ArraySet2D);
QX_BUILTIN(F_ArraySet2DPre);
QX_BUILTIN(F_ArraySet2DPost);
QX_BUILTIN(F_ArraySetOwner);
// Function_ArrayHigherOrder.cpp
QX_BUILTIN(F_ArrayContains);
QX_BUILTIN(F_ArrayContainsExt);
QX_BUILTIN(F_ArrayAny);
QX_BUILTIN(F_ArrayAll);
QX_BUILTIN(F_ArrayForeach);
QX_BUILTIN(F_ArrayReduce);
QX_BUILTIN(F_ArrayFilter);
QX_BUILTIN(F_ArrayFilterExt);
QX_BUILTIN(F_ArrayMap);
QX_BUILTIN(F_ArrayMapExt);
QX_BUILTIN(F_ArrayCopyWhile);
QX_BUILTIN(F_ArrayUnique);
QX_BUILTIN(F_ArrayUniqueExt);
QX_BUILTIN(F_ArrayReverse);
QX_BUILTIN(F_ArrayReverseExt);
QX_BUILTIN(F_ArrayConcat);
QX_BUILTIN(F_ArrayUnion);
QX_BUILTIN(F_ArrayIntersection);
#undef QX_BUILTIN
