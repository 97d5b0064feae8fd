// Instances on layers in a room being played: placement by layer id or by
// depth on dynamic layers, depth changes that move the instance or its
// layer, binding to the elements a definition placed, and the element order
// when instances are deactivated.
#include <gtest/gtest.h>

#include "Files/Room/Layer.h"
#include "RoomTestEnv.h"
#include "tests/support/InstanceWorld.h"

namespace {

using Strings = std::vector<std::string>;

class LayerDepth : public ::testing::Test {
protected:
    void SetUp() override {
        world.AddObject(0, "obj");
        world.Link();
    }
    CInstance* At(int32_t id, float depth) {
        CInstance* instance = world.AddInstance(id, 0);
        instance->i_depth = depth;
        Layer_PlaceInstance(Run_Room, instance);
        return instance;
    }
    CLayer* LayerOf(const CInstance* instance) { return Layer_FindById(Run_Room, instance->i_layerid); }
    // Changes the depth as the frame loop applies it.
    void MoveTo(CInstance* instance, float depth) {
        instance->i_depth = depth;
        Layer_UpdateInstanceDepth(Run_Room, instance);
    }

    InstanceWorld world;
};

// A layer or an instance element given back and taken again is the same
// record, with every field as a new one has it, however it was left.
TEST(LayerPools, ARecordTakenAgainStartsFromANewOnesFields) {
    Layer_InitPools();
    CLayer fresh;
    CLayer* layer = Layer_NewLayer();
    layer->m_id = 77;
    layer->m_depth = -300;
    layer->m_dynamic = true;
    layer->m_visible = false;
    layer->m_kind = LAYER_KIND_GUI_ONLY;
    layer->m_elementCount = 5;
    layer->m_shader = 3;
    layer->m_next = layer->m_prev = layer;
    Layer_ReleaseLayer(layer);
    CLayer* again = Layer_NewLayer();
    ASSERT_EQ(again, layer);
    EXPECT_EQ(again->m_id, fresh.m_id);
    EXPECT_EQ(again->m_depth, fresh.m_depth);
    EXPECT_EQ(again->m_dynamic, fresh.m_dynamic);
    EXPECT_EQ(again->m_visible, fresh.m_visible);
    EXPECT_EQ(again->m_kind, fresh.m_kind);
    EXPECT_EQ(again->m_elementCount, fresh.m_elementCount);
    EXPECT_EQ(again->m_shader, fresh.m_shader);
    EXPECT_EQ(again->m_next, nullptr);
    EXPECT_EQ(again->m_prev, nullptr);
    Layer_ReleaseLayer(again);

    const CLayerInstanceElement blank;
    CLayerInstanceElement* element = Layer_NewInstanceElement();
    const int32_t kind = element->m_type;
    element->m_id = 12;
    element->m_active = true;
    element->m_layer = layer;
    element->m_prev = element;
    element->m_instanceId = 100004;
    element->m_instance = reinterpret_cast<CInstance*>(element);
    Layer_ReleaseElement(element);
    CLayerInstanceElement* taken = Layer_NewInstanceElement();
    ASSERT_EQ(taken, element);
    EXPECT_EQ(taken->m_type, kind);
    EXPECT_EQ(taken->m_id, blank.m_id);
    EXPECT_EQ(taken->m_active, blank.m_active);
    EXPECT_EQ(taken->m_layer, nullptr);
    EXPECT_EQ(taken->m_next, nullptr);
    EXPECT_EQ(taken->m_prev, nullptr);
    EXPECT_EQ(taken->m_instanceId, blank.m_instanceId);
    EXPECT_EQ(taken->m_instance, nullptr);
    Layer_ReleaseElement(taken);
}

}  // namespace

TEST_F(LayerDepth, InstancesShareOrMakeDynamicLayersOfTheirDepth) {
    CInstance* a = At(100001, 100);
    CInstance* b = At(100002, 100);
    CInstance* c = At(100003, -3.7f);
    ASSERT_NE(LayerOf(a), nullptr);
    EXPECT_EQ(LayerOf(a), LayerOf(b));
    EXPECT_TRUE(LayerOf(a)->m_dynamic);
    EXPECT_EQ(LayerOf(c)->m_depth, -3);
    EXPECT_EQ(c->i_depth, -3.0f);
    EXPECT_EQ(LayerNames(Run_Room), (Strings{"(dynamic)@-3", "(dynamic)@100"}));
    for (CInstance* i : {a, b, c}) {
        EXPECT_NE(i->m_Instflags & INSTFLAG_ON_LAYER, 0u);
        EXPECT_EQ(Layer_GetInstanceLayerId(Run_Room, i->i_id), i->i_layerid);
    }
    // The instance created last leads its layer's list.
    EXPECT_EQ(ElementList(LayerOf(a)), (Strings{"instance:100002", "instance:100001"}));
}

