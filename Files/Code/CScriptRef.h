#pragma once
// Method and function objects: a value of kind object holding a CScriptRef
// can be called. It runs a script's code, a native routine of the built-in
// signature, or a routine taking pointers to its arguments; function objects
// of the object model also carry what `new` and `instanceof` need.
#include "Files/Code/Builtin.h"
#include "Files/Instance/ZZObjectBase.h"

class CScript;

using MethodPointerRoutine = void (*)(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);
// 1 when the value is an instance of the function, 0 when not, 2 when the
// function has no prototype object to test against.
using HasInstanceRoutine = int (*)(ZZObjectBase* function, const RValue* value);

class CScriptRef : public ZZObjectBase {
public:
    CScript* script = nullptr;
    BuiltinRoutine routine = nullptr;
    int32_t routineArgCount = BUILTIN_ARGS_ANY;  // the registered count routine's calls are padded to
    MethodPointerRoutine pointerRoutine = nullptr;
    RValue captured;   // an object here is linked into the callee's locals object
    RValue boundSelf;  // an object here replaces the caller's self
    ZZObjectBase* constructPrototype = nullptr;  // prototype of the objects `new` makes
    HasInstanceRoutine hasInstance = nullptr;
    // Called by "@@new@@" with the function object in place of self.
    BuiltinRoutine construct = nullptr;

    CScriptRef(uint32_t slotCount, int32_t defaultSlotKind);
    ~CScriptRef() override;

    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void MarkChildrenVisited(uint32_t* bits, int32_t bitCount) override;
};

inline bool IsMethodObject(const ZZObjectBase* object) { return object && object->objectKind == OBJKIND_METHOD; }
inline CScriptRef* AsMethod(ZZObjectBase* object) { return static_cast<CScriptRef*>(object); }
// Whether the value is a method object.
inline bool RValue_IsMethod(const RValue* value) { return RValue_IsObject(value) && IsMethodObject(value->obj); }

// The value (treated as empty; flags left) becomes a new method object.
void RValue_NewMethodObject(RValue* value);
