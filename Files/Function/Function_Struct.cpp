// Walking a struct's members with a callback, and reading and rewiring the
// static struct of a function or struct.
#include "Files/Function/Function_Variable.h"

#include <string_view>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Script/Script_Main.h"

namespace {

void SetObject(RValue& result, ZZObjectBase* object) {
    if (object == nullptr) return;
    result.obj = object;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

// The arguments of one callback call, released also when it throws.
struct MemberArguments {
    RValue values[2];
    ~MemberArguments() {
        RValue_Free(&values[0]);
        RValue_Free(&values[1]);
    }
};

} // namespace

// The member map is read again after every call: members the callback adds
// or removes may or may not be visited.
void F_StructForeach(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (argc < 1 || args[0].kind != KIND_OBJECT) {
        RuntimeError_Report("struct_foreach :: argument 0 should be of type struct");
        return;
    }
    if (argc < 2) return;
    ZZObjectBase* object = args[0].obj;
    RValue* callback = Arg_GetCallable(args, 1, self, other);
    if (object == nullptr || callback == nullptr) return;
    for (uint32_t i = 0; object->members != nullptr && i < object->members->Capacity(); ++i) {
        const ObjectMemberMap::Entry& entry = object->members->EntryAt(i);
        if (entry.hash == 0) continue;
        const char* name = Variable_GetName(-1, entry.key);
        MemberArguments call;
        call.values[0].flags = 0;
        RValue_InitString(&call.values[0], name != nullptr ? name : "");
        RValue_CopyInto(&call.values[1], entry.value);
        RValue ignored;
        RValue_InitUndefined(&ignored);
        Method_CallWithSelfOther(self, other, &ignored, callback, 2, call.values);
        RValue_Free(&ignored);
    }
}

void F_StaticGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    if (RValue_IsObject(&args[0]) && args[0].obj != nullptr && args[0].obj->objectKind != OBJKIND_INSTANCE) {
        ZZObjectBase* object = args[0].obj;
        if (IsMethodObject(object) && object->className != nullptr && std::string_view(object->className) == "method") {
            CScriptRef* method = AsMethod(object);
            SetObject(result, method->script != nullptr ? method->script->statics : method->constructPrototype);
            return;
        }
        SetObject(result, object->prototype);
        return;
    }
    SetObject(result, Script_GetStaticsObject(Arg_GetInt32(args, 0)));
}

// The second struct becomes the first one's static struct (its prototype),
// unless that would close a loop of prototypes.
void F_StaticSet(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    ZZObjectBase* target = Arg_GetStruct(args, 0);
    if (target == nullptr) return;
    ZZObjectBase* statics = Arg_GetStruct(args, 1);
    if (statics == nullptr) return;
    for (ZZObjectBase* p = statics; p != nullptr; p = p->prototype) {
        if (p == target) {
            RuntimeError_Report("static_set :: infinite loop detected, unable to set");
            return;
        }
    }
    target->prototype = statics;
    GC_WriteBarrier(target, statics);
}