TEST_F(LayerDepth, DepthChangesMoveTheInstanceOrItsOwnLayer) {
    const struct {
        const char* what;
        float to;
        bool sameLayer;  // the instance keeps its layer (which moved)
        int32_t layerDepth;
    } cases[] = {
        {"a small change moves the layer it has alone", 110.5f, true, 110},
        {"a change of 20 or more moves the instance", 120, false, 120},
        {"an instance sharing its layer always moves", 101, false, 101},
    };
    for (const auto& c : cases) {
        CInstance* alone = At(100001, 100);
        CInstance* other = At(100002, 100);
        // Take `other` to its own layer first, so `alone` has its layer to itself.
        MoveTo(other, 200);
        ASSERT_NE(LayerOf(alone), LayerOf(other));
        if (c.to == 101) MoveTo(other, 100);  // back on the layer of `alone`
        const int32_t before = alone->i_layerid;
        MoveTo(alone, c.to);
        ASSERT_NE(LayerOf(alone), nullptr) << c.what;
        EXPECT_EQ(alone->i_layerid == before, c.sameLayer) << c.what;
        EXPECT_EQ(LayerOf(alone)->m_depth, c.layerDepth) << c.what;
        EXPECT_TRUE(Layer_CheckSorted(Run_Room)) << c.what;
        for (CInstance* i : {alone, other}) {
            Layer_RemoveInstance(Run_Room, i);
            Run_Room->m_Active.Unlink(i);
            InstanceIdMap_Remove(i);
            delete i;
        }
        // Dynamic layers go when their last instance leaves.
        EXPECT_EQ(Layer_Count(Run_Room), 0) << c.what;
    }
}

TEST_F(LayerDepth, NamedLayersStayWhenTheirInstancesLeave) {
    CLayer* named = Layer_Create(Run_Room, 100, "Things");
    CInstance* a = world.AddInstance(100001, 0);
    a->i_layerid = named->m_id;
    Layer_PlaceInstance(Run_Room, a);
    EXPECT_EQ(LayerOf(a), named);
    MoveTo(a, 105);
    EXPECT_NE(LayerOf(a), named);
    EXPECT_TRUE(LayerOf(a)->m_dynamic);
    EXPECT_EQ(Layer_FindById(Run_Room, named->m_id), named);
    EXPECT_EQ(named->m_elementCount, 0);
}

TEST_F(LayerDepth, MergingDynamicLayersKeepsBothElementLists) {
    CInstance* a = At(100001, 10);
    CInstance* b = At(100002, 40);
    CLayer* from = LayerOf(a);
    CLayer* into = LayerOf(b);
    Layer_ChangeDepth(Run_Room, from, 40, true);
    EXPECT_EQ(Layer_Count(Run_Room), 1);
    EXPECT_EQ(LayerOf(a), into);
    EXPECT_EQ(a->i_layerid, into->m_id);
    EXPECT_EQ(ElementList(into), (Strings{"instance:100001", "instance:100002"}));
    // The merged layer counts both instances as its instance elements.
    EXPECT_EQ(into->m_instanceElementCount, 2);
}

TEST_F(LayerDepth, DeactivatedInstancesTrailTheirLayer) {
    CLayer* layer = Layer_Create(Run_Room, 0, "L");
    CInstance* ids[3];
    for (int i = 0; i < 3; ++i) {
        ids[i] = world.AddInstance(100001 + i, 0);
        ids[i]->i_layerid = layer->m_id;
        Layer_PlaceInstance(Run_Room, ids[i]);
    }
    // List: 100003, 100002, 100001. Deactivate the first and the last.
    ids[2]->m_Instflags |= INSTFLAG_DEACTIVATED;
    ids[0]->m_Instflags |= INSTFLAG_DEACTIVATED;
    Layer_MoveDeactivatedInstancesToEnd(layer);
    EXPECT_EQ(ElementList(layer), (Strings{"instance:100002", "instance:100001", "instance:100003"}));
    // A new non-instance element goes after the leading live instances.
    Layer_AddElement(Run_Room, layer, Layer_NewSpriteElement(), false);
    EXPECT_EQ(ElementList(layer), (Strings{"instance:100002", "sprite:", "instance:100001", "instance:100003"}));
    // Three of its four elements are instances, however they were moved.
    EXPECT_EQ(layer->m_elementCount, 4);
    EXPECT_EQ(layer->m_instanceElementCount, 3);
}

TEST_F(RoomTest, InstancesTakeTheElementsTheRoomPlacedThem) {
    ASSERT_TRUE(Load(R"(
[object obj_a]
[room r]
layer = Front instances depth -10
instance = obj_a 0 0 id 100001
layer = Back instances depth 10
instance = obj_a 0 0 id 100002
member = 100009
)")) << output;
    CRoom* definition = Room_GetDefinition(0);
    CRoom* saved = Run_Room;
    auto* live = new CRoom();
    Run_Room = live;
    live->CreateFromDefinition(definition, true);
    live->ActivateLayerElements();
    CLayer* front = Layer_FindByName(live, "Front");
    CLayer* back = Layer_FindByName(live, "Back");
    ASSERT_NE(front, nullptr);
    ASSERT_NE(back, nullptr);
    CInstance* a = InstanceIdMap_Find(100001);
    CInstance* b = InstanceIdMap_Find(100002);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->i_layerid, front->m_id);
    EXPECT_EQ(a->i_depth, -10.0f);
    EXPECT_EQ(b->i_layerid, back->m_id);
    // The placeholder whose instance never came is gone; the editor's
    // element ids are kept.
    EXPECT_EQ(ElementList(back), (Strings{"instance:100002"}));
    const CLayerElement* placed = Layer_FindByName(definition, "Back")->m_firstElement;
    while (placed != nullptr && static_cast<const CLayerInstanceElement*>(placed)->m_instanceId != 100002)
        placed = placed->m_next;
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(back->m_firstElement->m_id, placed->m_id);
    live->Free();
    delete live;
    Run_Room = saved;
}
