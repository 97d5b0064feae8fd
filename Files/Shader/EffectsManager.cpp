// The effects manager's life with the game and its rooms: the effects room
// definitions ask for, the per-frame step, the room start and end calls,
// and the layer walks' begin and end calls of a layer's filter.
#include <cstring>
#include <string>

#include "Files/Code/Code_Method.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Graphics/Surface.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerScripts.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Shader/EffectsManager.h"

namespace {

bool NamedAsEffect(const char* name) {
    // Only the prefix counts and case matters: "filter_blur" qualifies, "Filter_blur" does not.
    return name != nullptr && (std::strncmp(name, "effect_", 7) == 0 || std::strncmp(name, "filter_", 7) == 0);
}

void SetLayerEffect(CRoom* room, CLayer* layer, EffectInstance* instance) {
    RValue value;
    value.obj = instance;
    value.flags = 0;
    value.kind = KIND_OBJECT;
    layer->SetEffect(&value);
    // Stepping, room events and clearing find layers through the room's list of ids, so an effect
    // set without this entry would be passed over by all three.
    room->AddEffectLayer(layer->m_id);
}

}  // namespace

void EffectsManager_CallObjectEvent(ZZObjectBase* object, const char* method, int argc, RValue* args) {
    if (object == nullptr) return;
    const RValue* member = object->FindMember(method);
    // A missing member or one that is no method is not an error, so hosts need to define only the
    // events they care about.
    if (member == nullptr || !RValue_IsMethod(member)) return;
    // The member may be replaced by the call it makes.
    RValue callee = *member;
    // The method may drop the last other reference to its own object or to itself, so both are
    // held until the call is over.
    GCTempRoot keepObject(object);
    GCTempRoot keepCallee(callee.obj);
    RValue* pointers[4] = {};
    // At most four arguments are passed on and further ones are dropped. With argc 0 the args
    // pointer is not read and may be null.
    const int count = argc < 4 ? argc : 4;
    for (int i = 0; i < count; ++i) pointers[i] = &args[i];
    RValue result;
    RValue_InitUndefined(&result);
    try {
        Method_CallValue(AsInstance(object), AsInstance(object), &result, count, &callee, pointers);
    } catch (const ZZQXNException& exception) {
        RValue_Free(&result);
        VM_ReportUnhandledException(exception);
    }
    RValue_Free(&result);
}

RValue* EffectsManager_GetMember(ZZObjectBase* object, const char* name, bool* found) {
    RValue* cell = object != nullptr && name != nullptr ? object->FindMember(name) : nullptr;
    if (found != nullptr) *found = cell != nullptr;
    return cell;
}

void EffectsManager_BroadcastRoomEvent(const char* name, CRoom* room, bool visibleOnly) {
    if (room == nullptr) room = Run_Room;
    if (room == nullptr) return;
    // The calls may change the list.
    const std::vector<int32_t> ids = room->m_effectLayers;
    for (const int32_t id : ids) {
        CLayer* layer = Layer_FindById(room, id);
        // The id list is a snapshot, so an earlier call may already have removed this layer; each
        // id is looked up afresh.
        if (layer == nullptr || (visibleOnly && !layer->m_visible)) continue;
        const EffectInstance* instance = EffectInstance_FromValue(&layer->m_effect);
        if (instance != nullptr && instance->m_host != nullptr)
            EffectsManager_CallObjectEvent(instance->m_host, name, 0, nullptr);
    }
}

namespace {

void CallHostEvent(FilterHost* host, const char* name, int32_t layerId, int32_t type, int32_t subtype) {
    // The scope covers the call, so the event's layer id, type and subtype are in place while the
    // host's method runs.
    CurrentEventScope scope(layerId, type, subtype);
    RValue id;
    RValue_InitInt32(&id, layerId);
    EffectsManager_CallObjectEvent(host, name, 1, &id);
}

}  // namespace

LayerEffectScope::LayerEffectScope(CLayer* layer, int32_t type, int32_t subtype)
    : m_layerId(layer->m_id), m_type(type), m_subtype(subtype) {
    // Tests the enabled state saved by StepEffects, not the live flag, so a change made between
    // steps does not alter the layer's drawing until the next one.
    if (RValue_IsUndefined(&layer->m_effect) || !layer->m_effectWasEnabled) return;
    m_host = FilterHost_FromValue(&layer->m_effect);
    if (m_host == nullptr) return;
    // The filter must outlive the layer, which may go before End. This push is matched by the pop
    // in End, so temporary roots pushed in between have to be popped first.
    GCTempRoots_Push(m_host);
    CallHostEvent(m_host, "layer_begin", m_layerId, m_type, m_subtype);
}

void LayerEffectScope::End() {
    if (m_host == nullptr) return;
    CallHostEvent(m_host, "layer_end", m_layerId, m_type, m_subtype);
    GCTempRoots_Pop();
    // Clearing the host makes a second End harmless, as when End is called by hand and the
    // destructor then calls it again.
    m_host = nullptr;
}

