// CObject and the object table: instance lists, ancestry, event lookups and
// the table queries. Loading is Object_Load.cpp.
#include "Files/Object/Object_Class.h"
#include "Files/Base/AssetNames.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Instance/CInstance.h"
#include "Platform/CHash.h"
#include "Platform/MemoryManager.h"

namespace {

CHash<int32_t, CObject*>* s_objects = nullptr;
int32_t s_objectCount = 0;
int32_t s_internalIndex = -1;

constexpr char kInternalPrefix[] = "__ZZInternalObject__";

} // namespace

void Object_TableInsert(CObject* object) {
    AssetNames_Changed();
    if (s_objects == nullptr) Object_InitMap();
    if (s_objects != nullptr) s_objects->Insert(object->m_Index, object);
}
void Object_SetCount(int32_t count) {
    s_objectCount = count;
    AssetNames_Changed();
}
void Object_SetInternalIndex(int32_t index) { s_internalIndex = index; }

namespace {

// Whether the node is one of its instance's built-in nodes (not freed here).
bool IsBuiltIn(const CObjectInstanceNode* node) {
    const CInstance* instance = node->instance;
    return node == &instance->i_objectnode || node == &instance->i_treenode;
}

// Links a node that no list holds at the list's end.
[[gnu::always_inline]] inline void LinkAtEnd(CObjectInstanceList& list, CObjectInstanceNode* node) {
    node->list = &list;
    node->next = nullptr;
    node->prev = list.last;
    if (list.last != nullptr)
        list.last->next = node;
    else
        list.first = node;
    list.last = node;
    ++list.count;
}

// Takes a node the list holds out of its chain (its own links are left).
[[gnu::always_inline]] inline void UnlinkFromChain(CObjectInstanceList& list, CObjectInstanceNode* node) {
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        list.first = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        list.last = node->prev;
    --list.count;
}

// A built-in node taken out of its list is free again.
[[gnu::always_inline]] inline void ClearBuiltInNode(CObjectInstanceNode* node) {
    node->list = nullptr;
    node->next = node->prev = nullptr;
}

// An append that cannot use the instance's own node (none was given, or it
// is in a list already): a node of its own, and the duplicate mark when the
// instance now stands in the list twice.
[[gnu::noinline]] void AppendInNewNode(CObjectInstanceList& list, CInstance* instance, CObjectInstanceNode* own) {
    if (own != nullptr || instance->i_objectnode.list == &list || instance->i_treenode.list == &list)
        instance->i_listDuplicates = true;
    auto* node = static_cast<CObjectInstanceNode*>(
        MemoryManager::Alloc(sizeof(CObjectInstanceNode), __FILE__, __LINE__, true));
    if (node == nullptr) return;
    node->instance = instance;
    LinkAtEnd(list, node);
}

// Appends the instance in its own node `own` when that node is free, else in
// a node of its own. Taken in line where an instance joins its object's
// lists, two appends an instance made.
[[gnu::always_inline]] inline void AppendInstance(CObjectInstanceList& list, CInstance* instance,
                                                  CObjectInstanceNode* own) {
    Instance_NoteLinked(instance);
    if (__builtin_expect(own != nullptr && own->list == nullptr, 1))
        LinkAtEnd(list, own);
    else
        AppendInNewNode(list, instance, own);
}

// The removal that must search the list: the instance may stand in it more
// than once, or in a node of its own.
[[gnu::noinline]] bool RemoveBySearch(CObjectInstanceList& list, CInstance* instance) {
    CObjectInstanceNode* node = list.first;
    while (node != nullptr && node->instance != instance) node = node->next;
    if (node == nullptr) return false;
    list.RemoveNode(node);
    return true;
}

// Removes the first node holding the instance; false when none does. A
// built-in node in this list is the instance's only node here unless
// duplicates were ever made, and then needs no search. Taken in line where
// an instance leaves its object's lists.
[[gnu::always_inline]] inline bool RemoveInstanceFrom(CObjectInstanceList& list, CInstance* instance) {
    if (__builtin_expect(!instance->i_listDuplicates, 1)) {
        CObjectInstanceNode* node = instance->i_objectnode.list == &list ? &instance->i_objectnode
                                    : instance->i_treenode.list == &list ? &instance->i_treenode
                                                                         : nullptr;
        if (node != nullptr) {
            UnlinkFromChain(list, node);
            ClearBuiltInNode(node);
            return true;
        }
    }
    return RemoveBySearch(list, instance);
}

} // namespace

