#pragma once
// Running a method's script code from native code needs the execution loop;
// until it lands a script method runs nothing.
class CScriptRef;
class CInstance;
struct RValue;

// Runs the method's script with its locals object, the arguments extended
// to the method's "length" when asked, and an "Arguments" object when the
// code wants one.
void Method_RunScript(CScriptRef* method, CInstance* self, CInstance* other, RValue* result, int argc, RValue* args,
                      bool extendToLength);
