#pragma once
// The built-in `method`: method(target, function) makes a method value of a
// function (an id or a method value), bound to the target when it is a struct
// or an instance.
struct RValue;
class CInstance;

void F_Method(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
