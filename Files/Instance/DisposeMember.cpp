// Releasing a struct asks for its "dispose" member. Most structs released
// (the locals of a call among them) have no object on their chain that could
// answer, and those whose hooks are all the plain own-property reader are
// answered by the member maps directly, so the name is hashed at most once.
#include "Files/Instance/DisposeMember.h"

#include "Files/Code/Code_Variable.h"
#include "Files/Code/JSObject.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_BuiltIn.h"

namespace {

// The slot id the own-property reader would use for "dispose", or -1 when
// the name has none yet (then no member can have it).
int32_t DisposeSlotId() {
    int32_t id = Variable_FindSlotId("dispose");
    return id >= 0 ? id : Variable_BuiltIn_Find("dispose");
}

} // namespace

void DisposeMember_Find(ZZObjectBase* object, RValue* out) {
    RValue_InitUnset(out);
    bool plainHooks = true;
    bool anyMembers = false;
    bool anyHook = false;
    for (const ZZObjectBase* p = object; p != nullptr; p = p->prototype) {
        if (p->getOwnProperty != nullptr) {
            anyHook = true;
            if (p->getOwnProperty != JS_Object_GetOwnProperty) plainHooks = false;
        }
        if (p->members != nullptr) anyMembers = true;
    }
    if (!anyHook) return;
    if (!plainHooks) {
        JS_GetProperty(object, out, "dispose");
        return;
    }
    // The plain reader answers only from a member map.
    if (!anyMembers) return;
    int32_t id = DisposeSlotId();
    if (id < 0) return;
    for (ZZObjectBase* p = object; p != nullptr && JS_FindGetOwnPropertyHook(p) != nullptr; p = p->prototype) {
        if (p->members == nullptr) continue;
        if (const RValue* cell = ZZObjectBase::FindOwnSlot(p, id)) {
            *out = *cell;
            if (JS_IsSet(out)) return;
        }
    }
}
