// Placement tests over the collision trees or the instance lists. The mover
// is set to the trial position with SetPosition, so its box is recomputed
// there; afterwards the position is set back (which marks the box out of
// date again) and, where the search saved it, the box is restored too, and
// taken as current when recomputing it would change nothing else.
#include "Files/Instance/PlacementQueries.h"

#include <cmath>

#include "Files/Base/ErrorHook.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {

bool Live(const CInstance* instance) { return (instance->m_Instflags & INSTFLAG_INACTIVE_MASK) == 0; }

bool SelfIsInstance(CInstance* self) {
    if (IsInstanceObject(ObjectOf(self))) return true;
    ErrorHook_Report("current self is not an instance");
    return false;
}

// A trial position that is not a number (or is infinite) gives a box that
// would overlap everything in the trees; it meets nothing instead.
bool Placeable(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

bool MatchesObject(const CInstance* instance, int32_t target) {
    if (target == TARGET_ALL) return true;
    const CObject* object = instance->i_object;
    return object != nullptr && (object->m_Index == target || object->IsDescendantOf(target));
}

// Moves the mover to the trial position for the life of the scope and puts
// it back at the end.
class TrialPosition {
public:
    TrialPosition(CInstance* self, float x, float y) : m_self(self), m_x(self->i_x), m_y(self->i_y) {
        self->SetPosition(x, y);
    }
    ~TrialPosition() { m_self->SetPosition(m_x, m_y); }
    TrialPosition(const TrialPosition&) = delete;
    TrialPosition& operator=(const TrialPosition&) = delete;

private:
    CInstance* m_self;
    float m_x, m_y;
};

// What one tree search looks for; `solidOnly` is the free-place test,
// which takes any solid instance whatever the target.
struct PlaceSearch {
    CInstance* self;
    int32_t target;
    bool solidOnly;
    CollisionHitList* list;
    CInstance* found;
};

bool PlaceCandidate(CInstance* candidate, void* context) {
    auto* search = static_cast<PlaceSearch*>(context);
    if (candidate == search->self || !IsInstanceObject(ObjectOf(candidate)) || !Live(candidate)) return true;
    if (search->solidOnly ? (candidate->m_Instflags & INSTFLAG_SOLID) == 0 : !MatchesObject(candidate, search->target))
        return true;
    if (!candidate->CollisionInstance(search->self, false)) return true;
    if (search->list == nullptr) {
        search->found = candidate;
        return false;
    }
    search->list->push_back(candidate);
    return true;
}

// The restored box is the one a recompute at the restored position gives:
// the position, shape and scale are those it was computed from. A recompute
// would also move or make the mover's tree entry and report a box that is
// not a number; when it would do neither, the box is marked current, and
// the next query does not compute it again. A mover that has (or may get)
// a tree entry keeps the mark, so its entry follows as before.
void KeepRestoredBox(CInstance* self) {
    const float* box = self->i_bbox;
    if ((self->m_Instflags & INSTFLAG_IN_COLLISION_TREE) != 0 || Collision_BelongsInTree(self)) return;
    if (!std::isfinite(box[0]) || !std::isfinite(box[1]) || !std::isfinite(box[2]) || !std::isfinite(box[3])) return;
    self->m_Instflags &= ~INSTFLAG_BBOX_DIRTY;
}

// Searches the mover's tree over its box at the trial position (the box
// already recomputed there).
void SearchTree(PlaceSearch* search) {
    CInstance* self = search->self;
    if ((self->m_Instflags & INSTFLAG_BBOX_DIRTY) != 0) self->ComputeBoundingBox(false);
    CollisionTree* tree = Collision_GetTree(Collision_GetTreeClass(self));
    if (tree == nullptr) return;
    int32_t count = 0;
    tree->m_querying = true;
    tree->Search(tree->m_root, Collision_OrderedBox(self->i_bbox), &count, PlaceCandidate, search);
    tree->m_querying = false;
}

// The list walk: an instance id names one instance, an object its
// all-instances list (the object and its descendants).
CInstance* WalkCandidates(CInstance* self, int32_t target, CollisionHitList* list) {
    const int32_t treeClass = Collision_GetTreeClass(self);
    auto test = [&](CInstance* candidate) {
        return Live(candidate) && Collision_InstanceTreeClass(candidate) == treeClass &&
               candidate->CollisionInstance(self, true);
    };
    if (target >= TARGET_FIRST_ID) {
        CInstance* candidate = InstanceIdMap_Find(target);
        if (candidate == nullptr || !test(candidate)) return nullptr;
        if (list == nullptr) return candidate;
        list->push_back(candidate);
        return nullptr;
    }
    CObject* object = ObjectMap_Find(target);
    if (object == nullptr) return nullptr;
    for (CObjectInstanceNode* node = object->m_InstancesRecursive.first; node != nullptr; node = node->next) {
        if (!test(node->instance)) continue;
        if (list == nullptr) return node->instance;
        list->push_back(node->instance);
    }
    return nullptr;
}

}  // namespace

CInstance* Command_InstancePlace(CInstance* self, int32_t target, CollisionHitList* list, float x, float y) {
    if (!SelfIsInstance(self) || Run_Room == nullptr || !Placeable(x, y)) return nullptr;
    CObject* object = nullptr;
    const int32_t method = Collision_ChooseQueryMethod(target, &object);
    if (method == -1) return nullptr;
    if (method == 2) {
        TrialPosition trial(self, x, y);
        return WalkCandidates(self, target, list);
    }
    Collision_UpdateDirty();
    self->EnsureBoundingBox(true);
    float savedBox[4];
    for (int i = 0; i < 4; ++i) savedBox[i] = self->i_bbox[i];
    PlaceSearch search{self, target, false, list, nullptr};
    {
        TrialPosition trial(self, x, y);
        SearchTree(&search);
    }
    for (int i = 0; i < 4; ++i) self->i_bbox[i] = savedBox[i];
    KeepRestoredBox(self);
    return search.found;
}

bool Command_PlaceEmpty(CInstance* self, int32_t target, float x, float y) {
    if (!SelfIsInstance(self) || Run_Room == nullptr || !Placeable(x, y)) return true;
    CObject* object = nullptr;
    const int32_t method = Collision_ChooseQueryMethod(target, &object);
    if (method == -1) return true;
    if (method == 2) {
        TrialPosition trial(self, x, y);
        return WalkCandidates(self, target, nullptr) == nullptr;
    }
    Collision_UpdateDirty();
    self->EnsureBoundingBox(true);
    PlaceSearch search{self, target, false, nullptr, nullptr};
    TrialPosition trial(self, x, y);
    SearchTree(&search);
    return search.found == nullptr;
}

bool Command_PlaceFree(CInstance* self, float x, float y) {
    if (!SelfIsInstance(self) || !Placeable(x, y)) return true;
    Collision_UpdateDirty();
    PlaceSearch search{self, TARGET_ALL, true, nullptr, nullptr};
    TrialPosition trial(self, x, y);
    SearchTree(&search);
    return search.found == nullptr;
}

bool Command_PlaceMeeting(CInstance* self, int32_t target, float x, float y) {
    return Command_InstancePlace(self, target, nullptr, x, y) != nullptr;
}
