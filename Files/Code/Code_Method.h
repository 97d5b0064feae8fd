#pragma once
// Method values: the method of a function id, their text, whether a value can
// be called, calling one from native code, and running a script method.
#include <cstdint>

#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VMHotGlobals.h"
#include "Files/Instance/ObjectMemberMap.h"

struct RValue;
class CInstance;
class CScript;
class ZZObjectBase;

// The method object a callee value calls: a method object itself, or the
// method of the function id a value that names one gives (reported when the
// id names no function). Null when the value calls nothing.
CScriptRef* Method_ResolveCallee(const RValue* callee);
// Whether a function id names a built-in or an existing script.
bool Method_IsValidFunctionId(int32_t id);
// The method object of a valid function id bound to nothing: the same
// object for the same id. Null for an id that names nothing.
CScriptRef* Method_ForFunctionId(int32_t id);
// The method value of a function id (what `method` gives for an undefined
// target); false when the id names no function.
bool Method_FromFunctionId(RValue* out, int32_t id);
// The shared prototype of every method object ("[[Method]]", with its
// "toString"), made on first use.
ZZObjectBase* Method_GetPrototype();
// Forgets the prototype when the collector frees every object at a restart.
void Method_ResetPrototype();
// Forgets the method objects made for function ids and the prototype (the
// game's scripts and objects are gone).
void Method_ResetCaches();
// Makes the method run the script: class "method", the script's statics
// object (made and shared with the script and its code when missing) as the
// prototype of the objects it constructs, and constructible when the script
// is flagged for static variables.
void Method_BindScript(CScriptRef* method, CScript* script);
// The value becomes a new method object that calls the function id.
void RValue_NewMethodObject(RValue* value, int32_t functionId);
// The function id of what the method runs: 100000 + a script index, a
// built-in's table index, or -1 when it runs nothing of either table.
int32_t Method_GetIndex(CScriptRef* method);
// The text of a method value: "function", then " " and its name when it has one.
void Method_ToString(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
bool RValue_IsCallable(const RValue* value);
// Calls a callable value from native code; the result is returned.
RValue* Method_CallValue(CInstance* self, CInstance* other, RValue* result, int argc, const RValue* callee,
                         RValue** args);
// The method's "length" member read as a number (0 when it has none). The
// slot id of "length" (-1 while no code or object names it) is kept with
// the version of the slot-name map it was looked up in: a game loaded later
// numbers its names afresh, and a name first used at run time (by
// variable_struct_set, say) gets its id only then. A member where the id
// hashes to is read in place, every other way goes through the look-up
// (which adds the member on the first call).
extern int32_t g_MethodLengthId;
extern uint64_t g_MethodLengthVersion;
// Its hash is g_MethodLengthHash (Files/Code/VMHotGlobals.h).
double Method_LengthLookUp(CScriptRef* method);
// The method's "length" as Method_Length reads it, calling nothing: false
// when only the look-up can read it (a stale id, a slot array, a member not
// where its id hashes to, or one the first call still has to add).
[[gnu::always_inline]] inline bool Method_LengthInPlace(const CScriptRef* method, double* length) {
    if (g_MethodLengthVersion != Variable_SlotNamesVersion()) return false;
    if (g_MethodLengthId < 0) {
        // No code or object names "length": no method has one.
        *length = 0.0;
        return true;
    }
    const ObjectMemberMap* map = method->members;
    if (method->slots != nullptr || map == nullptr) return false;
    const RValue* cell = map->HomeCell(g_MethodLengthHash);
    if (cell == nullptr) return false;
    *length = cell->real;
    return true;
}
// The method's "length" read in place when it is the method's only member
// (or, while no code names "length", when the method has no member at all):
// one comparison with the shape of that member alone proves its place, and
// that there is no "[[BoundArgs]]". False for every other method.
[[gnu::always_inline]] inline bool Method_LengthAloneInPlace(const CScriptRef* method, double* length) {
    if (g_MethodLengthVersion != Variable_SlotNamesVersion()) return false;
    const ObjectMemberMap* map = method->members;
    if (method->slots != nullptr || map == nullptr) return false;
    // No code names "length" (id -1): the hash is 0, the shape of no member,
    // which has no cell.
    RValue* cell;
    if (!map->HoldsOnly(g_MethodLengthHash, &cell)) return false;
    *length = cell != nullptr ? cell->real : 0.0;
    return true;
}
inline double Method_Length(CScriptRef* method) {
    double length;
    if (Method_LengthInPlace(method, &length)) return length;
    return Method_LengthLookUp(method);
}
// The method's member "[[BoundArgs]]", or null when it has none (as
// `FindMember` finds it, without looking the name up on every call). The
// member's slot id (-1 while no code or object names it) is kept with the
// version of the slot-name map it was looked up in: every call of a method
// with a bound self asks, and mostly no game names the member at all.
extern int32_t g_MethodBoundArgsId;
extern uint64_t g_MethodBoundArgsVersion;
RValue* Method_BoundArgsMemberLookUp(CScriptRef* method);
inline RValue* Method_BoundArgsMember(CScriptRef* method) {
    if (g_MethodBoundArgsVersion == Variable_SlotNamesVersion()) {
        if (g_MethodBoundArgsId < 0) return nullptr;
        // A method's few members are searched in place.
        const ObjectMemberMap* map = method->members;
        if (method->slots == nullptr && map != nullptr && map->HomeCellSearchesAll()) {
            return map->HomeCell(ObjectMemberMap::HashOf(g_MethodBoundArgsId));
        }
    }
    return Method_BoundArgsMemberLookUp(method);
}
// Whether the method is known to have no member "[[BoundArgs]]", calling
// nothing: false when it has one, or when only the look-up can tell.
[[gnu::always_inline]] inline bool Method_LacksBoundArgsInPlace(const CScriptRef* method) {
    if (g_MethodBoundArgsVersion != Variable_SlotNamesVersion()) return false;
    if (g_MethodBoundArgsId < 0) return true;
    const ObjectMemberMap* map = method->members;
    if (method->slots != nullptr || map == nullptr || !map->HomeCellSearchesAll()) return false;
    return map->HomeCell(ObjectMemberMap::HashOf(g_MethodBoundArgsId)) == nullptr;
}
