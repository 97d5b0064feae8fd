#pragma once
// Layer effects: full-screen post-processes a layer runs when it is drawn.
// An effect type is either a filter (a game shader plus typed parameters,
// run by a FilterHost) or an effect (a script constructor whose struct gets
// the same calls). Scripts and layers hold an EffectInstance around either
// kind of host; the host's members hold the parameter values.
//
// The manager keeps the type definitions (from the FEDS chunk, from a
// "<name>_info" global holding JSON, or made up from the name), creates the
// effects the room definitions ask for, steps them once per frame, tells
// them of room start and end, and pools the temporary surfaces filters draw
// through.
#include <cstdint>
#include <vector>

#include "Files/Graphics/Matrix44.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/OpenHashMap.h"

class CRoom;
class CShader;
struct CLayer;

enum EffectKind : int32_t { EFFECT_KIND_NONE = 0, EFFECT_KIND_FILTER = 1, EFFECT_KIND_SCRIPT = 2 };
enum EffectParamType : int32_t {
    EFFECT_PARAM_NONE = 0,
    EFFECT_PARAM_FLOAT = 1,
    EFFECT_PARAM_INT = 2,
    EFFECT_PARAM_BOOL = 3,
    EFFECT_PARAM_SAMPLER = 4,
};

// The host member that makes a filter work on its own layer only.
constexpr const char* EFFECT_SINGLE_LAYER_MEMBER = "qxAffectsSingleLayerOnly";

// Bytes of one value of a parameter type: floats and ints 4, bools 1,
// samplers a string pointer.
int32_t EffectParam_ElementSize(int32_t type);

struct EffectParameterDef {
    char* name = nullptr;  // also the uniform and the host member name
    char* displayName = nullptr;
    float period = 0;  // time modulation, 0 when none
    int32_t type = EFFECT_PARAM_NONE;
    int32_t elements = 0;
    int32_t arraySize = 0;  // 0: not an array
    // Blocks of ValueCount() values of the type, or null. Sampler defaults
    // are owned sprite names; min and max hold only floats and ints.
    void* defaults = nullptr;
    void* min = nullptr;
    void* max = nullptr;
    bool repeat = false;
    bool filter = false;

    int32_t ValueCount() const { return elements * (arraySize != 0 ? arraySize : 1); }
};

struct EffectDefinition {
    char* name = nullptr;
    char* displayName = nullptr;
    char* shaderName = nullptr;  // the filter's shader, or the effect's constructor script
    int32_t kind = EFFECT_KIND_NONE;
    int32_t paramCount = 0;
    EffectParameterDef* params = nullptr;

    EffectDefinition() = default;
    ~EffectDefinition();
    EffectDefinition(const EffectDefinition&) = delete;
    EffectDefinition& operator=(const EffectDefinition&) = delete;
};

// Fills an empty definition from a JSON text. A text that does not parse is
// reported ("JSON parse error") and leaves the definition empty.
void EffectDefinition_ParseJSON(EffectDefinition* definition, const char* text);

// The engine object that runs a filter: its shader, definition, the uniform
// handles looked up once, and the matrices saved around a layer.
class FilterHost : public ZZObjectBase {
public:
    FilterHost(CShader* shader, EffectDefinition* definition);
    ~FilterHost() override;
    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;

    CShader* m_shader;
    EffectDefinition* m_definition;
    int32_t m_tempSurface = -1;  // only while a single-layer capture runs
    int64_t m_stepStart = -1;
    int64_t m_elapsed = 0;
    int32_t m_timeVertex = -1, m_timePixel = -1, m_surfaceDimensions = -1, m_surfaceTexelSize = -1;
    int32_t m_camOffset = -1, m_preMultiplyAlpha = -1;
    // Per parameter: the uniform (a sampler's texture stage), and for a
    // sampler its "<name>Dimensions" and "<name>TexelSize" uniforms (-1).
    std::vector<int32_t> m_paramHandles, m_paramDimensions, m_paramTexelSizes;
    Matrix44 m_savedWorld{}, m_savedView{}, m_savedProjection{};
};

// The script-visible FX object.
class EffectInstance : public ZZObjectBase {
public:
    EffectInstance(ZZObjectBase* host, EffectDefinition* definition);
    ~EffectInstance() override;
    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void MarkChildrenVisited(uint32_t* bits, int32_t bitCount) override;
    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;
    void ClearWeakRefs() override;

