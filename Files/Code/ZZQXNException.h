#pragma once
// The native exception that carries a thrown script value out of native
// frames (built-ins that called back into scripts, events, method calls).
// It owns its copy of the value.
#include "Files/Code/RValue.h"

class ZZQXNException {
public:
    explicit ZZQXNException(const RValue* thrown) { RValue_CopyInto(&value, thrown); }
    ZZQXNException(const ZZQXNException& other) { RValue_CopyInto(&value, &other.value); }
    ZZQXNException& operator=(const ZZQXNException&) = delete;
    ~ZZQXNException() { RValue_Free(&value); }

    RValue value;
};

// The unhandled path: the game's handler decides the exit code, else the
// value is shown with its stack trace and the process ends with 1.
[[noreturn]] void VM_ReportUnhandledException(const RValue* value);
[[noreturn]] inline void VM_ReportUnhandledException(const ZZQXNException& exception) {
    VM_ReportUnhandledException(&exception.value);
}
