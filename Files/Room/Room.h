#pragma once
// Rooms: the definitions read from the game file (with their instance
// records and creation code), the room order of the header, and the live
// rooms that hold the instances of the room being played. A definition is
// never played: the room start makes a live room from it.
#include <cstdint>
#include <vector>

#include "Platform/OpenHashMap.h"

class BufferStateStream;
class CCode;
class CInstance;
class CObject;
class CPhysicsWorld;
struct CLayer;
struct CLayerElement;

// One instance record of a room definition as the file stores it (48 bytes).
// After loading, the two code fields hold code-table slots; a record made at
// run time holds kRoomRecordNoCode in both.
struct RoomInstanceRecord {
    int32_t x;
    int32_t y;
    int32_t objectIndex;  // negative: the record places nothing
    int32_t id;
    int32_t creationCode;
    float scaleX;
    float scaleY;
    float imageSpeed;
    int32_t imageIndex;
    uint32_t colour;  // low 24 bits blend, high 8 bits alpha x 255
    float rotation;
    int32_t preCreateCode;
};

constexpr int32_t kRoomRecordNoCode = -1;

// A room's intrusive instance list, linked through CInstance::i_next/i_prev.
struct CRoomInstanceList {
    CInstance* m_pFirst = nullptr;
    CInstance* m_pLast = nullptr;
    int32_t m_Count = 0;

    void Append(CInstance* instance);
    void Prepend(CInstance* instance);
    void Unlink(CInstance* instance);
    bool Contains(const CInstance* instance) const;
};

// One view slot; views stay settings until rendering exists.
struct RoomView {
    bool visible = false;
    float viewX = 0, viewY = 0, viewW = 640, viewH = 480;
    int32_t portX = 0, portY = 0, portW = 640, portH = 480;
    float angle = 0;
    int32_t borderH = 32, borderV = 32;
    int32_t speedH = -1, speedV = -1;
    int32_t objectFollowed = -1;
    int32_t surfaceId = -1;
    int32_t cameraId = -1;
};

constexpr int kRoomViewCount = 8;

class CRoom {
public:
    CRoom();
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Settings and instances of a new live room from its definition; with
    // `createInstances` the records become instances awaiting create.
    void CreateFromDefinition(const CRoom* definition, bool createInstances);
    // Appends an instance record of the object at (x, y) truncated, with
    // the next instance id, to a private copy of the records; the new id.
    int32_t AddInstanceRecord(int32_t objectIndex, float x, float y);
    // The definition places no instance any more.
    void ClearInstanceRecords();
    // The records of another definition as a private copy of this one's.
    void CopyInstanceRecords(const CRoom* definition);
    // A new instance of the object at (x, y), with the next instance id.
    CInstance* AddInstance(int32_t objectIndex, float x, float y);
    // The same for an object the caller found (it exists), at a depth.
    CInstance* AddInstanceAtDepth(float depth, CObject* object, float x, float y);
    // On the given layer at its depth; null (and no id used) without a layer.
    CInstance* AddInstanceOnLayer(CLayer* layer, CObject* object, float x, float y);
    // An instance that is already built (instance_copy, carried instances).
    void AddExistingInstance(CInstance* instance);
    void RemoveInstance(CInstance* instance, bool deleteIt, bool removeFromLayer, bool checkMembership);
    // Out of the room without being deleted (persistent instances leaving).
    void DetachInstance(CInstance* instance);
    // Out of whichever list holds it; id map, layer and collision untouched.
    void UnlinkInstance(CInstance* instance);
    void RemoveMarkedInstances(bool force);
    // Logs the active instances: address, depth and object name, one line
    // each, at most 1000 of them.
    void DumpActiveList();
    void UpdateActivation();
    // Scrolls the layers and animates their elements, once per frame.
    void UpdateLayers();
    // At room start: activates every element, puts every live instance on a
    // layer and drops placeholders that found no instance.
    void ActivateLayerElements();
    void PerformCleanUpPersistent();
    // Tears the room down: clean-up events, then every instance goes.
    void Free();
    // Every instance leaves the room, its layer, the instance map and the
    // pending lists and goes to the collector, with no event (a saved game
    // replacing the room).
    void DeleteInstances();
    // Writes the room's section of a saved game (RoomSave.h reads it). The
    // physics world is not saved: the caller reports a room that has one.
    void SaveState(BufferStateStream& stream);

