// The collision index: three R-trees of instance boxes, the dirty list of
// instances whose entry must follow their box, the collision-event list of
// instances that search for partners in the next pass, and the pass itself.
// Both lists are circular with a head; queuing a node again moves it to the
// front, so the most recently queued instance comes first.
#include "Files/Instance/CollisionIndex.h"

#include <cmath>
#include <new>

#include "Files/Base/Profiler.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Option/Options.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int32_t kTreeCount = 3;
constexpr int32_t kPageNodes = 1024;
// Collision_InsertForQuery refuses an instance that carries any of these flags.
// INSTFLAG_IN_COLLISION_TREE is among them so that an instance already indexed does not get a
// second entry.
constexpr uint32_t kDefaultExclusion = INSTFLAG_MARKED | INSTFLAG_DEACTIVATED | INSTFLAG_IN_COLLISION_TREE |
                                       INSTFLAG_DESTROY_PENDING;

CollisionTree* s_trees[kTreeCount] = {nullptr, nullptr, nullptr};
CollisionListNode s_dirty;
CollisionListNode s_events;
// Set once a query names every instance; from then on Collision_BelongsInTree accepts any instance
// that has an object.
bool s_keepAll = false;
uint32_t s_exclusion = kDefaultExclusion;
// The number of the current search round. An instance whose i_collisionpass equals it has already
// done its own search in this pass.
int32_t s_passCounter = 0;
int32_t s_lastPairCount = 0;

// Two overlapping instances, noted while the trees are searched and dispatched after all searches
// are done, so that no event runs in the middle of a search.
struct Pair {
    CInstance* a;
    CInstance* b;
};
Pair* s_pairs = nullptr;
int32_t s_pairCount = 0;
int32_t s_pairCapacity = 0;


// An empty list is a head linked to itself. A head whose next is null has not been set up yet, so
// each function that works on a list calls this first.
void EnsureHead(CollisionListNode* head) {
    if (head->next == nullptr) head->next = head->prev = head;
}

// Both links are cleared because a null next is the sign of a node that is in no list; detaching
// such a node again does nothing.
void Detach(CollisionListNode* node) {
    if (node->next == nullptr) return;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->next = node->prev = nullptr;
}

void PushFront(CollisionListNode* head, CollisionListNode* node) {
    EnsureHead(head);
    // Already first: moving it would leave the list as it is. Every position
    // write of a moving instance queues it again, mostly right after the last.
    if (head->next == node) return;
    // No call to Instance_NoteLinked here: every caller has checked that the
    // instance has an object, and an instance the collector may free unread
    // has none (Unlink clears it; every path that gives it one again tells
    // the collector). A call here would make each position write save
    // registers on its way in.
    Detach(node);
    node->next = head->next;
    node->prev = head;
    // The old first node must be linked back to the new one before head->next is overwritten,
    // since head->next is the only way to reach it here.
    head->next->prev = node;
    head->next = node;
}

void PushBack(CollisionListNode* head, CollisionListNode* node) {
    EnsureHead(head);
    // Detaching first also takes the node out of a different list, so one call moves it from list
    // to list; Collision_PerformEvents empties its keep list this way.
    Detach(node);
    node->prev = head->prev;
    node->next = head;
    head->prev->next = node;
    head->prev = node;
}

void DetachAll(CollisionListNode* head) {
    EnsureHead(head);
    while (head->next != head) Detach(head->next);
}

// Deletes the trees but leaves the instances' INSTFLAG_IN_COLLISION_TREE as it is;
// Collision_RebuildIndex clears that flag itself.
void FreeTrees() {
    for (CollisionTree*& tree : s_trees) {
        delete tree;
        tree = nullptr;
    }
}

