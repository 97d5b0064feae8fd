#pragma once
// Layers and their elements. Every room owns a list of layers sorted by
// depth (lowest depth first, drawn last); every layer owns a list of
// elements: backgrounds, instances, sprites, tilemaps, particle systems,
// single tiles, sequences and texts. Layers and elements come from per-kind
// pools and are found by id through the room's maps.
//
// Invariants:
// - The room's list is sorted by ascending depth; a new layer goes after the
//   layers of its depth.
// - Every layer is in the room's layer-id map, every element in the element
//   map, every instance element in the instance-element map.
// - Within a layer: first the instance elements of instances that are not
//   deactivated (and unbound ones), then the other elements, then the
//   instance elements of deactivated instances.
// - An instance is on at most one layer: INSTFLAG_ON_LAYER, its layer id
//   names the layer and exactly one instance element carries it.
#include <cstdint>

#include "Files/Code/RValue.h"

class CInstance;
class CRoom;
class Layer_GCProxy;
struct CLayer;

enum LayerElementKind : int32_t {
    LAYER_ELEMENT_BACKGROUND = 1,
    LAYER_ELEMENT_INSTANCE = 2,
    LAYER_ELEMENT_OLD_TILEMAP = 3,
    LAYER_ELEMENT_SPRITE = 4,
    LAYER_ELEMENT_TILEMAP = 5,
    LAYER_ELEMENT_PARTICLE_SYSTEM = 6,
    LAYER_ELEMENT_TILE = 7,
    LAYER_ELEMENT_SEQUENCE = 8,
    LAYER_ELEMENT_TEXT = 9,
};

// Layer kinds by name: ordinary ones are drawn in the views; a "gui_layer"
// in each view's port pixel space; a "gui_gui_layer" only in the GUI pass.
constexpr int32_t LAYER_KIND_ORDINARY = 1;
constexpr int32_t LAYER_KIND_GUI = 2;
constexpr int32_t LAYER_KIND_GUI_ONLY = 4;

// The common head of every element kind.
struct CLayerElement {
    int32_t m_type = 0;
    int32_t m_id = -1;
    bool m_active = false;
    const char* m_name = nullptr;  // the layer's or in game-file memory, never owned
    CLayer* m_layer = nullptr;
    CLayerElement* m_next = nullptr;
    CLayerElement* m_prev = nullptr;
};

struct BackgroundData {
    bool visible = true;
    bool foreground = false;
    int32_t spriteIndex = -1;
    bool htiled = false;
    bool vtiled = false;
    float xscale = 1;
    float yscale = 1;
    bool stretch = false;
    int32_t blend = 0xFFFFFF;
    float alpha = 1;
    float imageIndex = 0;
    float imageSpeed = 1;
    int32_t speedType = 0;  // 0 frames per second, 1 frames per game frame
};

struct CLayerBackgroundElement : CLayerElement {
    BackgroundData* m_data = nullptr;  // owned
};

struct CLayerInstanceElement : CLayerElement {
    int32_t m_instanceId = -1;
    CInstance* m_instance = nullptr;  // null while a placeholder
};

// A legacy tile as rooms of old kept them: one region of a sprite's image
// at a position (48 bytes; the colour holds the alpha x 255 in its top byte).
struct RoomTileRecord {
    float x = 0, y = 0;
    int32_t spriteIndex = -1;
    int32_t sourceX = 0, sourceY = 0;
    int32_t width = 0, height = 0;
    int32_t reserved[2] = {0, 0};
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;
};

// The tile records an old-tilemap element owns.
struct RoomTileList {
    int32_t count = 0;
    RoomTileRecord* records = nullptr;  // count records, owned
};

// Up to 32 tiles ready to draw, filled from the records when the element is
// activated: the record's first eleven words, then its colour split into
// blend and alpha.
constexpr int32_t kTileBlockSlots = 32;
struct TileSlot {
    RoomTileRecord tile;  // the colour word is not read from a slot
    int32_t blend = 0xFFFFFF;
    float alpha = 1;
    bool visible = false;
};
struct TileBlock {
    TileSlot slots[kTileBlockSlots];
    int32_t used = 0;
    TileBlock* m_next = nullptr;
    TileBlock* m_prev = nullptr;
};

