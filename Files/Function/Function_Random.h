#pragma once
// The random built-ins: draws from the foundation's one generator, seeding,
// and choose.
struct RValue;
class CInstance;

#define QX_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
QX_BUILTIN(F_Random);
QX_BUILTIN(F_RandomRange);
QX_BUILTIN(F_IRandom);
QX_BUILTIN(F_IRandomRange);
QX_BUILTIN(F_RandomSetSeed);
QX_BUILTIN(F_RandomGetSeed);
QX_BUILTIN(F_Randomize);
QX_BUILTIN(F_Choose);
#undef QX_BUILTIN