// True when the tree held the instance.
bool RemoveEntry(CollisionTree* tree, CInstance* instance, const float* box) {
    if (tree == nullptr || tree->m_root == nullptr) return false;
    // Remove returns false when it found and removed the entry, hence the negation.
    if (!tree->Remove(Collision_OrderedBox(box), instance, &tree->m_root)) return true;
    // Not under that box: any leaf may hold it.
    return tree->m_root->count > 0 &&
           !tree->Remove(CollisionTree::NodeCover(tree->m_root), instance, &tree->m_root);
}

// The instance's entry leaves whichever tree holds it: its layer may have
// changed its tree class since it went in, and an entry left behind would
// outlive the instance.
void RemoveFromTrees(CInstance* instance, const float* box) {
    const int32_t treeClass = Collision_InstanceTreeClass(instance);
    // The tree of the present class is the likely one; the others are tried only when it did not
    // hold the instance.
    if (RemoveEntry(s_trees[treeClass], instance, box)) return;
    for (int32_t c = 0; c < kTreeCount; ++c)
        if (c != treeClass && RemoveEntry(s_trees[c], instance, box)) return;
}

void AddPair(CInstance* a, CInstance* b) {
    if (s_pairCount == s_pairCapacity) {
        // Capacity starts at 64 and doubles: 0 gives 2 * 32 = 64, then 128, then 256. The array is
        // kept between passes, which reset only the count.
        int32_t grown = 2 * (s_pairCapacity > 32 ? s_pairCapacity : 32);
        auto* block = static_cast<Pair*>(MemoryManager::ReAlloc(s_pairs, sizeof(Pair) * grown, __FILE__, __LINE__));
        // When memory runs out this pair is dropped; s_pairs and the capacity change only after a
        // successful growth, so they stay in step.
        if (block == nullptr) return;
        s_pairs = block;
        s_pairCapacity = grown;
    }
    s_pairs[s_pairCount++] = {a, b};
}

// A handler on either side is enough, because DispatchPair runs the events of both sides.
bool HandlesEachOther(const CInstance* a, const CInstance* b) {
    return (a->i_object != nullptr && a->i_object->FindEvent(EVENT_COLLISION, b->i_objectindex) != nullptr) ||
           (b->i_object != nullptr && b->i_object->FindEvent(EVENT_COLLISION, a->i_objectindex) != nullptr);
}

bool GatherCandidate(CInstance* candidate, void* context) {
    auto* self = static_cast<CInstance*>(context);
    // Keeps a pair from being listed twice. If A and B overlap and both are queued, A's search
    // adds (A, B) and A is stamped; B's later search meets A, sees the current number and skips
    // it. An unqueued partner carries no fresh stamp and is still found.
    if (candidate == self || candidate->i_collisionpass == s_passCounter) return true;
    if (HandlesEachOther(self, candidate)) AddPair(self, candidate);
    return true;
}

// The path position goes back together with the coordinates, so that a following StepPath starts
// from the place the instance was returned to.
void MoveBack(CInstance* instance) {
    instance->SetPosition(instance->i_xprevious, instance->i_yprevious);
    if (instance->pPath != nullptr) instance->pPath->i_pathposition = instance->pPath->i_pathpositionprevious;
}

bool Solid(const CInstance* instance) { return (instance->m_Instflags & INSTFLAG_SOLID) != 0; }

