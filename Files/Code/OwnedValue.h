#pragma once
// A value that native code holds for one scope: it starts undefined and is
// released when the scope ends, also when a native exception leaves it.
#include "Files/Code/RValue.h"

struct OwnedValue {
    RValue v;
    OwnedValue() { RValue_InitUndefined(&v); }
    ~OwnedValue() { RValue_Free(&v); }
    OwnedValue(const OwnedValue&) = delete;
    OwnedValue& operator=(const OwnedValue&) = delete;
};
