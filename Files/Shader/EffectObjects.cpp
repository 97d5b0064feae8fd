// The objects behind an effect: the FilterHost that runs a filter, the
// EffectInstance scripts and layers hold, the parameter values kept as the
// host's members, and making an effect of a type.
#include <cstdio>
#include <cstring>

#include "Files/Code/Builtin.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/NativeClass.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/SharedString.h"
#include "Files/Graphics/GraphicsShaders.h"
#include "Files/Graphics/Shader.h"
#include "Files/Graphics/Surface.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Script/Script_Main.h"
#include "Files/Shader/EffectsManager.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Linux/Timing.h"

namespace {

ZZObjectBase* s_filterHostPrototype = nullptr;
ZZObjectBase* s_parameterObjectPrototype = nullptr;
int32_t s_nextSerial = 0;
BuiltinByName s_newObject("@@NewQXNObject@@");

// Script methods receive self as a CInstance pointer whatever object they were called on, so the
// kind tag is checked before the cast. A null result turns the calling handler into a no-op.
FilterHost* HostOf(CInstance* self) {
    ZZObjectBase* object = ObjectOf(self);
    return object != nullptr && object->objectKind == OBJKIND_FILTERHOST ? static_cast<FilterHost*>(object) : nullptr;
}

void HostStep(RValue&, CInstance* self, CInstance*, int, RValue*) {
    FilterHost* host = HostOf(self);
    if (host == nullptr) return;
    // The first step only records the start time, with -1 meaning not started, and m_elapsed stays
    // 0. Steps at times 1000, 1500 and 2200 therefore give elapsed values of 0, 500 and 1200, in
    // the units of Timing_Time.
    const int64_t now = Timing_Time();
    if (host->m_stepStart == -1) host->m_stepStart = now;
    else host->m_elapsed = now - host->m_stepStart;
}

void HostCleanup(RValue&, CInstance* self, CInstance*, int, RValue*) {
    // Drops the surface id without touching the surface itself. This routine is registered for
    // both "cleanup" and "@@Dispose@@", so it must stand being run twice on one host.
    if (FilterHost* host = HostOf(self)) host->m_tempSurface = -1;
}

// Nothing to do for a filter, but it is registered so that the host has a method for this event
// too.
void HostRoomStart(RValue&, CInstance*, CInstance*, int, RValue*) {}

void HostRoomEnd(RValue&, CInstance* self, CInstance*, int, RValue*) {
    FilterHost* host = HostOf(self);
    if (host == nullptr) return;
    if (host->m_tempSurface != -1) GR_Surface_Free(host->m_tempSurface, false);
    // Back to -1 so that a second room end, or a later one without a new capture, does not free
    // the same id again.
    host->m_tempSurface = -1;
}

void HostLayerBegin(RValue&, CInstance* self, CInstance*, int, RValue*) {
    if (FilterHost* host = HostOf(self)) FilterHost_LayerBegin(host);
}

void HostLayerEnd(RValue&, CInstance* self, CInstance*, int, RValue*) {
    if (FilterHost* host = HostOf(self)) FilterHost_LayerEnd(host);
}

// An effect struct's disposal calls its own "cleanup".
void ScriptEffectDispose(RValue&, CInstance* self, CInstance*, int, RValue*) {
    // A struct without a "cleanup" method is fine: the call looks the member up and returns
    // quietly when there is none.
    EffectsManager_CallObjectEvent(ObjectOf(self), "cleanup", 0, nullptr);
}

// Stores the routine as an ordinary member. EffectsManager_CallObjectEvent finds methods by member
// name, which lets filter hosts and script structs be driven through the same path.
void AddMethod(ZZObjectBase* object, const char* name, BuiltinRoutine routine, int32_t argCount) {
    object->AddObject(name, JS_CreateNativeFunction(routine, argCount, false));
}

int32_t FormattedUniform(const CShader* shader, const char* format, const char* name) {
    char text[512];
    // With the format "%sDimensions" and the name "noise" this looks up "noiseDimensions". A text
    // longer than the buffer is cut to 511 characters.
    std::snprintf(text, sizeof text, format, name);
    return Graphics::Shader_GetUniform(shader, text);
}

// One value of a block as a script value: numbers for floats, int32 for
// the rest, a sampler as the index of the sprite it names.
void ValueOf(RValue* out, int32_t type, const void* values, int32_t i, bool single) {
    // The type decides how the untyped block is indexed, so it must match the layout the block was
    // built with: index 2 is byte 8 for floats and ints but byte 2 for bools.
    switch (type) {
    case EFFECT_PARAM_FLOAT: RValue_InitReal(out, static_cast<const float*>(values)[i]); break;
    case EFFECT_PARAM_INT: RValue_InitInt32(out, static_cast<const int32_t*>(values)[i]); break;
    case EFFECT_PARAM_BOOL: RValue_InitInt32(out, static_cast<const uint8_t*>(values)[i] != 0 ? 1 : 0); break;
    case EFFECT_PARAM_SAMPLER: {
        const char* name = static_cast<const char* const*>(values)[i];
        // A missing name gives -1 without a lookup.
        RValue_InitInt32(out, name != nullptr ? Sprite_Find(name) : -1);
        break;
    }
    default:
        // An unknown type gives undefined when it is the whole value, but 0 inside an array so
        // that the elements stay numeric.
        if (single) RValue_InitUndefined(out);
        else RValue_InitReal(out, 0);
        break;
    }
}

}  // namespace

