// Query cores over the collision trees or the instance lists. Objects with
// few instances compared with the depth of the trees are walked; the rest
// are searched in the trees, which a query fills on demand for objects
// that never collide.
#include "Files/Instance/CollisionQueries.h"

#include <algorithm>

#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {

enum class Shape { Point, Rectangle, Ellipse, Line };

bool Excluded(const CInstance* instance) { return (instance->m_Instflags & INSTFLAG_INACTIVE_MASK) != 0; }

// Values from TARGET_FIRST_ID up are instance ids and lower ones object indexes; TARGET_ALL is
// tested before either reading. An object also matches through its descendants.
bool MatchesTarget(const CInstance* instance, int32_t target) {
    if (target == TARGET_ALL) return true;
    if (target >= TARGET_FIRST_ID) return instance->i_id == target;
    const CObject* object = instance->i_object;
    return object != nullptr && (object->m_Index == target || object->IsDescendantOf(target));
}

// One shape test with its arguments, shared by the list walk and the tree search. A point fills
// both corners with the same coordinates.
struct Query {
    Shape shape;
    bool precise;
    float x1, y1, x2, y2;

    bool Test(CInstance* instance) const {
        switch (shape) {
        case Shape::Point: return instance->CollisionPoint(precise, x1, y1);
        case Shape::Rectangle: return instance->CollisionRectangle(precise, x1, y1, x2, y2);
        case Shape::Ellipse: return instance->CollisionEllipse(precise, x1, y1, x2, y2);
        case Shape::Line: return instance->CollisionLine(precise, x1, y1, x2, y2);
        }
        return false;
    }
};

// Calls `visit` on the candidates of a list walk until it returns false.
template <typename Visit>
void WalkTarget(int32_t target, Visit visit) {
    if (target == TARGET_ALL) {
        for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr;) {
            // The next link is read before the visit, so the walk does not depend on what the
            // visit does to this instance's links.
            CInstance* next = instance->i_next;
            if (!visit(instance)) return;
            instance = next;
        }
    } else if (target >= TARGET_FIRST_ID) {
        // An id names at most one instance, so there is no walk to stop and the visitor's answer
        // is not needed. An unknown id or object visits nothing.
        if (CInstance* instance = InstanceIdMap_Find(target)) visit(instance);
    } else if (CObject* object = ObjectMap_Find(target)) {
        for (CObjectInstanceNode* node = object->m_InstancesRecursive.first; node != nullptr;) {
            CObjectInstanceNode* next = node->next;
            if (!visit(node->instance)) return;
            node = next;
        }
    }
}

// The list walk of the shape queries; the tree class is checked only when
// given (0 or more).
CInstance* WalkQuery(CInstance* self, int32_t treeClass, int32_t target, bool notme, CollisionHitList* list,
                     const Query& query) {
    // The target is the caller's own id and the caller is to be left out, so nothing can match.
    if (notme && target >= TARGET_FIRST_ID && self != nullptr && target == self->i_id) return nullptr;
    CInstance* hit = nullptr;
    // The visitor returns true to go on and false to stop. The flag, class and identity checks
    // come before the shape test, which is the costlier one.
    WalkTarget(target, [&](CInstance* instance) {
        if (Excluded(instance)) return true;
        if (treeClass >= 0 && Collision_InstanceTreeClass(instance) != treeClass) return true;
        if (notme && instance == self) return true;
        if (!query.Test(instance)) return true;
        if (list == nullptr) {
            hit = instance;
            return false;
        }
        list->push_back(instance);
        return true;
    });
    return hit;
}

// What TreeCandidate needs, handed through the tree's untyped context pointer. It lives on
// TreeQuery's stack for the length of one search.
struct TreeSearch {
    CInstance* self;
    int32_t target;
    bool notme;
    CollisionHitList* list;
    const Query* query;
    CInstance* hit;
};

bool TreeCandidate(CInstance* instance, void* context) {
    auto* search = static_cast<TreeSearch*>(context);
    if (!IsInstanceObject(ObjectOf(instance)) || Excluded(instance)) return true;
    // A tree mixes instances of many objects, so the target is checked here for each candidate;
    // WalkTarget visits only matching instances to begin with.
    if (!MatchesTarget(instance, search->target)) return true;
    if (search->notme && instance == search->self) return true;
    if (!search->query->Test(instance)) return true;
    if (search->list == nullptr) {
        search->hit = instance;
        // Ends the search at the first hit. Which of several hits comes first depends on the
        // layout of the tree, not on the order of the instance lists.
        return false;
    }
    search->list->push_back(instance);
    return true;
}