struct CLayerOldTilemapElement : CLayerElement {
    RoomTileList* m_tiles = nullptr;  // owned
    int32_t m_tileCount = 0;
    TileBlock* m_firstBlock = nullptr;  // pooled, while active
    TileBlock* m_lastBlock = nullptr;
    int32_t m_blockCount = 0;
    int32_t m_blockStorage = 1;
};

struct CLayerSpriteElement : CLayerElement {
    int32_t m_spriteIndex = -1;
    float m_headPosition = 0;
    float m_headDirection = 1;
    float m_imageIndex = 0;
    float m_imageSpeed = 1;
    int32_t m_speedType = 0;
    float m_xscale = 1, m_yscale = 1;
    float m_angle = 0;
    int32_t m_blend = static_cast<int32_t>(0xFFFFFFFF);
    float m_alpha = 1;
    float m_x = 0, m_y = 0;
};

struct CLayerTilemapElement : CLayerElement {
    int32_t m_tilesetIndex = -1;
    float m_x = 0, m_y = 0;
    int32_t m_width = 0, m_height = 0;  // in cells
    float m_frame = 0;                  // animation frame
    uint32_t* m_cells = nullptr;        // row-major; owned unless in game-file memory
    uint32_t m_mask = 0x7FFFFFFF;
};

struct CLayerParticleElement : CLayerElement {
    int32_t m_systemId = -1;     // the particle system made for it; -1 none yet
    int32_t m_assetIndex = -1;
    float m_xscale = 1, m_yscale = 1;
    float m_angle = 0;
    int32_t m_blend = 0xFFFFFF;
    float m_alpha = 1;
    float m_x = 0, m_y = 0;
};

struct CLayerTileElement : CLayerElement {
    bool m_visible = false;
    int32_t m_index = -1;  // sprite or tileset
    float m_x = 0, m_y = 0;
    int32_t m_width = 0, m_height = 0;
    float m_xscale = 1, m_yscale = 1;
    float m_spare = 0;
    int32_t m_blend = static_cast<int32_t>(0xFFFFFFFF);
    float m_alpha = 1;
    int32_t m_sourceX = 0, m_sourceY = 0;
};

struct CLayerSequenceElement : CLayerElement {
    int32_t m_sequenceIndex = -1;
    int32_t m_instanceId = -1;
    float m_speed = 1;
    int32_t m_speedType = 0;
    float m_xscale = 1, m_yscale = 1;
    float m_angle = 0;
    int32_t m_blend = static_cast<int32_t>(0xFFFFFFFF);
    float m_alpha = 1;
    float m_x = 0, m_y = 0;
    float m_headPosition = 0;
    uint64_t m_changed = 0;
};

struct CLayerTextElement : CLayerElement {
    float m_x = 0, m_y = 0;
    int32_t m_fontIndex = -1;
    float m_xscale = 1, m_yscale = 1;
    float m_angle = 0;
    int32_t m_blend = 0xFFFFFF;
    float m_alpha = 1;
    float m_xorigin = 0, m_yorigin = 0;
    const char* m_text = nullptr;  // owned unless in game-file memory
    int32_t m_alignment = 0;
    float m_charSpacing = 0, m_lineSpacing = 0;
    float m_frameWidth = -1, m_frameHeight = -1;
    bool m_wrap = false;
};

struct LayerEffectParam {
    char* name = nullptr;
    int32_t kind = 0;  // 1 floats, 4 strings
    int32_t count = 0;
    float* floats = nullptr;
    char** strings = nullptr;
};

struct LayerEffectInfo {
    char* type = nullptr;
    int32_t paramCount = 0;
    LayerEffectParam* params = nullptr;
    bool affectsThisLayerOnly = true;
};