void EffectsManager::Init() {
    if (m_initialised) return;
    // An instance left from before is taken out of the root container before its pointer is
    // overwritten.
    if (m_internalInstance != nullptr) GCRootContainer_Remove(m_internalInstance);
    m_internalInstance = Instance_Create(0, Object_Count(), false, 0, 0);
    if (m_internalInstance != nullptr) GCRootContainer_Add(m_internalInstance);
    m_initialised = true;
    // Must come after the instance is created: script effects are constructed with it as self, and
    // CreateEffect gives null for them without it.
    CreateRoomDefinitionEffects();
}

void EffectsManager::Shutdown() {
    // Layers let go of their effects first, while the internal instance is still in place.
    ClearAllLayerEffects();
    if (m_internalInstance != nullptr) GCRootContainer_Remove(m_internalInstance);
    m_internalInstance = nullptr;
    for (const TempSurfaceEntry& entry : m_pool) GR_Surface_Free(entry.surface, false);
    m_pool.clear();
    m_pool.shrink_to_fit();
    // Lets a later Init run in full again; until then Init returns at once.
    m_initialised = false;
}

void EffectsManager::CreateRoomDefinitionEffects() {
    for (int32_t r = 0; r < Room_Count(); ++r) {
        CRoom* room = Room_GetDefinition(r);
        if (room == nullptr) continue;
        for (CLayer* layer = room->m_pFirstLayer; layer != nullptr; layer = layer->m_next) {
            if (layer->m_effectInfo == nullptr) {
                if (!NamedAsEffect(layer->m_name)) continue;
                // A layer named "filter_blur" asks for the type "_filter_blur". The returned
                // pointer is not needed: the call makes sure the definition exists even if
                // CreateLayerEffect then leaves the layer as it is.
                GetDefinition(("_" + std::string(layer->m_name)).c_str());
            }
            CreateLayerEffect(room, layer);
        }
    }
}

void EffectsManager::CreateLayerEffect(CRoom* room, CLayer* layer) {
    if (room == nullptr || layer == nullptr) return;
    if (const LayerEffectInfo* info = layer->m_effectInfo) {
        EffectInstance* instance = CreateEffect(info->type);
        if (instance == nullptr) return;
        // Held through the parameter calls below, which can allocate arrays.
        GCTempRoot root(instance);
        SetLayerEffect(room, layer, instance);
        for (int32_t i = 0; i < info->paramCount; ++i) {
            const LayerEffectParam& p = info->params[i];
            // Sampler values are sprite names and live in a separate pointer from the numeric
            // ones.
            const void* values = p.kind == EFFECT_PARAM_SAMPLER ? static_cast<const void*>(p.strings)
                                                                : static_cast<const void*>(p.floats);
            // CreateEffect has already stored the type's defaults, so these values override them
            // and unlisted parameters keep theirs.
            instance->SetParam(p.name, p.kind, p.count, values);
        }
        if (instance->m_host != nullptr) instance->m_host->AddInt(EFFECT_SINGLE_LAYER_MEMBER, info->affectsThisLayerOnly ? 1 : 0);
        return;
    }
    // Unlike a layer with effect info, a layer matched by name keeps an effect it already has.
    if (!NamedAsEffect(layer->m_name) || !RValue_IsUndefined(&layer->m_effect)) return;
    EffectInstance* instance = CreateEffect(("_" + std::string(layer->m_name)).c_str());
    if (instance == nullptr) return;
    GCTempRoot root(instance);
    SetLayerEffect(room, layer, instance);
    if (instance->m_host != nullptr) instance->m_host->AddInt(EFFECT_SINGLE_LAYER_MEMBER, 0);
}

void EffectsManager::ClearAllLayerEffects() {
    for (int32_t r = 0; r < Room_Count(); ++r) {
        CRoom* room = Room_GetDefinition(r);
        if (room == nullptr) continue;
        for (const int32_t id : room->m_effectLayers) {
            if (CLayer* layer = Layer_FindById(room, id)) {
                RValue undefined;
                RValue_InitUndefined(&undefined);
                layer->SetEffect(&undefined);
            }
        }
        // The list is emptied only after the loop that walks it.
        room->ClearEffectLayers();
    }
}

void EffectsManager::StepEffects(CRoom* room) {
    if (room == nullptr) room = Run_Room;
    if (room != nullptr) {
        const std::vector<int32_t> ids = room->m_effectLayers;
        for (const int32_t id : ids) {
            CLayer* layer = Layer_FindById(room, id);
            if (layer == nullptr) continue;
            // Saved before the visibility test, so hidden layers are updated too. LayerEffectScope
            // reads this copy, which keeps one answer for the whole frame.
            layer->m_effectWasEnabled = layer->m_effectEnabled;
            if (!layer->m_effectWasEnabled || !layer->m_visible) continue;
            EffectInstance* instance = EffectInstance_FromValue(&layer->m_effect);
            // An instance shared by several layers steps once per frame: with the counter at 5,
            // the first layer records 5 and the second is skipped. The initial -1 lets a new
            // instance step when the counter is 0.
            if (instance == nullptr || instance->m_lastSteppedFrame == m_frameCounter) continue;
            GCTempRoot root(instance);
            EffectsManager_CallObjectEvent(instance->m_host, "step", 0, nullptr);
            instance->m_lastSteppedFrame = m_frameCounter;
        }
    }
    // Runs even without a room, and before the counter moves on, so collection still sees the
    // number of the frame just stepped.
    CollectTempSurfaces();
    ++m_frameCounter;
}