void CObjectInstanceList::Append(CInstance* instance, CObjectInstanceNode* own) {
    AppendInstance(*this, instance, own);
}

bool CObjectInstanceList::Remove(CInstance* instance) { return RemoveInstanceFrom(*this, instance); }

void CObjectInstanceList::RemoveNode(CObjectInstanceNode* node) {
    UnlinkFromChain(*this, node);
    if (IsBuiltIn(node))
        ClearBuiltInNode(node);
    else
        MemoryManager::Free(node);
}

void CObjectInstanceList::Clear() {
    for (CObjectInstanceNode* node = first; node != nullptr;) {
        CObjectInstanceNode* next = node->next;
        if (IsBuiltIn(node)) {
            node->list = nullptr;
            node->next = node->prev = nullptr;
        } else {
            MemoryManager::Free(node);
        }
        node = next;
    }
    first = last = nullptr;
    count = 0;
}

CObject::CObject(int32_t index) : m_Index(index) { Clear(); }

CObject::~CObject() { Clear(); }

void CObject::Clear() {
    MemoryManager::Free(m_pName);
    m_pName = nullptr;
    MemoryManager::Free(m_pShapePoints);
    m_pShapePoints = nullptr;
    m_ShapePointCount = 0;
    m_Flags = OBJFLAG_VISIBLE | OBJFLAG_IN_TREES;
    m_SpriteIndex = -1;
    m_Depth = 0;
    m_ParentIndex = -1;
    m_MaskIndex = -1;
    m_pParent = nullptr;
    m_Instances.Clear();
    m_InstancesRecursive.Clear();
    for (int32_t i = 0; i < m_Events.capacity; ++i) m_Events.entries[i].hash = 0;
    m_Events.count = 0;
    m_FirstSubtypesCount = -1;
    // Each record made its code unit for itself alone, so the two go together.
    for (CEvent* event = m_pOwnEvents; event != nullptr;) {
        CEvent* next = event->nextOwned;
        delete event->code;
        delete event;
        event = next;
    }
    m_pOwnEvents = nullptr;
}

CEvent* CObject::SearchEvent(int32_t type, int32_t subtype) const {
    int32_t i = m_Events.Find(Event_Key(type, subtype));
    return i < 0 ? nullptr : m_Events.entries[i].value;
}

void CObject::CopyFirstSubtypes() const {
    for (int32_t type = 0; type < EVENT_TYPE_COUNT; ++type) m_FirstSubtypes[type] = SearchEvent(type, 0);
    m_TypesHandled = 0;
    for (int32_t i = 0; i < m_Events.capacity; ++i) {
        const auto& entry = m_Events.entries[i];
        const int32_t type = Event_TypeOfKey(entry.key);
        if (entry.hash != 0 && type >= 0 && type < EVENT_TYPE_COUNT) m_TypesHandled |= 1u << type;
    }
    m_FirstSubtypesCount = m_Events.count;
}

CEvent* CObject::FindOwnEvent(int32_t type, int32_t subtype) const {
    CEvent* event = FindEvent(type, subtype);
    return event != nullptr && event->owner == m_Index ? event : nullptr;
}

bool CObject::IsDescendantOf(int32_t index) const {
    // Bounded by the object count, so a damaged parent chain cannot loop.
    int32_t steps = Object_Count() + 1;
    for (CObject* o = ObjectMap_Find(m_ParentIndex); o != nullptr && steps-- > 0;
         o = ObjectMap_Find(o->m_ParentIndex)) {
        if (o->m_Index == index) return true;
    }
    return false;
}

void CObject::AddInstance(CInstance* instance) {
    AppendInstance(m_Instances, instance, &instance->i_objectnode);
    AppendInstance(m_InstancesRecursive, instance, &instance->i_treenode);
    // Bounded by the object count, so a damaged parent chain cannot loop.
    int32_t steps = s_objectCount;
    for (CObject* o = m_pParent; o != nullptr && steps-- > 0; o = o->m_pParent)
        AppendInstance(o->m_InstancesRecursive, instance, nullptr);
}