struct CLayer {
    int32_t m_id = -1;
    int32_t m_depth = 0;
    float m_x = 0, m_y = 0;
    float m_hspeed = 0, m_vspeed = 0;
    bool m_visible = true;
    bool m_beingDestroyed = false;
    bool m_dynamic = false;
    int32_t m_kind = LAYER_KIND_ORDINARY;
    const char* m_name = nullptr;  // owned unless in game-file memory
    RValue m_beginScript;          // number -1: none
    RValue m_endScript;
    bool m_effectWasEnabled = true;
    bool m_effectEnabled = true;
    RValue m_effect;  // undefined: none
    LayerEffectInfo* m_effectInfo = nullptr;
    int32_t m_shader = -1;
    int32_t m_effectSystem = -1;  // the particle system effect_create_layer made for it
    CLayerElement* m_firstElement = nullptr;
    CLayerElement* m_lastElement = nullptr;
    int32_t m_elementCount = 0;
    // How many of them are instance elements: a layer of nothing else has
    // nothing for the frame's animation of elements to walk.
    int32_t m_instanceElementCount = 0;
    CLayer* m_next = nullptr;
    CLayer* m_prev = nullptr;
    // Made with the first object-valued script or effect; see LayerScripts.h.
    Layer_GCProxy* m_gcProxy = nullptr;

    CLayer();
    // Validated as script references (a bad one is reported as a runtime
    // error and not stored).
    void SetBeginScript(const RValue* value);
    void SetEndScript(const RValue* value);
    // The effect value (undefined: none), kept visible to the collector.
    void SetEffect(const RValue* value);
};

// The kind a layer's name gives it.
int32_t Layer_KindFromName(const char* name);

// ---- Pools and ids ----
void Layer_InitPools();
void Layer_FreePools();
CLayer* Layer_NewLayer();
CLayerBackgroundElement* Layer_NewBackgroundElement();
CLayerInstanceElement* Layer_NewInstanceElement();
CLayerOldTilemapElement* Layer_NewOldTilemapElement();
TileBlock* Layer_NewTileBlock();
// An owned list of count records at their defaults, and its release.
RoomTileList* Layer_NewTileList(int32_t count);
void Layer_FreeTileList(RoomTileList* list);
void Layer_ReleaseTileBlock(TileBlock* block);
CLayerSpriteElement* Layer_NewSpriteElement();
CLayerTilemapElement* Layer_NewTilemapElement();
CLayerParticleElement* Layer_NewParticleSystemElement();
CLayerTileElement* Layer_NewTileElement();
CLayerSequenceElement* Layer_NewSequenceElement();
CLayerTextElement* Layer_NewTextElement();
// Resets the element to its pooled values and gives it back.
void Layer_ReleaseElement(CLayerElement* element);
void Layer_ReleaseLayer(CLayer* layer);
// The next process-wide element id.
int32_t Layer_NextElementId();
// Layer ids made at run time come after every id of the game file.
int32_t Layer_NextRuntimeId();
void Layer_RaiseHighestFileId(int32_t id);
void Layer_SetHighestFileId(int32_t id);
int32_t Layer_GetHighestFileId();

// ---- Lookup ----
CLayer* Layer_FindById(CRoom* room, int32_t id);
// Ignoring ASCII case.
CLayer* Layer_FindByName(CRoom* room, const char* name);
// The first layer of exactly that depth (dynamic only when asked).
CLayer* Layer_FindAtDepth(CRoom* room, int32_t depth, bool dynamicOnly);
CLayer* Layer_GetByIndex(CRoom* room, int32_t n);
int32_t Layer_Count(CRoom* room);
// Whether the room has a layer of that id.
bool Room_HasLayer(CRoom* room, int32_t layerId);
// Whether the layer of that id in the current room was made for a depth.
bool Layer_IsDynamic(int32_t layerId);
// The room the layer built-ins act on.
CRoom* Layer_GetTargetRoom();
extern int32_t Layer_TargetRoomIndex;