// Answers a query from one tree, or by the list walk when that is the method chosen. Choosing
// comes first because it may put the target's instances into the trees.
CInstance* TreeQuery(CInstance* self, int32_t treeClass, int32_t target, bool notme, CollisionHitList* list,
                     const Query& query) {
    if (Run_Room == nullptr) return nullptr;
    CObject* object = nullptr;
    const int32_t method = Collision_ChooseQueryMethod(target, &object);
    if (method == -1) return nullptr;
    if (method == 2) return WalkQuery(self, treeClass, target, notme, list, query);
    // Entries must follow their boxes before the search. It has to come before m_querying is set,
    // because Collision_UpdateInstance refuses to touch a tree being searched.
    Collision_UpdateDirty();
    if (notme && self != nullptr && target == self->i_id) return nullptr;
    CollisionTree* tree = Collision_GetTree(treeClass);
    if (tree == nullptr) return nullptr;
    TreeSearch search{self, target, notme, list, &query, nullptr};
    int32_t count = 0;
    tree->m_querying = true;
    if (query.shape == Shape::Line) {
        // The segment starts at its left end.
        const bool swap = query.x2 < query.x1;
        // Both coordinates are swapped together so the segment stays the same: (8, 1) to (2, 5)
        // becomes a start of (2, 5) with extent (6, -4). A vertical segment is not swapped, and
        // its y extent may be negative.
        const float x0 = swap ? query.x2 : query.x1, y0 = swap ? query.y2 : query.y1;
        const float x1 = swap ? query.x1 : query.x2, y1 = swap ? query.y1 : query.y2;
        tree->SearchLine(tree->m_root, x0, y0, x1 - x0, y1 - y0, &count, TreeCandidate, &search);
    } else {
        const float box[4] = {query.x1, query.y1, query.x2, query.y2};
        // The tree narrows by the ordered box; the exact test in TreeCandidate still uses the
        // corners as the caller gave them.
        tree->Search(tree->m_root, Collision_OrderedBox(box), &count, TreeCandidate, &search);
    }
    tree->m_querying = false;
    return search.hit;
}

}  // namespace

int32_t Collision_ChooseQueryMethod(int32_t target, CObject** objectOut) {
    *objectOut = nullptr;
    // An id is one map lookup, cheaper than any tree search.
    if (target >= TARGET_FIRST_ID) return 2;
    if (target == TARGET_ALL) {
        if (Collision_KeepAll()) return 1;
        // Set before the fill, so this runs for the first query on all instances; later ones
        // return above.
        Collision_SetKeepAll(true);
        Object_ForEach([](CObject* object) {
            // Objects with either flag are passed over, as their instances are indexed already.
            if ((object->m_Flags & (OBJFLAG_COLLISION | OBJFLAG_COLLISION_CHILD)) != 0) return;
            object->m_Flags |= OBJFLAG_COLLISION_CHILD;
            // The object's own list is enough here because every object is visited; the recursive
            // list would offer instances of descendants repeatedly.
            for (CObjectInstanceNode* node = object->m_Instances.first; node != nullptr; node = node->next)
                if (node->instance->ShapeSprite() != nullptr) Collision_InsertForQuery(node->instance);
        });
        return 1;
    }
    CObject* object = ObjectMap_Find(target);
    *objectOut = object;
    if (object == nullptr || object->m_InstancesRecursive.count == 0) return -1;
    const int32_t count = object->m_InstancesRecursive.count;
    // A walk is preferred when there are fewer instances than the root level of tree 0 or tree 1.
    // With levels 3 and 0, two instances are walked and three are searched for. A tree not made
    // yet has level 0 and does not force a walk.
    if (count < Collision_TreeRootLevel(0) || count < Collision_TreeRootLevel(1)) return 2;
    if ((object->m_Flags & (OBJFLAG_COLLISION | OBJFLAG_COLLISION_CHILD)) != 0 || Collision_KeepAll()) return 1;
    object->MarkCollisionChildren();
    // The first query on a non-colliding object fills the trees with its instances and those of
    // its descendants.
    for (CObjectInstanceNode* node = object->m_InstancesRecursive.first; node != nullptr; node = node->next)
        Collision_InsertForQuery(node->instance);
    return 1;
}

CInstance* Command_CollisionPoint(CInstance* self, int32_t target, bool precise, bool notme, CollisionHitList* list,
                                  float x, float y) {
    if (Run_Room == nullptr) return nullptr;
    // Walks the lists whatever the number of instances; the class of -1 accepts instances from all
    // layers.
    return WalkQuery(self, -1, target, notme, list, {Shape::Point, precise, x, y, x, y});
}

