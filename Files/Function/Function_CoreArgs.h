#pragma once
// Argument helpers shared by the core library's built-ins.
#include <cstring>

#include "Files/Code/RValue.h"

// The arguments of a call that may be shorter than the routine reads: a call
// with fewer than n arguments is copied (raw, nothing taken or released) into
// storage, the missing ones undefined, so that the typed getters report a
// missing argument by its position instead of reading past the call.
template <int N>
RValue* Args_PadTo(int argc, RValue* args, RValue (&storage)[N]) {
    if (argc >= N) return args;
    if (argc > 0) std::memcpy(storage, args, sizeof(RValue) * static_cast<size_t>(argc));
    for (int i = argc < 0 ? 0 : argc; i < N; ++i) RValue_InitUndefined(&storage[i]);
    return storage;
}