// ---- Layers ----
CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name);
CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth);
// Links the layer after every layer of lower or equal depth.
void Layer_InsertByDepth(CRoom* room, CLayer* layer);
void Layer_SetName(CLayer* layer, const char* name);
void Layer_Destroy(CRoom* room, int32_t layerId);
void Layer_FreeResources(CLayer* layer);
// Every layer of the room goes; instances stay alive.
void Layer_FreeAll(CRoom* room);
void Layer_ChangeDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge);
// Consistency check: the list is sorted by depth from the head.
bool Layer_CheckSorted(CRoom* room);

// ---- Elements ----
// The frames a background or sprite element animates over: 0 for a missing
// sprite, else its frame count (a skeleton sprite's default animation).
int32_t Layer_GetSpriteFrameCount(int32_t spriteIndex);
// Sets a sprite element's image index as scripts give it: stored as given
// for a sprite with frames of its own (the room's update wraps it as it
// animates); for a sprite built from a sequence, wrapped into the keyframes
// of its sprite-frames track, and the element's head position moved to the
// place in that track the index stands for.
void Layer_SetSpriteElementIndex(CLayerSpriteElement* element, float imageIndex);
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool activate);
// As Layer_AddElement on the layer of exactly that depth: with `create`, only
// dynamic layers count and one is made at that depth when there is none;
// without, the first layer of the depth. -1 when there is no such layer.
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool activate, bool create);
// Links the element into the layer (at its end when `append`) and enters it
// in the room's element map, and an instance element in the room's map by
// instance id as well.
void Layer_InsertElement(CRoom* room, CLayer* layer, CLayerElement* element, bool append);
// The same but for the map by instance id: for an instance element whose
// entry there the caller has made already.
void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElement* element, bool append);
CLayerElement* Layer_FindElement(CRoom* room, int32_t id, CLayer** layer);
CLayerElement* Layer_FindElementByName(CRoom* room, const char* name, CLayer** layer);
void Layer_ActivateElement(CRoom* room, CLayer* layer, CLayerElement* element);
void Layer_DeactivateElement(CRoom* room, CLayerElement* element);
void Layer_RemoveElement(CRoom* room, int32_t id, bool removeEmptyDynamic, bool destroyContents);
void Layer_RemoveElementRecord(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyContents);
// Takes the element off its list without releasing it.
void Layer_UnlinkElement(CLayer* layer, CLayerElement* element);
// Puts the element on another layer of the room as a new element goes
// there; an instance element's instance follows it. Nothing when it is
// already there.
void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* layer);

// ---- Instances on layers ----
// Puts an instance on the layer of its layer id, else on one at its depth.
void Layer_PlaceInstance(CRoom* room, CInstance* instance);
void Layer_AddInstance(CRoom* room, CLayer* layer, CInstance* instance);
// Takes an instance off its layer.
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance);
void Layer_RemoveInstanceById(CRoom* room, CLayer* layer, int32_t instanceId);
void Layer_RepositionInstanceElement(CRoom* room, CInstance* instance);
// After the instance's depth changed.
void Layer_UpdateInstanceDepth(CRoom* room, CInstance* instance);
int32_t Layer_GetInstanceLayerId(CRoom* room, int32_t instanceId);
void Layer_MoveDeactivatedInstancesToEnd(CLayer* layer);
// Sets the on-a-layer and GUI flags of an instance bound to a layer of that kind.
void Layer_SetInstanceFlags(CInstance* instance, int32_t kind);

// ---- The game file and live copies ----
// Builds a definition's layers from a layers list in the game file; false
// when the list is damaged (a message says where).
bool Layer_BuildFromChunk(CRoom* room, uint32_t listOffset, int32_t roomIndex);
void Layer_CopyRoomLayers(CRoom* room, const CRoom* definition);
// Expands run-length tile data into `count` words; the number of words
// produced (never more than count). `end` bounds the packets read.
int32_t TileData_Decompress(const uint8_t* packets, const uint8_t* end, uint32_t* out, int32_t count);

// Registers the layer and tilemap built-ins.
void Layer_RegisterFunctions();