void DispatchPair(CInstance* a, CInstance* b) {
    // Tested again at dispatch because the search compared boxes only, and because events of
    // earlier pairs may have moved either instance since.
    if (!a->CollisionInstance(b, false)) return;
    if (((a->m_Instflags | b->m_Instflags) & INSTFLAG_DEACTIVATED) != 0) return;
    ++s_lastPairCount;
    if (b->i_object != nullptr && (b->i_object->m_Flags & OBJFLAG_COLLISION) != 0)
        PushFront(&s_events, &b->i_collisionnode);
    // Read before the events run, which may change the flag; the same answer then governs both the
    // move back here and the second move below.
    const bool solid = Solid(a) || Solid(b);
    if (solid) {
        MoveBack(a);
        MoveBack(b);
    }
    Perform_Event(a, b, EVENT_COLLISION, b->i_objectindex);
    Perform_Event(b, a, EVENT_COLLISION, a->i_objectindex);
    // After the events a solid pair tries its step once more with the speeds the events left. With
    // previous x 10 and hspeed 4, an instance without a path goes back to 10, then to 14, and
    // returns to 10 if the two still meet. An event that set hspeed to 0 leaves it at 10.
    if (Option_WholePixelCollisions && solid) {
        a->StepPath();
        b->StepPath();
        a->SetPosition(a->i_x + a->i_hspeed, a->i_y + a->i_vspeed);
        b->SetPosition(b->i_x + b->i_hspeed, b->i_y + b->i_vspeed);
        if (a->CollisionInstance(b, true)) {
            MoveBack(a);
            MoveBack(b);
        }
    }
}

}  // namespace

CollisionTree* Collision_GetTree(int32_t treeClass) {
    // A class out of range falls back to the ordinary tree.
    if (treeClass < 0 || treeClass >= kTreeCount) treeClass = 0;
    CollisionTree*& tree = s_trees[treeClass];
    if (tree == nullptr) {
        tree = new (std::nothrow) CollisionTree();
        if (tree != nullptr) {
            tree->Init(kPageNodes);
            // A tree without a root is given up at once, since callers pass the address or value
            // of m_root straight on after testing the tree alone.
            if (tree->m_root == nullptr) {
                delete tree;
                tree = nullptr;
            }
        }
    }
    return tree;
}

// Reads the level without creating the tree, unlike Collision_GetTree.
int32_t Collision_TreeRootLevel(int32_t treeClass) {
    const CollisionTree* tree = treeClass >= 0 && treeClass < kTreeCount ? s_trees[treeClass] : nullptr;
    return tree != nullptr && tree->m_root != nullptr ? tree->m_root->level : 0;
}

int32_t Collision_InstanceTreeClass(const CInstance* instance) {
    // The second class wins when both flags are set.
    if ((instance->m_Instflags & INSTFLAG_GUI_TREE_2) != 0) return 2;
    return (instance->m_Instflags & INSTFLAG_GUI_TREE_1) != 0 ? 1 : 0;
}

int32_t Collision_GetTreeClass(CInstance* self) {
    return IsInstanceObject(ObjectOf(self)) ? Collision_InstanceTreeClass(self) : 0;
}

bool Collision_BelongsInTree(const CInstance* instance) {
    const CObject* object = instance->i_object;
    if (object == nullptr) return false;
    if ((object->m_Flags & OBJFLAG_IN_TREES) != 0 && Solid(instance)) return true;
    return (object->m_Flags & (OBJFLAG_COLLISION | OBJFLAG_COLLISION_CHILD)) != 0 || s_keepAll;
}

// Returns left, top, right, bottom with the smaller value first on each axis: {10, 5, 2, 8}
// becomes {2, 5, 10, 8}. Mirrored instances and query corners given in any order can thus be used
// alike.
CollisionTree::Rect Collision_OrderedBox(const float* box) {
    return {box[0] < box[2] ? box[0] : box[2], box[1] < box[3] ? box[1] : box[3],
            box[0] < box[2] ? box[2] : box[0], box[1] < box[3] ? box[3] : box[1]};
}

bool Collision_KeepAll() { return s_keepAll; }
void Collision_SetKeepAll(bool keepAll) { s_keepAll = keepAll; }
uint32_t Collision_ExclusionMask() { return s_exclusion; }

void Collision_MarkInstanceDirty(CInstance* instance) {
    const CObject* object = instance->i_object;
    if (object == nullptr) return;
    if ((object->m_Flags & (OBJFLAG_COLLISION | OBJFLAG_COLLISION_CHILD)) == 0 && !Solid(instance)) return;
    PushFront(&s_dirty, &instance->i_dirtynode);
    if ((object->m_Flags & OBJFLAG_COLLISION) != 0) PushFront(&s_events, &instance->i_collisionnode);
}

