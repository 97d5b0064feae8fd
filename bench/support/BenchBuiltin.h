#pragma once
// Calling built-ins from a benchmark the way compiled code calls them: found
// once by name, called through the one built-in call path (so short calls
// and messages behave as in a game), with values made the plain way.
#include <initializer_list>
#include <string>

#include "Files/Code/Builtin.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/SharedString.h"

class BenchBuiltin {
public:
    explicit BenchBuiltin(const char* name) : m_entry(Builtin_Entry(Builtin_FindId(name))) {}
    RValue operator()(std::initializer_list<RValue> args) const {
        return Call(static_cast<int>(args.size()), const_cast<RValue*>(args.begin()));
    }
    RValue Call(int argc, RValue* args) const {
        RValue result;
        RValue_InitUndefined(&result);
        Builtin_Call(m_entry, result, nullptr, nullptr, argc, args);
        return result;
    }

private:
    BuiltinFunctionEntry* m_entry;
};

inline RValue BenchReal(double d) {
    RValue v;
    RValue_InitReal(&v, d);
    return v;
}

inline RValue BenchText(const std::string& s) {
    RValue v;
    v.flags = 0;
    RValue_InitString(&v, s.c_str());
    return v;
}
