#pragma once
// Error objects ("ReferenceError" and its sisters) and the two ways the
// runtime raises a script-level error.
#include "Files/Code/RValue.h"

class ZZObjectBase;

// Builds an error object into out (treated as empty); the message is the
// text of argument 0 when there is one, else empty.
void JS_Error_Create(const char* typeName, ZZObjectBase* typePrototype, RValue* out, int argc, RValue* args);
// Throws a "ReferenceError" with the message.
void JS_ThrowReferenceError(const char* message);
// Reports the message (verbatim) as a runtime error without throwing.
void JS_ReportError(const char* message);

// The prototypes of the five error types, which no component sets (null).
extern ZZObjectBase* g_JSRangeErrorPrototype;
extern ZZObjectBase* g_JSReferenceErrorPrototype;
extern ZZObjectBase* g_JSSyntaxErrorPrototype;
extern ZZObjectBase* g_JSTypeErrorPrototype;
extern ZZObjectBase* g_JSURIErrorPrototype;
