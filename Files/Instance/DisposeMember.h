#pragma once
// The "dispose" member that releasing a plain struct looks for.
struct RValue;
class ZZObjectBase;

// Reads "dispose" as the property readers do (the first set answer along the
// prototype chain; unset when there is none), without hashing the name when
// no object on the chain can answer.
void DisposeMember_Find(ZZObjectBase* object, RValue* out);
