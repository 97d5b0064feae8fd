// Layer begin and end scripts: storing them, the proxy that shows the
// collector the object values a layer holds, and running them from the
// layer walks.
#include "Files/Room/LayerScripts.h"

#include "Files/Code/CScriptRef.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Graphics/Camera.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Layer.h"
#include "Files/Script/Script_Main.h"

Layer_GCProxy::Layer_GCProxy(CLayer* layer) : ZZObjectBase(0, KIND_UNSET), m_layer(layer) {
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
    objectKind = OBJKIND_GCPROXY;
    GCRootContainer_Add(this);
}

bool Layer_GCProxy::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    if (m_layer != nullptr) {
        GC_MarkValue(&m_layer->m_beginScript, this);
        GC_MarkValue(&m_layer->m_endScript, this);
        GC_MarkValue(&m_layer->m_effect, this);
    }
    return true;
}

void Layer_GCProxy::Free() {
    FreeContents(this, nullptr);
    delete this;
}

void Layer_GCProxy::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    delete this;
}

void Layer_GCProxy::Detach() {
    m_layer = nullptr;
    GCRootContainer_Remove(this);
}

void Layer_EnsureGCProxy(CLayer* layer, const RValue* value) {
    if (RValue_IsObject(value) && layer->m_gcProxy == nullptr) layer->m_gcProxy = new Layer_GCProxy(layer);
}

namespace {

// The store happens with the proxy as the temporary root, so that the write
// barrier records the new object against it. A script that will run needs
// the layer-script instance, whoever sets it (built-ins, room copies).
void StoreScript(CLayer* layer, RValue& slot, const RValue* value, const char* builtinName) {
    if (!CheckScriptReference(value, builtinName)) return;
    Layer_EnsureGCProxy(layer, value);
    if (layer->m_gcProxy == nullptr) {
        RValue_Free(&slot);
        RValue_CopyInto(&slot, value);
    } else {
        GCTempRoot root(layer->m_gcProxy);
        RValue_Free(&slot);
        RValue_CopyInto(&slot, value);
    }
    if (Layer_ScriptNeedsInstance(slot)) Layer_EnsureScriptInstance();
}

}  // namespace

void CLayer::SetBeginScript(const RValue* value) { StoreScript(this, m_beginScript, value, "layer_script_begin"); }

void CLayer::SetEndScript(const RValue* value) { StoreScript(this, m_endScript, value, "layer_script_end"); }

void CLayer::SetEffect(const RValue* value) {
    Layer_EnsureGCProxy(this, value);
    if (m_gcProxy == nullptr) {
        RValue_Free(&m_effect);
        RValue_CopyInto(&m_effect, value);
        return;
    }
    GCTempRoot root(m_gcProxy);
    RValue_Free(&m_effect);
    RValue_CopyInto(&m_effect, value);
}

// ---- The layer-script instance and running the scripts ----

namespace {

CInstance* s_scriptInstance = nullptr;

// A script index runs as the layer-script instance, which stands on the
// layer (flag and layer id) while it runs.
void RunOnLayer(int32_t layerId, const RValue& value, RValue* result) {
    Layer_EnsureScriptInstance();
    CInstance* instance = s_scriptInstance;
    if (instance == nullptr) return;
    instance->m_Instflags |= INSTFLAG_ON_LAYER;
    instance->i_layerid = layerId;
    Script_RunValue(value, instance, instance, 0, nullptr, result);
    instance->m_Instflags &= ~INSTFLAG_ON_LAYER;
    instance->i_layerid = -1;
}

}  // namespace

bool Layer_ScriptNeedsInstance(const RValue& value) {
    if (RValue_IsMethod(&value)) return true;
    switch (value.kind & KIND_MASK) {
    case KIND_NUMBER:
    case KIND_BOOL: return value.real >= 0;
    case KIND_INT32: return value.v32 >= 0;
    case KIND_INT64: return value.v64 >= 0;
    case KIND_REF: return RValue_RefIndexOf(&value) >= 0;
    default: return false;
    }
}

CInstance* Layer_ScriptInstance() { return s_scriptInstance; }

void Layer_EnsureScriptInstance() {
    if (s_scriptInstance != nullptr) return;
    // Belongs to the internal object and stands in no list: only layer
    // scripts see it.
    s_scriptInstance = Instance_Create(0, Object_Count(), false, 0, 0);
    if (s_scriptInstance != nullptr) GCRootContainer_Add(s_scriptInstance);
}

void Layer_ForgetScriptInstance() {
    if (s_scriptInstance == nullptr) return;
    GCRootContainer_Remove(s_scriptInstance);
    if (!GC_IsEnabled()) delete s_scriptInstance;
    s_scriptInstance = nullptr;
}

void Layer_RunScript(int32_t layerId, const RValue& script, int32_t type, int32_t subtype) {
    if ((script.kind & KIND_MASK) == KIND_UNDEFINED) return;
    CurrentEventScope scope(layerId, type, subtype);
    // The layer's own slot may be replaced or freed by the script it runs.
    RValue value = script;
    RValue result;
    RValue_InitUndefined(&result);
    try {
        // A method runs as the camera scripts' instance, a script as the
        // layer's own.
        int32_t id = -1;
        if (RValue_IsMethod(&value)) {
            CInstance* instance = g_CameraManager.ScriptInstance();
            Script_RunValue(value, instance, instance, 0, nullptr, &result);
        } else if (Script_ValueFunctionId(value, &id)) {
            RunOnLayer(layerId, value, &result);
        }
    } catch (const ZZQXNException& exception) {
        RValue_Free(&result);
        VM_ReportUnhandledException(exception);
    }
    RValue_Free(&result);
}
