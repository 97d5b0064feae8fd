#pragma once
// Whether a number a script hands the engine can be stored as the float the
// engine keeps: finite, and within float range (a larger double would
// narrow to infinity). A position, velocity, gain or pitch that is not
// makes the mixer's sums NaN, which silences a voice and stops it from
// moving on, so the entry points refuse such a number before storing it.
#include <cfloat>
#include <cmath>
#include <initializer_list>

inline bool Audio_IsFiniteFloat(double value) { return std::isfinite(value) && std::fabs(value) <= FLT_MAX; }

inline bool Audio_AreFiniteFloats(std::initializer_list<double> values) {
    for (double value : values)
        if (!Audio_IsFiniteFloat(value)) return false;
    return true;
}
