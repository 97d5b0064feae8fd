// The method built-ins. A method made from a function id without a self is
// made once and kept (the same object every time); one bound to a self is
// new each time, since it holds that self.
#include "Files/Function/Function_Method.h"

#include <algorithm>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Script/Script_Main.h"

namespace {

// The context value meaning "no instance": the method stays unbound.
constexpr int32_t CONTEXT_UNBOUND_ID = -16;
constexpr int32_t FUNCTION_ID_LOW_MASK = 0xFFFFFF;

// What a function id names: a built-in by table index, or a script.
struct FunctionTarget {
    int32_t builtin = -1;
    CScript* script = nullptr;
    int32_t scriptIndex = -1;
    bool missingScript = false;  // a script id whose script does not exist
};

int32_t IndexOfScript(const CScript* script) {
    for (int32_t i = Script_Count() - 1; i >= 0; --i) {
        if (Script_Get(i) == script) return i;
    }
    return -1;
}

FunctionTarget ResolveFunctionId(int32_t id) {
    FunctionTarget target;
    if (id == -1) return target;
    int32_t low = id & FUNCTION_ID_LOW_MASK;
    if (low < Builtin_Count()) {
        target.builtin = low;
        return target;
    }
    if ((static_cast<uint32_t>(id) & REFKIND_ASSET_BASE) != 0) return target;
    if (low >= FUNCTION_ID_SCRIPT_BASE) {
        target.scriptIndex = low - FUNCTION_ID_SCRIPT_BASE;
        target.script = Script_Get(target.scriptIndex);
        target.missingScript = target.script == nullptr;
        return target;
    }
    target.script = Script_FindByCodeIndex(low);
    if (target.script != nullptr) target.scriptIndex = IndexOfScript(target.script);
    return target;
}

void SetObject(RValue& result, ZZObjectBase* object) {
    result.obj = object;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

void Bind(CScriptRef* method, ZZObjectBase* self) {
    method->boundSelf.obj = self;
    method->boundSelf.flags = 0;
    method->boundSelf.kind = KIND_OBJECT;
    GC_WriteBarrier(method, self);
}

// The bound self the context names; false (after reporting when due) when
// it names an instance that is not there.
bool ResolveContext(const RValue* context, CInstance* self, CInstance* other, ZZObjectBase** bound) {
    *bound = nullptr;
    if (RValue_IsUndefined(context)) return true;
    if (RValue_IsObject(context)) {
        *bound = context->obj;
        return true;
    }
    int32_t id = Arg_GetInt32(const_cast<RValue*>(context), 0);
    CInstanceIterator it;
    it.Init(id, ObjectOf(self), ObjectOf(other), false);
    *bound = it.Current();
    if (*bound != nullptr || id == CONTEXT_UNBOUND_ID) return true;
    RuntimeError_Report("Unable to find instance for id %d", id);
    return false;
}

void MakeScriptMethod(RValue& result, CScript* script, ZZObjectBase* bound) {
    RValue_NewMethodObject(&result);
    result.flags = 0;
    CScriptRef* method = AsMethod(result.obj);
    Method_BindScript(method, script);
    if (bound != nullptr) Bind(method, bound);
}

// Walks items start, start + step, ... of a range resolved by the array
// range rule (negative offsets from the end, negative counts backward).
struct ArrayRange {
    int32_t start = 0;
    int32_t count = 0;
    int32_t step = 1;
};

ArrayRange ResolveRange(int32_t length, int32_t offset, int32_t count) {
    ArrayRange range;
    range.start = offset >= 0 ? std::min(offset, length) : std::max(offset + length, 0);
    if (count >= 0) {
        range.count = std::min(count, length - range.start);
    } else {
        range.step = -1;
        range.count = static_cast<int32_t>(std::min<int64_t>(-static_cast<int64_t>(count), range.start + 1));
        // A backward walk from the end starts at the last item.
        if (range.start == length) {
            --range.start;
            --range.count;
        }
    }
    return range;
}

} // namespace

void F_Method(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (argc < 2) return;
    ZZObjectBase* bound = nullptr;
    if (!ResolveContext(&args[0], self, other, &bound)) return;

    const RValue* function = &args[1];
    if (RValue_IsObject(function)) {
        if (function->obj == nullptr || !IsMethodObject(function->obj)) return;
        CScriptRef* source = AsMethod(function->obj);
        CScript* script = source->script;
        if (script == nullptr && source->routine != nullptr) {
            script = Script_FindByRoutine(reinterpret_cast<void*>(source->routine));
        }
        // A method of a built-in is handed back as it is, not rebound.
        if (script == nullptr) {
            SetObject(result, source);
            return;
        }
        MakeScriptMethod(result, script, bound);
        return;
    }

    int32_t id = Arg_GetInt32(args, 1);
    FunctionTarget target = ResolveFunctionId(id);
    if (target.missingScript) {
        SetObject(result, nullptr);
        return;
    }
    if (bound == nullptr) {
        // One method per function, kept for the rest of the run.
        int32_t key = target.builtin >= 0 ? target.builtin
                      : target.scriptIndex >= 0 ? FUNCTION_ID_SCRIPT_BASE + target.scriptIndex
                                                : -1;
        if (key < 0) return;
        if (CScriptRef* cached = Method_ForFunctionId(key)) SetObject(result, cached);
        return;
    }
    if (target.builtin >= 0) {
        BuiltinFunctionEntry* entry = Builtin_Entry(target.builtin);
        ZZObjectBase* native = JS_CreateNativeFunction(entry->routine, entry->argCount, false);
        Bind(AsMethod(native), bound);
        SetObject(result, native);
        return;
    }
    if (target.script != nullptr) MakeScriptMethod(result, target.script, bound);
}

void F_MethodGetIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue* value = Arg_Optional(argc, args, 0);
    if (!RValue_IsObject(value) || !IsMethodObject(value->obj)) return;
    RValue_InitRef(&result, REFKIND_SCRIPT, Method_GetIndex(AsMethod(value->obj)));
}

