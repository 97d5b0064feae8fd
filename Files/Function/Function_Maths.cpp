// Numeric built-ins of the scripts, in doubles unless a routine says
// otherwise. Domain errors of the logarithms, powers and tangents give the
// platform's NaN or infinity; only sqrt and the inverse sine and cosine
// refuse arguments, with the math epsilon as their tolerance.
#include "Files/Function/Function_Maths.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM_Compare.h"
#include "Files/Function/CoreLibrary.h"

namespace {
// The degree routines multiply by this before they divide by 180, so a change in that order can
// alter the last bits of their results.
constexpr double PI = 3.141592653589793;

double Arg0(RValue* args) {
    return Arg_GetReal(args, 0);
}

// Gives the result its kind as well as its number, so a routine that has called this once may
// afterwards write result.real alone, as F_Sqrt and F_Real do.
void SetReal(RValue& result, double v) { RValue_InitReal(&result, v); }

// The argument of an inverse sine or cosine, clamped to [-1, 1] when it lies
// within the math epsilon of that range; false (reported) otherwise.
bool InverseArgument(double x, const char* message, double* clamped) {
    // Written as a negated range test because NaN fails both comparisons: it lands here and is
    // reported, where a plain "x < low || x > high" would let it through.
    if (!(x >= -1.0 - g_MathEpsilon && x <= 1.0 + g_MathEpsilon)) {
        // The message travels as an argument of "%s", so a percent sign in it would never be read
        // as a format.
        RuntimeError_Report("%s", message);
        return false;
    }
    *clamped = x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x);
    return true;
}

// Shared by the radian and the degree versions, so darcsin and darccos report under the names
// arcsin and arccos.
constexpr const char* ARCSIN_MESSAGE = "Error in function arcsin().";
constexpr const char* ARCCOS_MESSAGE = "Error in function arccos().";

// Comparator for qsort in F_Median. It returns the sign of the difference, not the difference cut
// to an int: 0.25 against 0.5 gives -1, where a cast of -0.25 would give 0 and call them equal.
int CompareDoubles(const void* a, const void* b) {
    double d = *static_cast<const double*>(a) - *static_cast<const double*>(b);
    return d == 0.0 ? 0 : (d < 0.0 ? -1 : 1);
}

// The argument whose number is smallest (or largest) by a strict scan, so the
// first of equal values wins; the argument itself is copied, kind and all.
void Extreme(RValue& result, int argc, RValue* args, bool largest) {
    if (argc <= 0) {
        SetReal(result, 0.0);
        return;
    }
    // Only the index is tracked for the result; the doubles serve the comparison alone. Two
    // integers that convert to the same double therefore count as equal, and the earlier argument
    // is returned.
    int chosen = 0;
    double best = Arg_GetReal(args, 0);
    for (int i = 1; i < argc; ++i) {
        double v = Arg_GetReal(args, i);
        // Strict in both directions: min(3, 1, 1) settles on index 1 and stays there. A NaN
        // compares false, so it is kept when it comes first and passed over when it comes later.
        if (largest ? v > best : v < best) {
            best = v;
            chosen = i;
        }
    }
    RValue_CopyInto(&result, &args[chosen]);
}
}  // namespace

// No epsilon is applied, so even 1e-12 has the sign 1. Negative zero equals zero and gives 0.0.
double Math_Sign(double x) { return x > 0.0 ? 1.0 : (x == 0.0 ? 0.0 : -1.0); }

double Math_DegToRad(double degrees) { return degrees * PI / 180.0; }

void F_Abs(RValue& result, CInstance*, CInstance*, int, RValue* args) { SetReal(result, std::fabs(Arg0(args))); }

// Ties to even through a 64-bit integer (so round(-0.5) is +0). Magnitudes
// beyond the integer's range are whole numbers already and pass unchanged.
void F_Round(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double x = Arg0(args);
    // The bound is 2 to the 63rd, the first magnitude a signed 64-bit integer can't hold as a
    // positive value; llrint has no defined result beyond its range. NaN needs the isfinite test,
    // since it would fail the magnitude comparison.
    if (!std::isfinite(x) || std::fabs(x) >= 9223372036854775808.0) {
        SetReal(result, x);
        return;
    }
    // llrint follows the current rounding mode, which is to nearest even by default: 2.5 gives 2,
    // 3.5 gives 4 and -1.5 gives -2.
    SetReal(result, static_cast<double>(std::llrint(x)));
}

