#pragma once
// Whether a value can be called, until the call machinery lands.
struct RValue;

bool RValue_IsCallable(const RValue* value);
