// The native library the extension benchmark's games call: plain functions
// of three shapes and one of the built-in signature, each doing as little
// as its shape allows.
#include "Files/Code/RValue.h"

extern "C" {
double lib_add(double a, double b) { return a + b; }
const char* lib_echo(const char* text) { return text; }
double lib_sum16(double a, double b, double c, double d, double e, double f, double g, double h, double i, double j,
                 double k, double l, double m, double n, double o, double p) {
    return a + b + c + d + e + f + g + h + i + j + k + l + m + n + o + p;
}
}

// Found under its mangled name, as a function of the built-in signature.
void lib_builtin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, argc > 0 ? args[0].real : 0.0);
}