void CObject::RemoveInstance(CInstance* instance) {
    RemoveInstanceFrom(m_Instances, instance);
    RemoveInstanceFrom(m_InstancesRecursive, instance);
    int32_t steps = s_objectCount;
    for (CObject* o = m_pParent; o != nullptr && steps-- > 0; o = o->m_pParent)
        RemoveInstanceFrom(o->m_InstancesRecursive, instance);
}

void CObject::RemoveInstanceEverywhere(CInstance* instance) {
    while (m_Instances.Remove(instance)) {
    }
    int32_t steps = Object_Count() + 1;
    for (CObject* o = this; o != nullptr && steps-- > 0; o = o->m_pParent)
        while (o->m_InstancesRecursive.Remove(instance)) {
        }
}

void CObject::MarkCollisionChildren() {
    if ((m_Flags & (OBJFLAG_COLLISION | OBJFLAG_COLLISION_CHILD)) != 0) return;
    m_Flags |= OBJFLAG_COLLISION_CHILD;
    for (int32_t i = 0; i < m_Children.capacity; ++i) {
        const auto& entry = m_Children.entries[i];
        if (entry.hash != 0 && entry.value != nullptr) entry.value->MarkCollisionChildren();
    }
}

void Object_InitMap() {
    AssetNames_Changed();
    delete s_objects;
    s_objects = new CHash<int32_t, CObject*>(512);
    s_objectCount = 0;
    s_internalIndex = -1;
}

CObject* ObjectMap_Find(int32_t index) { return s_objects != nullptr ? s_objects->Find(index) : nullptr; }

bool Object_Exists(int32_t index) { return ObjectMap_Find(index) != nullptr; }

const char* Object_GetName(int32_t index) {
    CObject* object = ObjectMap_Find(index);
    return object != nullptr && object->m_pName != nullptr ? object->m_pName : "<undefined>";
}

void Object_ForEachRaw(void (*visit)(CObject*, void*), void* context) {
    if (s_objects == nullptr || s_objects->buckets == nullptr) return;
    for (int32_t b = 0; b <= s_objects->mask; ++b) {
        for (auto* node = s_objects->buckets[b].head; node != nullptr;) {
            auto* next = node->next;
            visit(node->value, context);
            node = next;
        }
    }
}

int32_t Object_FindByName(const char* name) {
    if (name == nullptr) return -1;
    int32_t found = -1;
    Object_ForEach([&](CObject* o) {
        if (found < 0 && o->m_pName != nullptr && std::strcmp(o->m_pName, name) == 0) found = o->m_Index;
    });
    return found;
}

int32_t Object_ListIndices(int32_t** out) {
    *out = nullptr;
    int32_t count = 0;
    Object_ForEach([&](CObject*) { ++count; });
    if (count == 0) return 0;
    auto* indices = static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t) * count, __FILE__, __LINE__, true));
    if (indices == nullptr) return 0;
    int32_t n = 0;
    Object_ForEach([&](CObject* o) {
        if (o->m_pName != nullptr && std::strncmp(o->m_pName, kInternalPrefix, sizeof kInternalPrefix - 1) == 0) return;
        indices[n++] = o->m_Index;
    });
    *out = indices;
    return n;
}

int32_t Object_Count() { return s_objectCount; }
int32_t Object_InternalIndex() { return s_internalIndex; }

CEvent* Object_FindEvent(int32_t index, int32_t type, int32_t subtype, int32_t* ownerOut) {
    CObject* object = ObjectMap_Find(index);
    CEvent* event = object != nullptr ? object->FindEvent(type, subtype) : nullptr;
    if (ownerOut != nullptr) *ownerOut = event != nullptr ? event->owner : index;
    return event;
}

void Object_ClearInstanceLists() {
    Object_ForEach([](CObject* o) {
        o->m_Instances.Clear();
        o->m_InstancesRecursive.Clear();
    });
}

void Object_Delete(int32_t index) {
    if (s_objects == nullptr) return;
    CObject* object = s_objects->Find(index);
    if (object == nullptr) return;
    AssetNames_Changed();
    s_objects->Delete(index);
    delete object;
}

void Object_FreeAll() {
    if (s_internalIndex >= 0) Object_Delete(s_internalIndex);
    s_internalIndex = -1;
    s_objectCount = 0;
    delete s_objects;
    s_objects = nullptr;
}

bool Object_Prepare() {
    g_TraceConsole->Output("Preparing %d objects:\n", s_objectCount);
    return true;
}
