// Deactivating and reactivating instances: all of them, by target, or by
// region. Deactivation changes an instance's flag at once; the move between
// the room's active and deactivated lists waits for the deferred changes,
// which is why the snapshots also look at the other list while activations
// are pending.
#include "Files/Code/ArgGetters.h"
#include "Files/Function/Function_Instance.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Platform/MemoryManager.h"

namespace {

// Deactivated this frame or earlier, not marked, not destroy pending.
bool OnlyDeactivated(const CInstance* instance) {
    // The whole masked value is compared rather than one bit tested, so an instance that is
    // deactivated but also carries another bit of the mask is rejected.
    return (instance->m_Instflags & INSTFLAG_INACTIVE_MASK) == INSTFLAG_DEACTIVATED;
}
// This is not the opposite of OnlyDeactivated: an instance with the deactivated bit and another
// mask bit set fails both tests, so it appears in neither snapshot.
bool Live(const CInstance* instance) { return (instance->m_Instflags & INSTFLAG_INACTIVE_MASK) == 0; }

// A reusable list that grows from 32 entries by doubling.
struct SnapshotList {
    // The view is what the snapshot functions return by reference; its count is the number of
    // valid entries, not the size of the block.
    InstanceSnapshot view{nullptr, 0};
    // Kept apart from the count so that a rebuild can set the count to zero and refill the same
    // block without allocating.
    int32_t capacity = 0;

    void Add(CInstance* instance) {
        // The block grows only when it is full: the first Add makes room for 32 entries, the 33rd
        // for 64, the 65th for 128.
        if (view.count == capacity) {
            int32_t grown = capacity == 0 ? 32 : capacity * 2;
            auto* block = static_cast<CInstance**>(
                MemoryManager::ReAlloc(view.items, sizeof(CInstance*) * grown, __FILE__, __LINE__));
            if (block == nullptr) return;
            // The pointer and the capacity change together, and only once a block has been
            // returned, so the capacity never claims more room than the block has.
            view.items = block;
            capacity = grown;
        }
        view.items[view.count++] = instance;
    }
};

// Callers hold references into these two shared lists, so the next rebuild of the same kind
// overwrites the entries an earlier caller is still reading.
SnapshotList s_active;
SnapshotList s_deactivated;

// The region of the last region built-in.
struct Region {
    float left = 0, top = 0, right = 0, bottom = 0;
    // True picks the instances that touch the region, false those wholly outside it.
    bool inside = false;

    void Set(RValue* args) {
        left = Arg_GetFloat(args, 0);
        top = Arg_GetFloat(args, 1);
        // The third and fourth arguments are a width and a height, turned into edges here: left
        // 100 with width 50 gives right 150.
        right = left + Arg_GetFloat(args, 2);
        bottom = top + Arg_GetFloat(args, 3);
        inside = Arg_GetBool(args, 4);
    }
    // Touching the region counts as inside.
    bool Outside(const float* box) const {
        // The box is ordered left, top, right, bottom. The comparisons are strict: with a region
        // from 100 to 150, a box whose right edge is 100 is still inside, one ending at 99 is
        // outside.
        return left > box[2] || box[1] > bottom || top > box[3] || box[0] > right;
    }
};
// The two region actions read their bounds from here, since their context argument is passed as
// null; Set must therefore run before the snapshot call that visits the instances.
Region s_region;

template <typename Visit>
void WalkList(CInstance* first, Visit visit) {
    for (CInstance* instance = first; instance != nullptr;) {
        // The next link is read before the visit, so the walk does not depend on what the visit
        // does to this instance's own link.
        CInstance* next = instance->i_next;
        visit(instance);
        instance = next;
    }
}

void DeactivateIfInRegion(CInstance* instance, void*) {
    // The test below reads the stored box, so a stale one has to be recomputed first or the
    // instance would be judged by its old place.
    if ((instance->m_Instflags & INSTFLAG_BBOX_DIRTY) != 0) instance->ComputeBoundingBox(true);
    // The inequality covers both modes: with inside true it acts when Outside is false, with
    // inside false when Outside is true.
    if (s_region.Outside(instance->i_bbox) != s_region.inside) instance->Deactivate();
}

void ActivateIfInRegion(CInstance* instance, void*) {
    bool outside;
    // An instance with neither a sprite nor a mask is tested by its position as a single point; on
    // the edge still counts as inside.
    if (Sprite_Exists(instance->i_spriteindex) || Sprite_Exists(instance->i_maskindex)) {
        instance->EnsureBoundingBox(true);
        outside = s_region.Outside(instance->i_bbox);
    } else {
        const float x = instance->i_x, y = instance->i_y;
        outside = s_region.left > x || s_region.top > y || x > s_region.right || y > s_region.bottom;
    }
    if (outside != s_region.inside && OnlyDeactivated(instance)) instance->Activate();
}

bool IsOrDescends(const CInstance* instance, int32_t objectIndex) {
    const CObject* object = instance->i_object;
    return object != nullptr && (object->m_Index == objectIndex || object->IsDescendantOf(objectIndex));
}

}  // namespace

