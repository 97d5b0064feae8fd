/*
 * Holds the settings shared by the JSON readers and writers, and makes the script call when a
 * replacer or reviver is set.
 */
#include "Files/Function/JSON_Settings.h"

#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/SharedString.h"
#include "Files/Variable/Variable_Global.h"

JsonSettings g_JsonSettings;

void JSON_CallConverter(const RValue* callable, const char* key, const RValue* value, RValue* out) {
    // Overwrites out without releasing it, so JSON_ToRValue moves its result away before passing
    // it here.
    RValue_InitUndefined(out);
    RValue method;
    if (RValue_IsObject(callable)) {
        // Borrowed from callable without a reference of its own, so method is not freed.
        method = *callable;
    } else {
        CScriptRef* resolved = Method_ResolveCallee(callable);
        if (resolved == nullptr) return;
        method.obj = resolved;
        method.flags = 0;
        method.kind = KIND_OBJECT;
    }
    // Released also when the callable throws through here.
    struct Arguments {
        RValue values[2];
        ~Arguments() {
            RValue_Free(&values[0]);
            RValue_Free(&values[1]);
        }
    } args;
    args.values[0].flags = 0;
    RValue_InitString(&args.values[0], key != nullptr ? key : "");
    // A copy, since args frees its values while the caller still owns value.
    RValue_CopyInto(&args.values[1], value);
    Method_Call(GlobalObject, out, &method, 2, args.values);
}
