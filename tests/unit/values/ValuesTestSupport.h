#pragma once
// Helpers shared by the values tests: capturing the last reported error and
// building values.
#include <string>

#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Run/Run.h"

// Resets the error state so that the next report is shown and recorded, and
// reads back the message of the last one.
class ErrorCapture {
public:
    ErrorCapture() { Reset(); }
    ~ErrorCapture() { Reset(); }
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
    // The whole text shown for the last error.
    std::string Text() const { return SharedString_Text(Error_LastText()); }
    // The message itself: the last line of the shown text (no VM frames run in these tests).
    std::string Message() const {
        std::string text = Text();
        while (!text.empty() && text.back() == '\n') text.pop_back();
        size_t cut = text.rfind('\n');
        return cut == std::string::npos ? text : text.substr(cut + 1);
    }
    // The message of the last report, then ready for the next one.
    std::string Take() {
        std::string message = Reported() ? Message() : std::string();
        Reset();
        return message;
    }
};

inline RValue Real(double d) { RValue v; RValue_InitReal(&v, d); return v; }
inline RValue Bool(bool b) { RValue v; RValue_InitBool(&v, b); return v; }
inline RValue Int32(int32_t i) { RValue v; RValue_InitInt32(&v, i); return v; }
inline RValue Int64(int64_t i) { RValue v; RValue_InitInt64(&v, i); return v; }
inline RValue Ptr(void* p) { RValue v; RValue_InitPtr(&v, p); return v; }
inline RValue Undefined() { RValue v; RValue_InitUndefined(&v); return v; }
inline RValue Unset() { RValue v; RValue_InitUnset(&v); return v; }
inline RValue Null() { RValue v; RValue_InitNull(&v); return v; }
inline RValue Ref(uint32_t code, int32_t index) { RValue v; RValue_InitRef(&v, code, index); return v; }
inline RValue OfKind(uint32_t kindWord) { RValue v; v.v64 = 0; v.flags = 0; v.kind = kindWord; return v; }
// A string value owning a new record; free it with RValue_Free.
inline RValue Str(const char* text) { RValue v; v.flags = 0; RValue_InitString(&v, text); return v; }

// Frees a value when the test scope ends.
struct ScopedValue {
    RValue v;
    explicit ScopedValue(RValue value) : v(value) {}
    ~ScopedValue() { RValue_Free(&v); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
    RValue* p() { return &v; }
};
