#pragma once
// The collector's view of a layer. A layer is a pooled record, not a script
// object, so its begin script, end script and effect, when any of them is
// an object (a method value or an effect struct), are reached through a
// proxy: a permanent root whose marking marks those three values. A layer
// gets its proxy with its first object value and keeps it until its
// resources are freed; then the proxy is detached and left to the collector.
#include "Files/Instance/ZZObjectBase.h"

class CInstance;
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

// ---- Running the scripts ----
// The hidden instance (of the internal object, in no list) that scripts
// given as script indices run as, self and other. While it exists the event
// passes walk layer by layer so that no layer script misses a pass; it is
// made when a layer gets a script and let go when the current room's layers
// are freed (the collector reclaims it).
CInstance* Layer_ScriptInstance();
void Layer_EnsureScriptInstance();
void Layer_ForgetScriptInstance();
// Whether a stored script value will run something: a method, or a script
// index of 0 or more.
bool Layer_ScriptNeedsInstance(const RValue& value);
// Runs a begin or end script for one pass: event_object is the layer id,
// event_type and event_number the pass's, all three restored afterwards. A
// method runs as the camera manager's hidden instance; a script index (-1:
// none; below 100000 the script's slot) as the layer-script instance, which
// stands on the layer while it runs.
void Layer_RunScript(int32_t layerId, const RValue& script, int32_t type, int32_t subtype);
