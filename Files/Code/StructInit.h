#pragma once
// Plain structs as scripts see them, for objects that native code makes:
// class "Object", the plain-object hooks, and one shared prototype
// (class "___struct___") that gives them "toString".
class ZZObjectBase;
struct RValue;

// Makes the constructed object a plain struct (the prototype is made on the
// first call and kept in the collector's root container).
void Struct_InitObject(ZZObjectBase** object);
// A new plain struct, as a built-in returns one or fills one into its result:
// `out` (treated as empty) holds it, and the object is returned for its
// members. The caller keeps it a temporary root while it adds them.
ZZObjectBase* Struct_NewPlain(RValue* out);
// The shared prototype, made on first use.
ZZObjectBase* Struct_GetPrototype();
// Forgets the shared prototype with the other process-wide roots.
void Struct_ResetPrototype();
