/*
 * Registers the ds built-ins once before any test runs, and turns calls to them into plain C++
 * values. CallReal, CallText and RunDs all go through CallDs and free the result themselves, while
 * a direct caller of CallDs has to free it. Show gives one text per kind, so tests can compare
 * kind and value together.
 */
#include "DsTestSupport.h"

#include <cstdio>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_ReleaseMode.h"
#include "Quoxel.h"
#include "tests/support/BuiltinCalls.h"

namespace {
class DsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        MarkMainThread();
        InitDataStructureFunctions();
        ReleaseMode_RegisterBuiltins();
    }
};
// Registered during static initialisation, so the environment is in place before the test runner
// starts.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new DsEnvironment);
}  // namespace

RValue CallDs(const char* name, std::initializer_list<RValue> args) {
    // The built-in gets a writable array of its own, which is freed after the call, so the
    // caller's arguments stay as they were.
    std::vector<RValue> copies(args.size());
    size_t i = 0;
    for (const RValue& a : args) RValue_CopyInto(&copies[i++], &a);
    RValue result = CallBuiltinNamed(name, static_cast<int>(copies.size()), copies.data());
    for (RValue& c : copies) RValue_Free(&c);
    return result;
}

void RunDs(const char* name, std::initializer_list<RValue> args) {
    RValue r = CallDs(name, args);
    RValue_Free(&r);
}

double CallReal(const char* name, std::initializer_list<RValue> args) {
    RValue r = CallDs(name, args);
    // Any other kind, int32 and int64 included, gives -999999, so a result of the wrong kind fails
    // the comparison.
    const double d = RValue_Kind(&r) == KIND_NUMBER || RValue_Kind(&r) == KIND_BOOL ? r.real : -999999;
    RValue_Free(&r);
    return d;
}

std::string CallText(const char* name, std::initializer_list<RValue> args) {
    RValue r = CallDs(name, args);
    std::string text = RValue_Kind(&r) == KIND_STRING ? SharedString_Text(r.str) : "<" + Show(r) + ">";
    RValue_Free(&r);
    return text;
}

std::string Show(const RValue& v) {
    char buffer[64];
    switch (RValue_Kind(&v)) {
    case KIND_NUMBER: std::snprintf(buffer, sizeof buffer, "%.10g", v.real); return buffer;
    case KIND_BOOL: return v.real != 0 ? "true" : "false";
    case KIND_INT32: std::snprintf(buffer, sizeof buffer, "i%d", v.v32); return buffer;
    case KIND_INT64: std::snprintf(buffer, sizeof buffer, "l%lld", static_cast<long long>(v.v64)); return buffer;
    case KIND_STRING: return std::string("\"") + SharedString_Text(v.str) + "\"";
    case KIND_UNDEFINED: return "undefined";
    case KIND_REF: std::snprintf(buffer, sizeof buffer, "ref %x:%d", RValue_RefKindOf(&v), RValue_RefIndexOf(&v)); return buffer;
    case KIND_ARRAY: {
        std::string text = "[";
        // A null array shows as "[]", like an empty one.
        for (int32_t i = 0; v.arr && i < v.arr->length; ++i) text += (i ? "," : "") + Show(v.arr->items[i]);
        return text + "]";
    }
    default: std::snprintf(buffer, sizeof buffer, "kind%u", RValue_Kind(&v)); return buffer;
    }
}
