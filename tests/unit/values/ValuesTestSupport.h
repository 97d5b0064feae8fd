#pragma once
// Helpers shared by the values tests: capturing the last reported error and
// building values.
#include <string>

#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Run/Run.h"
#include "tests/support/ValueMakers.h"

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


// Frees a value when the test scope ends.
struct ScopedValue {
    RValue v;
    explicit ScopedValue(RValue value) : v(value) {}
    ~ScopedValue() { RValue_Free(&v); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
    RValue* p() { return &v; }
};
