// Layer begin and end scripts and the proxy that shows the collector the
// object values a layer holds.
#include "Files/Room/LayerScripts.h"

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Graphics/Camera.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Room/Layer.h"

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
// barrier records the new object against it.
void StoreScript(CLayer* layer, RValue& slot, const RValue* value, const char* builtinName) {
    if (!CheckScriptReference(value, builtinName)) return;
    Layer_EnsureGCProxy(layer, value);
    if (layer->m_gcProxy == nullptr) {
        RValue_Free(&slot);
        RValue_CopyInto(&slot, value);
        return;
    }
    GCTempRoot root(layer->m_gcProxy);
    RValue_Free(&slot);
    RValue_CopyInto(&slot, value);
}

}  // namespace

void CLayer::SetBeginScript(const RValue* value) { StoreScript(this, m_beginScript, value, "layer_script_begin"); }

void CLayer::SetEndScript(const RValue* value) { StoreScript(this, m_endScript, value, "layer_script_end"); }
