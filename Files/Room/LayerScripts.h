#pragma once
// The collector's view of a layer. A layer is a pooled record, not a script
// object, so its begin script, end script and effect, when any of them is
// an object (a method value or an effect struct), are reached through a
// proxy: a permanent root whose marking marks those three values. A layer
// gets its proxy with its first object value and keeps it until its
// resources are freed; then the proxy is detached and left to the collector.
#include "Files/Instance/ZZObjectBase.h"

struct CLayer;

class Layer_GCProxy : public ZZObjectBase {
public:
    explicit Layer_GCProxy(CLayer* layer);
    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;
    // Forgets the layer and leaves the root container.
    void Detach();

    CLayer* m_layer;
};

// Gives the layer its proxy when the value is an object and it has none.
void Layer_EnsureGCProxy(CLayer* layer, const RValue* value);
