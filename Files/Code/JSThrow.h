#pragma once
// Script exceptions: the process-wide throw state, throwing, the exception
// struct built for runtime errors, and the unhandled-exception handler.
#include <cstdint>

#include "Files/Code/RValue.h"

class ZZQXNException;

struct JSThrowState {
    RValue thrown;          // the value in flight
    bool inFlight;          // thrown and not yet taken by a catch block
    bool resume;            // a try block was found: its frame resumes at its catch or finally
};
extern JSThrowState g_JSThrow;

// Whether a throw is waiting to resume in a try block (callers that get a
// script exception back from a call stop and pass it on).
inline bool JS_ThrowPending() { return g_JSThrow.resume; }

// Stores a copy of the value as the thrown value and sets the in-flight flag.
void JS_SetThrownValue(const RValue* value);
// Throws the stored value: arms the nearest try block, or, with none, raises
// the value as ZZQXNException (exception structs) or reports it.
void JS_Throw();
// Stores the value of a caught native exception and throws it.
void JS_RethrowValue(const ZZQXNException& exception);
// Throws a value (the "@@throw@@" built-in's work).
void JS_ThrowValue(const RValue* value);

// Builds the exception struct of a runtime error into out (treated as empty);
// the call-stack lines are copied, innermost first.
void ZZQXNException_ToStruct(RValue* out, const char* message, const char* longMessage, const char* scriptName,
                             int32_t line, const char* const* stackLines, int32_t lineCount);
// Whether the value is a struct of class "ZZQXNException".
bool JS_IsExceptionStruct(const RValue* value);

// The unhandled-exception handler (undefined when none).
const RValue* JS_UnhandledHandler();
// Clears the throw state and the handler (the restart loop).
void JS_ResetThrowState();
void JS_ResetUnhandledHandler();

// Built-ins of exceptions.
void F_ExceptionUnhandledHandler(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Throw(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TryHook(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TryUnhook(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_FinishCatch(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_FinishFinally(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