    char* m_name = nullptr;
    char* m_caption = nullptr;
    int32_t m_speed = 30;
    int32_t m_width = 640;
    int32_t m_height = 480;
    bool m_persistent = false;
    uint32_t m_colour = 0xC0C0C0;
    bool m_showColour = true;
    bool m_viewsEnabled = false;
    bool m_clearViewBackground = false;
    bool m_clearDisplayBuffer = false;
    RoomView m_views[kRoomViewCount];
    CCode* m_pCreationCode = nullptr;  // shared by every copy of the definition
    bool m_ownsCreationCode = false;   // set on the definition only
    bool m_physicsWorld = false;
    int32_t m_gravityX = 0;  // whole units
    int32_t m_gravityY = 0;
    float m_pixelsToMetres = 0;
    // The room's physics world (owned), null without one: a definition's is
    // made from its record, a live room's is a copy of its definition's or
    // made by physics_world_create.
    CPhysicsWorld* m_pPhysicsWorld = nullptr;
    CRoomInstanceList m_Active;
    CRoomInstanceList m_Deactive;
    // Ids of the instances made from the records, whose create events are due.
    int32_t* m_idsAwaitingCreate = nullptr;
    int32_t m_idsAwaitingCreateCount = 0;
    // Pointers to the records, owned. A loaded definition's records lie in
    // game-file memory; records made or copied at run time follow the
    // pointers in the same block.
    RoomInstanceRecord** m_instanceRecords = nullptr;
    int32_t m_instanceRecordCount = 0;
    // The layers, lowest depth first, and the maps that find layers,
    // elements and the instance element of an instance id.
    CLayer* m_pFirstLayer = nullptr;
    CLayer* m_pLastLayer = nullptr;
    int32_t m_LayerCount = 0;
    OpenHashMap<int32_t, CLayer*> m_LayerLookup{8};
    OpenHashMap<int32_t, CLayerElement*, SequentialIdHashTraits> m_ElementLookup{8};
    CLayerElement* m_pLastElementLookedUp = nullptr;
    OpenHashMap<int32_t, CLayerElement*, SequentialIdHashTraits> m_InstanceElementLookup{8};
    // Ids of the layers that carry an effect, which the effects manager
    // steps and tells of room start and end; ids of layers gone are skipped.
    std::vector<int32_t> m_effectLayers;
    // Ids of the active sequence elements, in the order they started.
    std::vector<int32_t> m_sequenceElements;
    void AddEffectLayer(int32_t layerId);
    // The last id takes the removed one's place.
    void RemoveEffectLayer(int32_t layerId);
    void ClearEffectLayers() { m_effectLayers.clear(); }
};

// ---- The definition table and the room order ----
void Room_Init();
bool Room_Prepare();
// The ROOM chunk reader.
bool Room_Load(uint8_t* data, uint32_t size, uint8_t* image);
// Releases every live room, every definition and the order.
void Room_Free();
// At shutdown: Room_Free, and the count of drawn frames starts again at 0.
void Room_Shutdown();
// The loader's access to the table: resize (new slots empty) and fill a slot.
bool Room_SetDefinitionCount(int32_t count);
void Room_SetDefinition(int32_t index, CRoom* room);
// Puts a new definition into an existing slot at run time; the one it
// replaces is kept until the table is freed.
void Room_ReplaceDefinition(int32_t index, CRoom* room);
int32_t Room_Count();
bool Room_Exists(int32_t index);
CRoom* Room_GetDefinition(int32_t index);
// "<undefined>" when the room does not exist.
const char* Room_GetName(int32_t index);
// At room start: the screen and the window take the size of the union of
// the visible views' ports, at least 8 x 8, or of the room when views are
// off; limited to the display, and left alone when the window has it.
void Room_SetupWindowSize();
int32_t Room_Find(const char* name);
// The index whose slot holds that very definition, -1 when none does.
int32_t Room_IndexOfDefinition(const CRoom* room);
// The number of slots that hold a definition.
int32_t Room_CountDefined();
// Appends the index of every existing room, in index order.
void Room_CollectIndices(std::vector<int32_t>& indices);
// A new empty definition named "__newroom<n>" at the end of the table, n
// its index; -1 when there is no memory for it.
int32_t Room_Add();
// A copy of the source definition at a new index, or -1 without a source.
int32_t Room_Duplicate(int32_t source);
// The destination's definition becomes a copy of the source's; false when
// either does not exist. A room assigned onto itself stays as it was.
bool Room_Assign(int32_t destination, int32_t source);
void RoomOrder_Load(const uint8_t* header, int formatVersion);
// -1 for an empty order.
int32_t Room_First();
int32_t Room_Last();
int32_t Room_Previous(int32_t room);
int32_t Room_Next(int32_t room);
int32_t Room_GetLastInstanceId();
void Room_SetLastInstanceId(int32_t id);

// `transition_kind`: the transition the next room change shows (0 none).
extern int32_t Room_TransitionKind;

// Instances marked for deletion since the last removal; marking code counts
// here so that RemoveMarkedInstances walks the lists only when needed.
void Room_NoteMarked();
// Managed instances whose destroy waits for its rollback frame to be
// confirmed; RemoveMarkedInstances carries them out.
void Room_NotePendingDestroy();

// The window rectangle the room is shown in, set when the window is sized.
struct RoomWindowRect {
    int left;
    int top;
    int right;
    int bottom;
};
extern RoomWindowRect g_RoomWindowRect;

// ---- Live rooms ----
// Indexed by room index; an entry is kept while its room is persistent.
CRoom* Room_GetLive(int32_t index);
void Room_SetLive(int32_t index, CRoom* room);
int32_t Room_LiveCount();
void Room_ResizeLive(int32_t count);
void Room_FreeLive();