CInstance* Command_CollisionRectangle(CInstance* self, int32_t treeClass, int32_t target, bool precise, bool notme,
                                      CollisionHitList* list, float x1, float y1, float x2, float y2) {
    return TreeQuery(self, treeClass, target, notme, list, {Shape::Rectangle, precise, x1, y1, x2, y2});
}

CInstance* Command_CollisionEllipse(CInstance* self, int32_t target, bool precise, bool notme, CollisionHitList* list,
                                    float x1, float y1, float x2, float y2) {
    if (Run_Room == nullptr) return nullptr;
    return WalkQuery(self, -1, target, notme, list, {Shape::Ellipse, precise, x1, y1, x2, y2});
}

CInstance* Command_CollisionLine(CInstance* self, int32_t treeClass, int32_t target, bool precise, bool notme,
                                 CollisionHitList* list, float x1, float y1, float x2, float y2) {
    return TreeQuery(self, treeClass, target, notme, list, {Shape::Line, precise, x1, y1, x2, y2});
}

CInstance* Command_InstancePosition(int32_t treeClass, int32_t target, CollisionHitList* list, float x, float y) {
    if (Run_Room == nullptr) return nullptr;
    // There is no calling instance to leave out, and the point is always tested precisely.
    return WalkQuery(nullptr, treeClass, target, false, list, {Shape::Point, true, x, y, x, y});
}

// Counts from the lists, adding changes that are still pending when the target is an object. Of
// five listed instances with one inactive and one changing, three are counted at first; the
// changing one is added below if it matches, giving four.
int32_t Command_InstanceNumber(int32_t target) {
    if (Run_Room == nullptr) return 0;
    int32_t count = 0;
    if (target == TARGET_ALL) {
        for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->i_next)
            if (!Excluded(instance)) ++count;
        return count;
    }
    if (target >= TARGET_FIRST_ID) {
        CInstance* instance = InstanceIdMap_Find(target);
        return instance != nullptr && !Excluded(instance) ? 1 : 0;
    }
    CObject* object = ObjectMap_Find(target);
    if (object == nullptr) return 0;
    // Instances about to change object are skipped here, so that those the pending list supplies
    // are not counted twice.
    for (CObjectInstanceNode* node = object->m_InstancesRecursive.first; node != nullptr; node = node->next)
        if ((node->instance->m_Instflags & INSTFLAG_INACTIVE_OR_CHANGING_MASK) == 0) ++count;
    // Instances whose change to this object, or whose reactivation, the
    // deferred changes have not applied yet.
    const PendingInstanceArray& changing = Run_PendingObjectChangeList();
    for (int32_t i = 0; i < changing.count; ++i)
        if (!Excluded(changing.items[i]) && MatchesTarget(changing.items[i], target)) ++count;
    const PendingInstanceArray& activating = Run_PendingActivationList();
    for (int32_t i = 0; i < activating.count; ++i) {
        CInstance* instance = activating.items[i];
        // Entries that have already left the deactive list are not added here.
        if ((instance->m_Instflags & INSTFLAG_IN_DEACTIVE_LIST) != 0 && !Excluded(instance) &&
            MatchesTarget(instance, target))
            ++count;
    }
    return count;
}

namespace {
// The first instance in list order wins a tie.
template <typename Better>
CInstance* FindExtreme(int32_t target, float x, float y, float start, Better better) {
    // Ids are not accepted as a target; the result is null for them as it is without a room.
    if (Run_Room == nullptr || target >= TARGET_FIRST_ID) return nullptr;
    CInstance* found = nullptr;
    float best = start;
    auto consider = [&](CInstance* instance) {
        if (Excluded(instance)) return true;
        const float dx = instance->i_x - x, dy = instance->i_y - y;
        // Squared distances order the same way as distances, so no root is taken: offsets 3 and 4
        // give 25.
        const float d = dx * dx + dy * dy;
        if (better(d, best)) {
            best = d;
            found = instance;
        }
        return true;
    };
    if (target == TARGET_ALL || ObjectMap_Find(target) != nullptr) WalkTarget(target, consider);
    return found;
}
}  // namespace

CInstance* Command_InstanceNearest(int32_t target, float x, float y) {
    // Starts from the largest finite float, so any smaller squared distance replaces it. One that
    // overflows to infinity does not, and such an instance is not found.
    return FindExtreme(target, x, y, 3.4028235e38f, [](float d, float best) { return d < best; });
}

CInstance* Command_InstanceFurthest(int32_t target, float x, float y) {
    // Starts below zero so that an instance exactly at the point, with squared distance 0, can
    // still be the result.
    return FindExtreme(target, x, y, -1.0f, [](float d, float best) { return d > best; });
}