void F_Floor(RValue& result, CInstance*, CInstance*, int, RValue* args) { SetReal(result, std::floor(Arg0(args))); }
void F_Ceil(RValue& result, CInstance*, CInstance*, int, RValue* args) { SetReal(result, std::ceil(Arg0(args))); }
void F_Sign(RValue& result, CInstance*, CInstance*, int, RValue* args) { SetReal(result, Math_Sign(Arg0(args))); }

void F_Frac(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double x = Arg0(args);
    // The fraction keeps the sign of x: -1.25 - (-1) gives -0.25, not 0.75.
    SetReal(result, x - std::trunc(x));
}

void F_Sqrt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double x = Arg0(args);
    // Set up front so that both refusals below leave a real 0 behind; the success path then
    // replaces only the number.
    SetReal(result, 0.0);
    // NaN needs its own test, because it would pass the negative check and then turn into 0 in the
    // last line.
    if (std::isnan(x)) {
        RuntimeError_Report("Cannot apply sqrt to NaN");
        return;
    }
    if (x < -g_MathEpsilon) {
        RuntimeError_Report("Cannot apply sqrt to negative number.");
        return;
    }
    // A value between minus epsilon and zero is treated as rounding noise and gives 0 instead of
    // NaN.
    result.real = std::sqrt(x > 0.0 ? x : 0.0);
}

void F_Sqr(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double x = Arg0(args);
    SetReal(result, x * x);
}

void F_Exp(RValue& result, CInstance*, CInstance*, int, RValue* args) { SetReal(result, std::exp(Arg0(args))); }
void F_Ln(RValue& result, CInstance*, CInstance*, int, RValue* args) { SetReal(result, std::log(Arg0(args))); }
void F_Log2(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Divides by the natural logarithm of 2, so the last bits may differ from those of std::log2.
    SetReal(result, std::log(Arg0(args)) / 0.6931471805599453);
}
void F_Log10(RValue& result, CInstance*, CInstance*, int, RValue* args) { SetReal(result, std::log10(Arg0(args))); }
void F_Sin(RValue& result, CInstance*, CInstance*, int, RValue* args) { SetReal(result, std::sin(Arg0(args))); }
void F_Cos(RValue& result, CInstance*, CInstance*, int, RValue* args) { SetReal(result, std::cos(Arg0(args))); }
void F_Tan(RValue& result, CInstance*, CInstance*, int, RValue* args) { SetReal(result, std::tan(Arg0(args))); }

// Read in single precision, unlike its sisters.
void F_ArcSin(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // The narrowing happens before the range test, so 1.000000001 has already become exactly 1
    // when it is checked.
    double x = static_cast<double>(Arg_GetFloat(args, 0));
    double clamped;
    if (!InverseArgument(x, ARCSIN_MESSAGE, &clamped)) {
        SetReal(result, 0.0);
        return;
    }
    SetReal(result, std::asin(clamped));
}

void F_ArcCos(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double clamped;
    if (!InverseArgument(Arg0(args), ARCCOS_MESSAGE, &clamped)) {
        SetReal(result, 0.0);
        return;
    }
    SetReal(result, std::acos(clamped));
}

void F_ArcTan(RValue& result, CInstance*, CInstance*, int, RValue* args) { SetReal(result, std::atan(Arg0(args))); }

void F_ArcTan2(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // The order is y, then x: arctan2(1, 0) is a quarter turn, while arctan2(0, 1) is 0.
    double y = Arg_GetReal(args, 0), x = Arg_GetReal(args, 1);
    SetReal(result, std::atan2(y, x));
}

// The angle is rounded to a double in radians first, so dsin(180) is about 1.2e-16, not exactly 0,
// and dtan(90) is huge but finite.
void F_DSin(RValue& result, CInstance*, CInstance*, int, RValue* args) { SetReal(result, std::sin(Arg0(args) * PI / 180.0)); }
void F_DCos(RValue& result, CInstance*, CInstance*, int, RValue* args) { SetReal(result, std::cos(Arg0(args) * PI / 180.0)); }
void F_DTan(RValue& result, CInstance*, CInstance*, int, RValue* args) { SetReal(result, std::tan(Arg0(args) * PI / 180.0)); }

