#pragma once
// The one comparison of two script values that every container search, sort
// and extreme uses (the array built-ins too, with their own tolerance), and
// the containers' comparison tolerance.
#include <cstdint>

struct RValue;

// Tolerance the containers pass for numbers; never negative.
extern double g_DsPrecision;

// 0 equal; -1 or 1 ordered (1 also for "different, no order"); -2 undefined
// against a number or an object. Only the low 24 bits of the kind words are
// read, so the nested-container marks never matter. With report set, failed
// string conversions and arrays met by non-arrays are reported.
int RValue_Compare(const RValue* a, const RValue* b, bool report, double epsilon);

// Stores |x| as the container tolerance and returns it.
double DS_SetPrecision(double x);