void F_MethodGetSelf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue* value = Arg_Optional(argc, args, 0);
    if (!RValue_IsObject(value) || !IsMethodObject(value->obj)) return;
    const RValue& bound = AsMethod(value->obj)->boundSelf;
    if (!RValue_IsObject(&bound) || bound.obj == nullptr) return;
    if (bound.obj->objectKind == OBJKIND_INSTANCE) {
        RValue_InitRef(&result, REFKIND_INSTANCE, AsInstance(bound.obj)->i_id);
        return;
    }
    SetObject(result, bound.obj);
}

void F_MethodCall(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (argc < 2) return;
    if (args[1].kind != KIND_ARRAY) {
        RuntimeError_Report("method_call : argument 1 must be an array");
        return;
    }
    RValueArray* array = args[1].arr;
    int32_t length = array != nullptr ? array->Length() : 0;
    int32_t offset = argc > 2 ? Arg_GetInt32(args, 2) : 0;
    int32_t count = argc > 3 ? Arg_GetInt32(args, 3) : length;
    ArrayRange range = ResolveRange(length, offset, count);
    // The cells of a few arguments are listed on the native stack, of more
    // in a block of their own.
    constexpr int32_t kListedInPlace = 8;
    RValue* inPlace[kListedInPlace];
    std::vector<RValue*> more;
    RValue** items = inPlace;
    int32_t listed = range.count > 0 ? range.count : 0;
    if (listed > kListedInPlace) {
        more.resize(static_cast<size_t>(listed));
        items = more.data();
    }
    for (int32_t i = 0, at = range.start; i < listed; ++i, at += range.step) items[i] = array->ElementAt(at);
    Method_CallValue(self, other, &result, listed, &args[0], listed > 0 ? items : nullptr);
}