// ---- FilterHost ----

FilterHost::FilterHost(CShader* shader, EffectDefinition* definition)
    : ZZObjectBase(0, KIND_UNSET), m_shader(shader), m_definition(definition) {
    // HostOf and FilterHost_FromValue rely on this tag to cast back to FilterHost.
    objectKind = OBJKIND_FILTERHOST;
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    // The slot has to exist before the generation's range can be extended to cover it.
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
    NativeClass_Setup(this, &s_filterHostPrototype, "FilterHost", "FilterHostPrototype", nullptr, 0);
    // Nothing else refers to the new host yet, and adding the methods below allocates further
    // objects, so the host is rooted until the constructor ends.
    GCTempRoot root(this);
    AddMethod(this, "cleanup", HostCleanup, 0);
    AddMethod(this, "step", HostStep, 0);
    // The one argument is the layer id that CallHostEvent passes; the native handler ignores it.
    AddMethod(this, "layer_begin", HostLayerBegin, 1);
    AddMethod(this, "layer_end", HostLayerEnd, 1);
    AddMethod(this, "room_start", HostRoomStart, 0);
    AddMethod(this, "room_end", HostRoomEnd, 0);
    AddMethod(this, "@@Dispose@@", HostCleanup, 0);
    m_timeVertex = Graphics::Shader_GetUniform(shader, "qx_vTime");
    m_timePixel = Graphics::Shader_GetUniform(shader, "qx_pTime");
    m_surfaceDimensions = Graphics::Shader_GetUniform(shader, "qx_pSurfaceDimensions");
    m_surfaceTexelSize = Graphics::Shader_GetUniform(shader, "qx_pSurfaceTexelSize");
    m_camOffset = Graphics::Shader_GetUniform(shader, "qx_pCamOffset");
    m_preMultiplyAlpha = Graphics::Shader_GetUniform(shader, "qx_pPreMultiplyAlpha");
    // Without a shader or definition the three parameter vectors stay empty, so their size cannot
    // be assumed to equal paramCount.
    if (shader == nullptr || definition == nullptr) return;
    for (int32_t i = 0; i < definition->paramCount; ++i) {
        // The three vectors run parallel to definition->params: both branches push to each of
        // them, so index i means the same parameter everywhere. A nameless parameter is looked up
        // as "" instead of being skipped, which would shift those after it.
        const EffectParameterDef& p = definition->params[i];
        const char* name = p.name != nullptr ? p.name : "";
        if (p.type == EFFECT_PARAM_SAMPLER) {
            m_paramHandles.push_back(Graphics::Shader_GetSamplerIndex(shader, name));
            m_paramDimensions.push_back(FormattedUniform(shader, "%sDimensions", name));
            m_paramTexelSizes.push_back(FormattedUniform(shader, "%sTexelSize", name));
        } else {
            m_paramHandles.push_back(Graphics::Shader_GetUniform(shader, name));
            m_paramDimensions.push_back(-1);
            m_paramTexelSizes.push_back(-1);
        }
    }
}

FilterHost::~FilterHost() = default;

void FilterHost::Free() {
    // The contents go first, while the object is still whole; nothing may touch the host after the
    // delete.
    FreeContents(this, nullptr);
    delete this;
}

void FilterHost::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    delete this;
}

// ---- EffectInstance ----

EffectInstance::EffectInstance(ZZObjectBase* host, EffectDefinition* definition)
    : ZZObjectBase(0, KIND_UNSET), m_host(host), m_definition(definition), m_serial(s_nextSerial) {
    // The instance took the current value in the initialiser list. After INT32_MAX the counter
    // restarts at 0, which avoids signed overflow but means serials can repeat.
    s_nextSerial = s_nextSerial == INT32_MAX ? 0 : s_nextSerial + 1;
    objectKind = OBJKIND_EFFECTINSTANCE;
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
    NativeClass_Setup(this, nullptr, "EffectInstance", nullptr, nullptr, 0);
    // m_host was set in the initialiser list, before this object had a slot or generation, so the
    // collector is told of the reference only here.
    if (host != nullptr) GC_WriteBarrier(this, host);
}