    // The host member `name` becomes `count` values of the type read from
    // `values` (floats, int32s, bool bytes or sprite names): one value as
    // itself, several as an array. Nothing without host, name or values.
    void SetParam(const char* name, int32_t type, int32_t count, const void* values);
    // Whether `name` is one of the definition's parameters.
    bool IsParameter(const char* name) const;
    // The parameter names as a new array; false (result untouched) when the
    // instance has no host or its definition no parameters.
    bool GetParameterNames(RValue* result) const;
    // A new "EffectParameterObject" struct of the parameter values.
    bool GetParameters(RValue* result) const;
    // Copies the struct's members that name parameters into the host.
    void SetParameters(ZZObjectBase* values);
    // A copy of the host's member of a parameter's name; false for a name
    // that is no parameter.
    bool GetParameterValue(const char* name, RValue* result) const;
    void SetParameterValue(const char* name, const RValue* value);

    ZZObjectBase* m_host;
    EffectDefinition* m_definition;
    int32_t m_serial;
    int32_t m_lastSteppedFrame = -1;
};

struct TempSurfaceEntry {
    int32_t width;
    int32_t height;
    int32_t surface;
    int32_t lastUsed;  // frame counter at the last release, -1 before
    bool inUse;
};

class EffectsManager {
public:
    EffectsManager();
    ~EffectsManager();

    // The FEDS chunk: a count, then per entry a name and a JSON text.
    bool LoadDefinitions(uint8_t* data, uint32_t size);
    // Never null: a stored definition, one from a "<name>_info" global, or
    // a default made from the name (stored for next time).
    EffectDefinition* GetDefinition(const char* name);
    // Stores the definition under a copy of the name, replacing any other.
    void StoreDefinition(const char* name, EffectDefinition* definition);
    // Forgets every definition (program exit and tests).
    void FreeDefinitions();

    // A new FX object of the type, or null when its shader or constructor
    // script does not exist.
    EffectInstance* CreateEffect(const char* name);

    // Game start: the internal instance, then the room definitions' effects.
    void Init();
    // Game end: the definitions' layer effects, the instance and the pool go.
    void Shutdown();
    bool IsInitialised() const { return m_initialised; }
    void CreateRoomDefinitionEffects();
    void CreateLayerEffect(CRoom* room, CLayer* layer);
    void ClearAllLayerEffects();
    // The per-frame step of the room's effects (null: the current room).
    void StepEffects(CRoom* room);

    int32_t AcquireTempSurface(int32_t width, int32_t height);
    void ReleaseTempSurface(int32_t surface);
    void CollectTempSurfaces();
    int32_t TempSurfaceCount() const { return static_cast<int32_t>(m_pool.size()); }

    int32_t FrameCounter() const { return m_frameCounter; }
    CInstance* InternalInstance() const { return m_internalInstance; }

    static bool IsEffectValue(const RValue* value);

private:
    OpenHashMap<const char*, EffectDefinition*> m_definitions{8};
    CInstance* m_internalInstance = nullptr;
    int32_t m_frameCounter = 0;
    std::vector<TempSurfaceEntry> m_pool;
    bool m_initialised = false;
};

extern EffectsManager g_EffectsManager;

// The FX object's host when the value holds an EffectInstance whose host is
// a FilterHost; else null.
FilterHost* FilterHost_FromValue(const RValue* value);
// The EffectInstance a value holds, or null.
EffectInstance* EffectInstance_FromValue(const RValue* value);
// Calls the object's member `method` when it is a method value, with the
// object as self; the result is released.
void EffectsManager_CallObjectEvent(ZZObjectBase* object, const char* method, int argc, RValue* args);
// The struct's own member cell of that name, or null (found says which).
RValue* EffectsManager_GetMember(ZZObjectBase* object, const char* name, bool* found);
// Calls the method `name` of every effect of the room (null: the current
// room), only on visible layers when asked.
void EffectsManager_BroadcastRoomEvent(const char* name, CRoom* room, bool visibleOnly);

// The layer walks' effect events around one layer in a pass (type,
// subtype): "layer_begin" when the layer's effect is an enabled filter, and
// "layer_end" on that same filter at End (or when the scope closes), also
// when the layer went in between.
class LayerEffectScope {
public:
    LayerEffectScope(CLayer* layer, int32_t type, int32_t subtype);
    ~LayerEffectScope() { End(); }
    LayerEffectScope(const LayerEffectScope&) = delete;
    LayerEffectScope& operator=(const LayerEffectScope&) = delete;
    void End();

private:
    FilterHost* m_host = nullptr;
    int32_t m_layerId = -1;
    int32_t m_type = 0;
    int32_t m_subtype = 0;
};

// The filter host's drawing around one layer (self = the host).
void FilterHost_LayerBegin(FilterHost* host);
void FilterHost_LayerEnd(FilterHost* host);
// A float parameter's value after time modulation with the period at t seconds.
double Effect_TimeModulate(double value, float period, double seconds);
