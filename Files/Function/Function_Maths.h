/*
 * Declares the numeric and conversion built-ins with one common signature, so that they can all be
 * held as the same kind of function pointer; each delivers its answer through result. RValue and
 * CInstance are only forward-declared, so code that builds arguments or reads results must include
 * their definitions itself.
 */
#pragma once
// Rounding, powers, logarithms, trigonometry, the variadic numeric built-ins
// and the explicit conversions.
struct RValue;
class CInstance;

// The macro is undefined again at the end, so its name doesn't reach the including files.
#define QX_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
QX_BUILTIN(F_Abs);
QX_BUILTIN(F_Round);
QX_BUILTIN(F_Floor);
QX_BUILTIN(F_Ceil);
QX_BUILTIN(F_Sign);
QX_BUILTIN(F_Frac);
QX_BUILTIN(F_Sqrt);
QX_BUILTIN(F_Sqr);
QX_BUILTIN(F_Exp);
QX_BUILTIN(F_Ln);
QX_BUILTIN(F_Log2);
QX_BUILTIN(F_Log10);
QX_BUILTIN(F_Sin);
QX_BUILTIN(F_Cos);
QX_BUILTIN(F_Tan);
QX_BUILTIN(F_ArcSin);
QX_BUILTIN(F_ArcCos);
QX_BUILTIN(F_ArcTan);
QX_BUILTIN(F_ArcTan2);
QX_BUILTIN(F_DSin);
QX_BUILTIN(F_DCos);
QX_BUILTIN(F_DTan);
QX_BUILTIN(F_DArcSin);
QX_BUILTIN(F_DArcCos);
QX_BUILTIN(F_DArcTan);
QX_BUILTIN(F_DArcTan2);
QX_BUILTIN(F_DegToRad);
QX_BUILTIN(F_RadToDeg);
QX_BUILTIN(F_Power);
QX_BUILTIN(F_LogN);
QX_BUILTIN(F_Min);
QX_BUILTIN(F_Max);
QX_BUILTIN(F_Mean);
QX_BUILTIN(F_Median);
QX_BUILTIN(F_Clamp);
QX_BUILTIN(F_Lerp);
QX_BUILTIN(F_Real);
QX_BUILTIN(F_Bool);
QX_BUILTIN(F_Int64);
QX_BUILTIN(F_Ptr);
#undef QX_BUILTIN