EffectInstance::~EffectInstance() = default;

bool EffectInstance::Mark(uint32_t* bits, int32_t bitCount) {
    // A false result from the base ends the work here, so the host is not queued. Only m_host
    // needs marking, because m_definition is a plain struct and not a collected object.
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    if (m_host != nullptr) QueueMark(m_host, this, false);
    return true;
}

void EffectInstance::MarkChildrenVisited(uint32_t* bits, int32_t bitCount) {
    ZZObjectBase::MarkChildrenVisited(bits, bitCount);
    if (m_host != nullptr) m_host->MarkVisited(bits, bitCount);
}

void EffectInstance::Free() {
    // Drops m_host before the contents are freed. The host is a collected object of its own and is
    // not deleted along with the instance.
    ClearWeakRefs();
    FreeContents(this, nullptr);
    delete this;
}

void EffectInstance::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    delete this;
}

void EffectInstance::ClearWeakRefs() {
    // From here on the parameter methods, which all test m_host, do nothing or return false.
    m_host = nullptr;
    ZZObjectBase::ClearWeakRefs();
}

void EffectInstance::SetParam(const char* name, int32_t type, int32_t count, const void* values) {
    if (name == nullptr || values == nullptr || m_host == nullptr) return;
    RValue value;
    // A float block {0.5} with count 1 is stored as the number 0.5, while {1, 0, 0} with count 3
    // becomes an array of three numbers.
    if (count < 2) {
        ValueOf(&value, type, values, 0, true);
    } else {
        RValueArray* array = Array_Create();
        if (array == nullptr) return;
        Array_Resize(array, count);
        // The array's real length is checked as well as the count, so a resize that falls short
        // cannot cause writes past its end.
        for (int32_t i = 0; i < count && i < array->length; ++i) ValueOf(array->ElementAt(i), type, values, i, false);
        RValue_InitArray(&value, array);
    }
    m_host->AddValue(name, &value);
    RValue_Free(&value);
}

bool EffectInstance::IsParameter(const char* name) const {
    if (name == nullptr || m_definition == nullptr) return false;
    for (int32_t i = 0; i < m_definition->paramCount; ++i) {
        const char* p = m_definition->params[i].name;
        // Names match exactly, including case, and a nameless parameter never matches.
        if (p != nullptr && std::strcmp(p, name) == 0) return true;
    }
    return false;
}

bool EffectInstance::GetParameterNames(RValue* result) const {
    if (m_host == nullptr || m_definition == nullptr || m_definition->paramCount <= 0) return false;
    RValueArray* array = Array_Create();
    if (array == nullptr) return false;
    Array_Resize(array, m_definition->paramCount);
    for (int32_t i = 0; i < m_definition->paramCount && i < array->length; ++i) {
        // Releases whatever the resize left in the element before it is overwritten.
        RValue_Free(array->ElementAt(i));
        const char* name = m_definition->params[i].name;
        // A nameless parameter still takes its place as "", which keeps array positions equal to
        // definition indexes.
        RValue_InitString(array->ElementAt(i), name != nullptr ? name : "");
    }
    // The old result is released only once the new array is complete, so the failing paths leave
    // it alone. The caller must pass an initialised value.
    RValue_Free(result);
    RValue_InitArray(result, array);
    return true;
}

bool EffectInstance::GetParameters(RValue* result) const {
    if (m_host == nullptr || m_definition == nullptr || m_definition->paramCount <= 0) return false;
    RValue object;
    RValue_NewStruct(&object);
    // The new struct is reachable only from this local value while members are added to it.
    GCTempRoot root(object.obj);
    NativeClass_Setup(object.obj, &s_parameterObjectPrototype, "EffectParameterObject", "[[EffectParameterObject]]",
                      nullptr, 0);
    for (int32_t i = 0; i < m_definition->paramCount; ++i) {
        const char* name = m_definition->params[i].name;
        if (name == nullptr) continue;
        object.obj->AddValue(name, m_host->GetOrAddMember(name));
    }
    // The struct's reference passes to the result, which is why the local value is not freed after
    // the assignment.
    RValue_Free(result);
    *result = object;
    return true;
}

void EffectInstance::SetParameters(ZZObjectBase* values) {
    if (values == nullptr || m_host == nullptr || m_definition == nullptr) return;
    // Walks the definition and not the given struct: members that name no parameter are ignored,
    // and parameters the struct lacks keep their present value. Values are stored as given,
    // without conversion to the parameter's type.
    for (int32_t i = 0; i < m_definition->paramCount; ++i) {
        const char* name = m_definition->params[i].name;
        if (name == nullptr) continue;
        if (const RValue* value = values->FindMember(name)) m_host->AddValue(name, value);
    }
}

