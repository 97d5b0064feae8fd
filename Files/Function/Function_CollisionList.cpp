// Taking a collision target value apart, and writing the hits of the
// "_list" forms into the caller's ds list, in hit order or nearest first.
#include <algorithm>
#include <limits>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_Collision.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Layer.h"
#include "Files/Support/Support_DSList.h"

namespace {

bool IsTilemapRef(const RValue* value) {
    return RValue_IsRef(value) && RValue_RefKindOf(value) == REFKIND_TILEMAP;
}

// Squared distance from (x, y) to where a hit stands.
float HitDistance(const CollisionHit& hit, float x, float y) {
    float hx, hy;
    if (hit.instance != nullptr) {
        hx = hit.instance->i_x, hy = hit.instance->i_y;
    } else {
        CLayerElement* element = Layer_FindElement(Layer_GetTargetRoom(), hit.tilemapId, nullptr);
        if (element == nullptr || element->m_type != LAYER_ELEMENT_TILEMAP ||
            static_cast<CLayerTilemapElement*>(element)->m_cells == nullptr)
            return 0;
        hx = static_cast<CLayerTilemapElement*>(element)->m_x;
        hy = static_cast<CLayerTilemapElement*>(element)->m_y;
    }
    const float distance = (hx - x) * (hx - x) + (hy - y) * (hy - y);
    // A position that is not a number sorts last instead of breaking the order.
    return distance == distance ? distance : std::numeric_limits<float>::infinity();
}

void InitHitRef(RValue* ref, const CollisionHit& hit) {
    if (hit.instance != nullptr)
        RValue_InitRef(ref, REFKIND_INSTANCE, hit.instance->i_id);
    else
        RValue_InitRef(ref, REFKIND_TILEMAP, hit.tilemapId);
}

// The refs of the hits, in the order `at(i)` gives them, appended at once;
// one at a time (up to what the list can hold) when the list cannot take
// them all.
template <typename At>
void AppendHits(CDS_List* list, size_t count, At at) {
    const int32_t n = static_cast<int32_t>(count);
    if (list->AddPlain(n, [&](int32_t i, RValue* slot) { InitHitRef(slot, at(i)); })) return;
    for (int32_t i = 0; i < n; ++i) {
        RValue ref;
        InitHitRef(&ref, at(i));
        list->Add(&ref);
    }
}

}  // namespace

bool CollisionTarget_Walk(const char* what, RValue* value, CollisionTargetVisit visit, void* context) {
    if (RValue_IsArray(value)) {
        RValueArray* array = value->arr;
        for (int32_t i = 0; array != nullptr && i < array->length; ++i) {
            RValue* element = &array->items[i];
            const CollisionTargetItem item = IsTilemapRef(element)
                                                 ? CollisionTargetItem{true, RValue_RefIndexOf(element)}
                                                 : CollisionTargetItem{false, Arg_GetInt32(array->items, i)};
            if (visit(item, context)) return true;
        }
        return false;
    }
    if (RValue_IsRef(value)) {
        const uint32_t kind = RValue_RefKindOf(value);
        if (kind == REFKIND_TILEMAP) return visit({true, RValue_RefIndexOf(value)}, context);
        if (kind != REFKIND_OBJECT && kind != REFKIND_INSTANCE) {
            RuntimeError_Report("%s being called with handle that isn't a tilemap, instance or object %d\n", what,
                                static_cast<int32_t>(kind));
            return visit({false, RValue_RefIndexOf(value)}, context);
        }
    }
    return visit({false, Arg_GetInt32(value, 0)}, context);
}

namespace {

// The hits `at(i)` gives (i below count) appended to the ds list, in that
// order or nearest first.
template <typename At>
void OutputHits(size_t count, At at, CDS_List* list, bool ordered, float x, float y) {
    if (count == 0) return;
    if (!ordered) {
        AppendHits(list, count, [&](int32_t i) { return at(static_cast<size_t>(i)); });
        return;
    }
    struct Ranked {
        size_t index;
        float distance;
    };
    // Kept between calls, so that an ordered form does not allocate once it
    // has grown; equal distances keep the hit order through the index, which
    // spares the buffer a stable sort would take on each call.
    static std::vector<Ranked> ranked;
    ranked.clear();
    ranked.reserve(count);
    for (size_t i = 0; i < count; ++i) ranked.push_back({i, HitDistance(at(i), x, y)});
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.index < b.index);
    });
    AppendHits(list, ranked.size(), [&](int32_t i) { return at(ranked[static_cast<size_t>(i)].index); });
}

}  // namespace

void CollisionList_Output(const CollisionHits& hits, CDS_List* destination, bool ordered, float x, float y) {
    OutputHits(hits.size(), [&](size_t i) { return hits[i]; }, destination, ordered, x, y);
}

void CollisionList_OutputInstances(const std::vector<CInstance*>& instances, CDS_List* destination, bool ordered,
                                   float x, float y) {
    OutputHits(instances.size(), [&](size_t i) { return CollisionHit{instances[i], -1}; }, destination, ordered, x, y);
}
