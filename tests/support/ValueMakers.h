#pragma once
// Script values made the way the VM makes them, for tests that pass
// arguments to built-ins or write members. Values of a counted kind (strings,
// objects given with Object) follow the usual rules: free what you own.
#include <cstdint>

#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"

inline RValue Real(double d) { RValue v; RValue_InitReal(&v, d); return v; }
inline RValue Boolean(bool b) { RValue v; RValue_InitBool(&v, b); return v; }
inline RValue Int32(int32_t i) { RValue v; RValue_InitInt32(&v, i); return v; }
inline RValue Int64(int64_t i) { RValue v; RValue_InitInt64(&v, i); return v; }
inline RValue Ptr(void* p) { RValue v; RValue_InitPtr(&v, p); return v; }
inline RValue Undefined() { RValue v; RValue_InitUndefined(&v); return v; }
inline RValue Unset() { RValue v; RValue_InitUnset(&v); return v; }
inline RValue Null() { RValue v; RValue_InitNull(&v); return v; }
inline RValue Ref(uint32_t code, int32_t index) { RValue v; RValue_InitRef(&v, code, index); return v; }
// A value whose kind word is given as is, for the kinds no initialiser makes.
inline RValue OfKind(uint32_t kindWord) { RValue v; v.v64 = 0; v.flags = 0; v.kind = kindWord; return v; }
// A string value owning a new record; free it with RValue_Free.
inline RValue Str(const char* text) { RValue v; v.flags = 0; RValue_InitString(&v, text); return v; }
// An object value that takes no reference of its own.
inline RValue Object(ZZObjectBase* o) { RValue v; v.obj = o; v.flags = 0; v.kind = KIND_OBJECT; return v; }