bool EffectInstance::GetParameterValue(const char* name, RValue* result) const {
    if (m_host == nullptr || !IsParameter(name)) return false;
    const RValue* cell = m_host->GetOrAddMember(name);
    if (cell == nullptr) return false;
    RValue_Free(result);
    RValue_CopyInto(result, cell);
    return true;
}

void EffectInstance::SetParameterValue(const char* name, const RValue* value) {
    // The name check keeps callers from replacing other host members, such as the "step" method,
    // unless a parameter bears that name.
    if (m_host != nullptr && IsParameter(name)) m_host->AddValue(name, value);
}

EffectInstance* EffectInstance_FromValue(const RValue* value) {
    if (value == nullptr || !RValue_IsObject(value) || value->obj == nullptr) return nullptr;
    // The tag check makes the cast valid, since other object kinds arrive in the same value kind.
    // The returned pointer is borrowed and adds no root.
    if (value->obj->objectKind != OBJKIND_EFFECTINSTANCE) return nullptr;
    return static_cast<EffectInstance*>(value->obj);
}

bool EffectsManager::IsEffectValue(const RValue* value) { return EffectInstance_FromValue(value) != nullptr; }

FilterHost* FilterHost_FromValue(const RValue* value) {
    const EffectInstance* instance = EffectInstance_FromValue(value);
    if (instance == nullptr || instance->m_host == nullptr) return nullptr;
    ZZObjectBase* host = instance->m_host;
    // An effect with a script struct as its host gives null here, which is how callers tell
    // filters from script effects.
    return host->objectKind == OBJKIND_FILTERHOST ? static_cast<FilterHost*>(host) : nullptr;
}

// ---- Making an effect ----

namespace {

// The struct the constructor script makes, run as the manager's instance.
ZZObjectBase* ConstructScriptEffect(const char* scriptName) {
    const int32_t id = Script_FindIdByName(scriptName);
    BuiltinFunctionEntry* entry = s_newObject.Entry();
    CInstance* self = g_EffectsManager.InternalInstance();
    if (id < 0 || entry == nullptr || self == nullptr) return nullptr;
    RValue argument, result;
    // The constructor is handed over as its numeric script id, the call's only argument.
    RValue_InitReal(&argument, id);
    RValue_InitUndefined(&result);
    Builtin_Call(entry, result, self, self, 1, &argument);
    if (!RValue_IsObject(&result) || result.obj == nullptr) {
        RValue_Free(&result);
        return nullptr;
    }
    ZZObjectBase* object = result.obj;
    // Rooted before the method is added and the result released. The root ends with this function,
    // so the caller must root the returned object before it allocates anything; CreateEffect does
    // so at once.
    GCTempRoot root(object);
    AddMethod(object, "@@Dispose@@", ScriptEffectDispose, 0);
    RValue_Free(&result);
    return object;
}

}  // namespace

EffectInstance* EffectsManager::CreateEffect(const char* name) {
    if (name == nullptr) return nullptr;
    EffectDefinition* definition = GetDefinition(name);
    ZZObjectBase* host = nullptr;
    // A definition of any other kind leaves the host null, and no effect is made.
    if (definition->kind == EFFECT_KIND_FILTER) {
        const int32_t shader = Shader_FindByName(definition->shaderName);
        if (shader < 0) return nullptr;
        host = new FilterHost(Shader_Get(shader), definition);
    } else if (definition->kind == EFFECT_KIND_SCRIPT) {
        host = ConstructScriptEffect(definition->shaderName);
    }
    if (host == nullptr) return nullptr;
    // Both roots are needed: the host must survive the creation of the instance, and both must
    // survive the arrays SetParam allocates.
    GCTempRoot hostRoot(host);
    auto* instance = new EffectInstance(host, definition);
    GCTempRoot instanceRoot(instance);
    for (int32_t i = 0; i < definition->paramCount; ++i) {
        const EffectParameterDef& p = definition->params[i];
        // ValueCount is elements times array size, with 0 counting as no array: 4 elements and
        // size 0 give 4 values, 2 elements and size 3 give 6. SetParam skips a parameter without a
        // name or defaults.
        instance->SetParam(p.name, p.type, p.ValueCount(), p.defaults);
    }
    // Starts as 0 for either kind of host; CreateLayerEffect overwrites it from the layer's
    // settings.
    host->AddInt(EFFECT_SINGLE_LAYER_MEMBER, 0);
    return instance;
}
