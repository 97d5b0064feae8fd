#pragma once
// Conversions shared by the getters and setters of the built-in variables.
#include <cmath>
#include <cstdint>

#include "Files/Code/RValue.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Instance/CInstance.h"

namespace builtin_var {

// The instance a getter or setter acts on, or null when self is none.
inline CInstance* InstanceOf(CInstance* self) {
    ZZObjectBase* object = ObjectOf(self);
    return IsInstanceObject(object) ? AsCInstance(object) : nullptr;
}

// A setter's value as a number: numbers as they are, others converted (and
// reported when they cannot be).
inline double Number(const RValue* value) {
    return RValue_IsNumber(value) ? value->real : RValue_ToReal(value);
}
inline float Float(const RValue* value) { return static_cast<float>(Number(value)); }
// Rounded to the nearest integer, halves to even.
inline double Rounded(double d) { return std::nearbyint(d); }
inline int32_t RoundedInt(const RValue* value) { return static_cast<int32_t>(Rounded(Number(value))); }
inline bool FlagByFloat(const RValue* value) { return Rounded(static_cast<float>(Number(value))) != 0; }
inline bool FlagBySign(const RValue* value) { return Rounded(Number(value)) > 0; }

inline void SetFlag(uint32_t& flags, uint32_t bit, bool on) {
    if (on)
        flags |= bit;
    else
        flags &= ~bit;
}

inline bool Real(RValue* out, double d) {
    RValue_InitReal(out, d);
    return true;
}
inline bool Ref(RValue* out, uint32_t refKind, int32_t index) {
    RValue_InitRef(out, refKind, index);
    return true;
}
inline bool Flag(RValue* out, uint32_t flags, uint32_t bit) { return Real(out, (flags & bit) ? 1.0 : 0.0); }
// Without an instance a getter yields undefined.
inline bool Undefined(RValue* out) {
    RValue_InitUndefined(out);
    return true;
}

}  // namespace builtin_var

// An instance variable that is a number held in `field`: GV_Name reads it,
// NV_Name does `apply` with the instance `i` and the float `v`, and SV_Name
// converts its value and runs NV_Name, so that the VM's number write (which
// calls NV_Name) and the setter do the same work. Registered with
// Variable_BuiltIn_RegisterNumber.
#define BUILTIN_NUMBER_VARIABLE(Name, field, apply)                                 \
    bool GV_##Name(CInstance* self, int32_t, RValue* out) {                         \
        CInstance* i = builtin_var::InstanceOf(self);                               \
        return i ? builtin_var::Real(out, i->field) : builtin_var::Undefined(out);  \
    }                                                                               \
    void NV_##Name(CInstance* i, float v) { apply; }                                \
    bool SV_##Name(CInstance* self, int32_t, RValue* value) {                       \
        if (CInstance* i = builtin_var::InstanceOf(self)) NV_##Name(i, builtin_var::Float(value)); \
        return true;                                                                \
    }