// Replaces the instance's entry by one under its current i_bbox. The caller passes the previous
// box because the entry is looked up under the box it was stored with.
void Collision_UpdateInstance(CInstance* instance, const float* oldBox) {
    const bool inTree = (instance->m_Instflags & INSTFLAG_IN_COLLISION_TREE) != 0;
    if (!inTree && (instance->m_Instflags & INSTFLAG_INACTIVE_MASK) != 0) return;
    if (instance->i_object == nullptr) return;
    CollisionTree* tree = Collision_GetTree(Collision_InstanceTreeClass(instance));
    // A tree must not change shape while a search is walking its nodes, so an update that arrives
    // during a query is not carried out.
    if (tree == nullptr || tree->m_querying) return;
    if (!Collision_BelongsInTree(instance)) return;
    if (inTree) RemoveFromTrees(instance, oldBox);
    tree->Insert(Collision_OrderedBox(instance->i_bbox), instance, &tree->m_root, 0);
    instance->m_Instflags |= INSTFLAG_IN_COLLISION_TREE;
    Instance_NoteLinked(instance);
}

void Collision_RemoveInstance(CInstance* instance) {
    if ((instance->m_Instflags & INSTFLAG_IN_COLLISION_TREE) != 0) {
        // The entry may still lie under an older box than i_bbox; RemoveEntry then searches the
        // cover of the whole tree.
        RemoveFromTrees(instance, instance->i_bbox);
        instance->m_Instflags &= ~INSTFLAG_IN_COLLISION_TREE;
    }
    // With the entry gone and both nodes unlinked, neither the trees nor the two lists refer to
    // the instance any more.
    Detach(&instance->i_dirtynode);
    Detach(&instance->i_collisionnode);
}

void Collision_AddInstance(CInstance* instance) {
    instance->ComputeBoundingBox(true);
    if (instance->i_object != nullptr && (instance->i_object->m_Flags & OBJFLAG_COLLISION) != 0)
        PushFront(&s_events, &instance->i_collisionnode);
}

void Collision_UpdateDirty() {
    EnsureHead(&s_dirty);
    while (s_dirty.next != &s_dirty) {
        CollisionListNode* node = s_dirty.next;
        // Detaching before the box is computed shortens the list on every round, including rounds
        // that skip an inactive instance, so the loop ends.
        Detach(node);
        CInstance* instance = Instance_OfDirtyNode(node);
        if ((instance->m_Instflags & INSTFLAG_INACTIVE_MASK) == 0) instance->ComputeBoundingBox(true);
    }
}

// Does not ask Collision_BelongsInTree: the query that calls it has already decided that the
// object's instances go in.
void Collision_InsertForQuery(CInstance* instance) {
    if ((instance->m_Instflags & s_exclusion) != 0) return;
    CollisionTree* tree = Collision_GetTree(Collision_InstanceTreeClass(instance));
    if (tree == nullptr) return;
    if ((instance->m_Instflags & INSTFLAG_BBOX_DIRTY) != 0) instance->ComputeBoundingBox(false);
    // A box that is not a number stays out, as ComputeBoundingBox keeps it out.
    const float* box = instance->i_bbox;
    if (!std::isfinite(box[0]) || !std::isfinite(box[1]) || !std::isfinite(box[2]) || !std::isfinite(box[3])) return;
    tree->Insert(Collision_OrderedBox(instance->i_bbox), instance, &tree->m_root, 0);
    instance->m_Instflags |= INSTFLAG_IN_COLLISION_TREE;
    Instance_NoteLinked(instance);
}

void Collision_DestroyTrees() { FreeTrees(); }