void F_DArcSin(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double clamped;
    if (!InverseArgument(Arg0(args), ARCSIN_MESSAGE, &clamped)) {
        SetReal(result, 0.0);
        return;
    }
    SetReal(result, std::asin(clamped) * 180.0 / PI);
}

void F_DArcCos(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double clamped;
    if (!InverseArgument(Arg0(args), ARCCOS_MESSAGE, &clamped)) {
        SetReal(result, 0.0);
        return;
    }
    // Results run from 0 to 180 degrees, while darcsin covers -90 to 90.
    SetReal(result, std::acos(clamped) * 180.0 / PI);
}

void F_DArcTan(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetReal(result, std::atan(Arg0(args)) * 180.0 / PI);
}

void F_DArcTan2(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double y = Arg_GetReal(args, 0), x = Arg_GetReal(args, 1);
    // The signs of both arguments pick the quadrant: y = 1, x = -1 gives 135 degrees, where the
    // arctangent of y / x alone would give -45.
    SetReal(result, std::atan2(y, x) * 180.0 / PI);
}

void F_DegToRad(RValue& result, CInstance*, CInstance*, int, RValue* args) { SetReal(result, Math_DegToRad(Arg0(args))); }
void F_RadToDeg(RValue& result, CInstance*, CInstance*, int, RValue* args) { SetReal(result, Arg0(args) * 180.0 / PI); }

void F_Power(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double base = Arg_GetReal(args, 0), exponent = Arg_GetReal(args, 1);
    SetReal(result, std::pow(base, exponent));
}

// logn(base, x).
void F_LogN(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double base = Arg_GetReal(args, 0), x = Arg_GetReal(args, 1);
    // logn(2, 8) is ln 8 / ln 2, about 3. A base of 1 has the logarithm 0, so the division yields
    // an infinity or NaN.
    SetReal(result, std::log(x) / std::log(base));
}

void F_Min(RValue& result, CInstance*, CInstance*, int argc, RValue* args) { Extreme(result, argc, args, false); }
void F_Max(RValue& result, CInstance*, CInstance*, int argc, RValue* args) { Extreme(result, argc, args, true); }

void F_Mean(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double sum = 0.0;
    for (int i = 0; i < argc; ++i) sum += Arg_GetReal(args, i);
    // The test keeps an empty call from dividing 0 by 0.
    SetReal(result, argc > 0 ? sum / argc : 0.0);
}

// The upper of the two middle values for an even count.
void F_Median(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc <= 0) {
        SetReal(result, 0.0);
        return;
    }
    // The numbers are sorted in a copy, so the caller's arguments keep their order.
    std::vector<double> values(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) values[static_cast<size_t>(i)] = Arg_GetReal(args, i);
    std::qsort(values.data(), values.size(), sizeof(double), CompareDoubles);
    // After sorting, 1, 2, 3, 4 takes index 2 and gives 3; three values take index 1, the true
    // middle.
    SetReal(result, values[static_cast<size_t>(argc / 2)]);
}

// min(max(x, low), high): the upper bound wins when the bounds cross.
void F_Clamp(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double x = Arg_GetReal(args, 0), low = Arg_GetReal(args, 1), high = Arg_GetReal(args, 2);
    // clamp(5, 10, 0) first raises x to 10, then lowers it to 0. A NaN x fails this test and
    // becomes low.
    double raised = x > low ? x : low;
    SetReal(result, raised < high ? raised : high);
}

void F_Lerp(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double from = Arg_GetReal(args, 0), to = Arg_GetReal(args, 1), amount = Arg_GetReal(args, 2);
    // The amount isn't limited to 0..1: lerp(10, 20, 1.5) gives 25.
    SetReal(result, amount * (to - from) + from);
}

void F_Real(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetReal(result, 0.0);
    result.real = RValue_IsNumber(args) ? args->real : RValue_ToReal(args);
}

void F_Bool(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitBool(&result, false);
    // The truth value is stored as 1.0 or 0.0 in the real member, under the boolean kind set just
    // before.
    result.real = RValue_ToBool(args) ? 1.0 : 0.0;
}

void F_Int64(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitInt64(&result, 0);
    // Written to the integer member, so the result isn't squeezed into the 53 exact bits of a
    // double.
    result.v64 = RValue_ToInt64(args);
}

void F_Ptr(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitPtr(&result, nullptr);
    result.ptr = reinterpret_cast<void*>(RValue_ToPtr(args));
}
