#pragma once
// Calling the core built-ins the way the VM does (by name through the
// registry, CurrentBuiltin set), building argument values, reading results
// back as text, and catching what they report.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueText.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Run/Run.h"
#include "Platform/MemoryManager.h"
#include "tests/support/BuiltinCalls.h"

// The last reported error's message (its last line), then cleared.
class ReportCapture {
public:
    ReportCapture() { Reset(); }
    ~ReportCapture() { Reset(); }
    void Reset() {
        FatalAbort = false;
        SuppressErrors = false;
        ErrorRaised = false;
        PendingRoom = -1;
        Error_SetCodeLoaded(false);
        Error_SetLastText(nullptr);
        Error_SetOccurred(false);
    }
    bool Reported() const { return Error_Occurred(); }
    std::string Take() {
        std::string text = Reported() ? SharedString_Text(Error_LastText()) : "";
        Reset();
        while (!text.empty() && text.back() == '\n') text.pop_back();
        size_t cut = text.rfind('\n');
        return cut == std::string::npos ? text : text.substr(cut + 1);
    }
};

// A value owned by a test: released when it goes.
class Val {
public:
    Val() { RValue_InitUndefined(&v); }
    static Val Real(double d) { Val x; RValue_InitReal(&x.v, d); return x; }
    static Val Bool(bool b) { Val x; RValue_InitBool(&x.v, b); return x; }
    static Val Int32(int32_t i) { Val x; RValue_InitInt32(&x.v, i); return x; }
    static Val Int64(int64_t i) { Val x; RValue_InitInt64(&x.v, i); return x; }
    static Val Str(const char* text) { Val x; RValue_AssignString(&x.v, text); return x; }
    static Val Undef() { return Val(); }
    // An array of copies of the items.
    static Val Array(std::initializer_list<const Val*> items) {
        Val x;
        RValue_NewArray(&x.v);
        RValueArray* record = x.v.arr;
        if (items.size() > 0) {
            record->items = static_cast<RValue*>(
                MemoryManager::Alloc(sizeof(RValue) * items.size(), __FILE__, __LINE__, true));
            record->length = static_cast<int32_t>(items.size());
            int32_t i = 0;
            for (const Val* item : items) RValue_CopyInto(&record->items[i++], &item->v);
        }
        return x;
    }
    // Adopts a value (treated as empty by the caller afterwards).
    static Val Adopt(const RValue& raw) { Val x; x.v = raw; return x; }

    Val(const Val& other) { RValue_CopyInto(&v, &other.v); }
    Val(Val&& other) noexcept : v(other.v) { RValue_InitUndefined(&other.v); }
    Val& operator=(const Val& other) {
        if (this != &other) RValue_Assign(&v, &other.v);
        return *this;
    }
    ~Val() { RValue_Free(&v); }

    // The text form ("[ 1,\"x\" ]" for arrays, two decimals for fractions).
    std::string Text() const {
        char* text = RValue_ToText(&v);
        std::string out = text ? text : "";
        MemoryManager::Free(text);
        return out;
    }
    double Number() const { return v.real; }
    uint32_t Kind() const { return RValue_Kind(&v); }
    std::string StringText() const { return RValue_IsString(&v) ? SharedString_Text(v.str) : "<not a string>"; }
    int32_t Length() const { return RValue_IsArray(&v) && v.arr ? v.arr->length : -1; }

    RValue v;
};

inline Val R(double d) { return Val::Real(d); }
inline Val S(const char* text) { return Val::Str(text); }
inline Val B(bool b) { return Val::Bool(b); }

// Calls the built-in with copies of the arguments (raw, as the VM passes
// its stack) with self and other as given.
inline Val CallBuiltin(const char* name, std::vector<Val> args, CInstance* self = nullptr) {
    std::vector<RValue> raw;
    for (Val& a : args) raw.push_back(a.v);
    Val result;
    CallBuiltinNamedInto(result.v, name, static_cast<int>(raw.size()), raw.empty() ? nullptr : raw.data(), self, self);
    // Writes through the raw copies (an array grown in place) must be seen by
    // the caller's values: copy the payloads back without touching counts.
    for (size_t i = 0; i < raw.size(); ++i) args[i].v = raw[i];
    return result;
}

// Registers the core built-ins once per test and clears the table after.
class CoreLibTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    ReportCapture reports;
};
