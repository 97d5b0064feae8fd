#pragma once
// A struct's members as a JSON object.
struct json_object;
class ZZObjectBase;

// A new JSON object with the members of the object and then of each of its
// prototypes (an own member hides an inherited one of the same name);
// unset members, methods and the static-initialisation marker are left out.
// A null object gives an empty JSON object.
json_object* Struct_ToJson(ZZObjectBase* object);