void Collision_RebuildIndex(bool resetObjectBits) {
    FreeTrees();
    for (int32_t c = 0; c < kTreeCount; ++c) Collision_GetTree(c);
    if (resetObjectBits) Object_ForEach([](CObject* object) { object->m_Flags &= ~OBJFLAG_COLLISION_CHILD; });
    if (Run_Room == nullptr) return;
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->i_next) {
        // The old trees are gone, so the flag must be cleared before any box is computed;
        // otherwise the update would look for an entry to remove, and the exclusion test below
        // would skip the instance.
        instance->m_Instflags &= ~INSTFLAG_IN_COLLISION_TREE;
        instance->m_Instflags |= INSTFLAG_BBOX_DIRTY;
        Collision_MarkInstanceDirty(instance);
        if ((instance->m_Instflags & s_exclusion) == 0 && instance->i_object != nullptr &&
            (instance->i_object->m_Flags & OBJFLAG_IN_TREES) != 0)
            instance->ComputeBoundingBox(true);
    }
    for (CInstance* instance = Run_Room->m_Deactive.m_pFirst; instance != nullptr; instance = instance->i_next)
        instance->m_Instflags &= ~INSTFLAG_IN_COLLISION_TREE;
}

void Collision_Reset() {
    FreeTrees();
    for (int32_t c = 0; c < kTreeCount; ++c) Collision_GetTree(c);
    DetachAll(&s_dirty);
    DetachAll(&s_events);
}

void Collision_ExcludeManagedInstances() {
    // The mask is changed first because the rebuild reads it.
    s_exclusion |= INSTFLAG_MANAGED;
    Collision_RebuildIndex(true);
}

void Collision_IncludeManagedInstances() {
    s_exclusion &= ~INSTFLAG_MANAGED;
    Collision_RebuildIndex(true);
}

int32_t Collision_LastPairCount() { return s_lastPairCount; }

// Searches for all queued instances first, collecting pairs, and only then runs events. Instances
// that the events queue go to s_events after the search loop has ended, and so wait for the next
// pass.
void Collision_PerformEvents() {
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_COLLISION_EVENTS);
    s_pairCount = 0;
    s_lastPairCount = 0;
    // Boxes must be current before the searches, and this has to happen while no tree is marked as
    // querying.
    Collision_UpdateDirty();
    // A list on the stack: it has to be emptied before the function returns, or instance nodes
    // would point into a dead frame.
    CollisionListNode keep;
    EnsureHead(&keep);
    EnsureHead(&s_events);
    for (CollisionListNode* node = s_events.next; node != &s_events;) {
        CInstance* instance = Instance_OfEventNode(node);
        if ((instance->m_Instflags & INSTFLAG_INACTIVE_MASK) != 0) {
            // The successor is read first, since Detach clears the node's links.
            CollisionListNode* next = node->next;
            Detach(node);
            node = next;
            continue;
        }
        if (CollisionTree* tree = Collision_GetTree(Collision_InstanceTreeClass(instance))) {
            int32_t found = 0;
            tree->m_querying = true;
            tree->Search(tree->m_root, Collision_OrderedBox(instance->i_bbox), &found, GatherCandidate, instance);
            tree->m_querying = false;
        }
        CollisionListNode* next = node->next;
        Detach(node);
        const CSprite* shape = instance->ShapeSprite();
        if ((instance->m_Instflags & INSTFLAG_PRECISE) != 0 && shape != nullptr && shape->frameCount > 1)
            PushBack(&keep, node);
        // Stamped after its own search, so that later searches in this pass leave the instance
        // out.
        instance->i_collisionpass = s_passCounter;
        node = next;
    }
    // Makes this pass's stamps old, so the next pass can pair the same instances again.
    ++s_passCounter;
    // Animated precise masks change shape with their frame: search again.
    while (keep.next != &keep) PushBack(&s_events, keep.next);
    for (int32_t i = 0; i < s_pairCount; ++i) DispatchPair(s_pairs[i].a, s_pairs[i].b);
}