// Rebuilt on every call: an instance created since the last call must be
// seen, and creation does not mark the snapshots stale.
const InstanceSnapshot& Instance_ActiveSnapshot(InstanceAction action, void* context) {
    if (Run_Room == nullptr) return s_active.view;
    const bool pending = Run_PendingActivationList().count > 0;
    // With an action the instances are visited straight from the room's lists and the stored list
    // is not rebuilt, so the view returned here is from an earlier call and is of no use to such a
    // caller.
    if (action != nullptr) {
        WalkList(Run_Room->m_Active.m_pFirst, [&](CInstance* i) { if (Live(i)) action(i, context); });
        if (pending) WalkList(Run_Room->m_Deactive.m_pFirst, [&](CInstance* i) { if (Live(i)) action(i, context); });
        return s_active.view;
    }
    s_active.view.count = 0;
    WalkList(Run_Room->m_Active.m_pFirst, [](CInstance* i) { if (Live(i)) s_active.Add(i); });
    if (pending) WalkList(Run_Room->m_Deactive.m_pFirst, [](CInstance* i) { if (Live(i)) s_active.Add(i); });
    g_InstanceActiveSnapshotStale = false;
    return s_active.view;
}

const InstanceSnapshot& Instance_DeactivatedSnapshot(InstanceAction action, void* context) {
    if (Run_Room == nullptr) return s_deactivated.view;
    s_deactivated.view.count = 0;
    // Unlike the active snapshot, this one fills its list even when an action is given. The
    // instance is added before the action runs, so the list can end up holding instances the
    // action has just activated.
    auto take = [&](CInstance* instance) {
        if (!OnlyDeactivated(instance)) return;
        s_deactivated.Add(instance);
        if (action != nullptr) action(instance, context);
    };
    if (Run_PendingActivationList().count > 0) WalkList(Run_Room->m_Active.m_pFirst, take);
    WalkList(Run_Room->m_Deactive.m_pFirst, take);
    g_InstanceDeactiveSnapshotStale = false;
    return s_deactivated.view;
}

void Instance_ActivateTarget(CInstance* self, CInstance* other, int32_t target) {
    if (target == TARGET_ALL) {
        const InstanceSnapshot& list = Instance_DeactivatedSnapshot(nullptr, nullptr);
        for (int32_t i = 0; i < list.count; ++i)
            if (OnlyDeactivated(list.items[i])) list.items[i]->Activate();
        return;
    }
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        CInstance* one = target == TARGET_SELF ? self : other;
        // The type test comes before the flags are read, as self or other need not be an instance.
        // The deactivated bit is not asked for, so Activate is also called on an instance that is
        // already active.
        if (IsInstanceObject(ObjectOf(one)) &&
            (one->m_Instflags & (INSTFLAG_MARKED | INSTFLAG_DESTROY_PENDING)) == 0)
            one->Activate();
        return;
    }
    // The special targets are dealt with above and instance ids here; any value left over is taken
    // as an object index, which also matches instances of its descendants.
    if (target >= TARGET_FIRST_ID) {
        CInstance* instance = InstanceIdMap_Find(target);
        if (instance != nullptr && OnlyDeactivated(instance)) instance->Activate();
        return;
    }
    const InstanceSnapshot& list = Instance_DeactivatedSnapshot(nullptr, nullptr);
    for (int32_t i = 0; i < list.count; ++i)
        if (OnlyDeactivated(list.items[i]) && IsOrDescends(list.items[i], target)) list.items[i]->Activate();
}

void F_InstanceDeactivateAll(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    bool notMe = Arg_GetBool(args, 0);
    const InstanceSnapshot& list = Instance_ActiveSnapshot(nullptr, nullptr);
    for (int32_t i = 0; i < list.count; ++i)
        if (Live(list.items[i])) list.items[i]->Deactivate();
    // The caller is deactivated with the rest in the loop and then turned back on, rather than
    // being skipped there.
    if (IsInstanceObject(ObjectOf(self)) && notMe &&
        (self->m_Instflags & (INSTFLAG_MARKED | INSTFLAG_DESTROY_PENDING)) == 0)
        self->Activate();
}

void F_InstanceDeactivateObject(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    CInstanceIterator it;
    it.Init(Arg_GetInt32(args, 0), ObjectOf(self), ObjectOf(other), false);
    while (ZZObjectBase* object = it.Current()) {
        // The iterator moves on before the current instance is deactivated, so the step does not
        // start from an instance whose state has just changed.
        it.Next();
        if (IsInstanceObject(object) && Live(AsCInstance(object))) AsCInstance(object)->Deactivate();
    }
}

void F_InstanceDeactivateRegion(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 6)) return;
    s_region.Set(args);
    bool notMe = Arg_GetBool(args, 5);
    Instance_ActiveSnapshot(DeactivateIfInRegion, nullptr);
    // The caller is reactivated only if it now counts as deactivated; one that the region left
    // alone is not touched.
    if (IsInstanceObject(ObjectOf(self)) && notMe && OnlyDeactivated(self)) self->Activate();
}

void F_InstanceActivateAll(RValue&, CInstance*, CInstance*, int argc, RValue*) {
    if (!Arg_CheckCount(argc, 0)) return;
    const InstanceSnapshot& list = Instance_DeactivatedSnapshot(nullptr, nullptr);
    for (int32_t i = 0; i < list.count; ++i) {
        CInstance* instance = list.items[i];
        if (!OnlyDeactivated(instance)) continue;
        // Each instance is queued for the deferred list change and its flag set directly, where
        // the other activation paths go through Activate.
        Run_AddPendingActivation(instance);
        instance->SetDeactivated(false);
    }
}

void F_InstanceActivateObject(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    Instance_ActivateTarget(self, other, Arg_GetInt32(args, 0));
}

void F_InstanceActivateRegion(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 5)) return;
    s_region.Set(args);
    Instance_DeactivatedSnapshot(ActivateIfInRegion, nullptr);
}
