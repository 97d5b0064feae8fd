// A room's per-frame pass over its sequence elements: every element listed
// when the pass begins is stepped once, in list order, by its own
// sequence's rules; an element ended between passes is not stepped again,
// one started between passes takes its first update at the next, and paused
// and finished ones stay where they are.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomSequences.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceInstance.h"

namespace sequence_test {
namespace {

// Frames per game frame, so the rate the runner measures plays no part.
CSequence* PassSequence(int32_t mode, float length) {
    CSequence* sequence = SequenceManager_NewSequence();
    sequence->playbackMode = mode;
    sequence->length = length;
    sequence->playbackSpeed = 1;
    sequence->playbackSpeedType = 1;
    return sequence;
}

struct PassElement {
    CLayerSequenceElement* element;
    CSequenceInstance* Instance() const { return SequenceManager_GetInstance(element->m_instanceId); }
};

PassElement StartElement(CRoom* room, CLayer* layer, const CSequence* sequence, float head) {
    CLayerSequenceElement* element = Layer_NewSequenceElement();
    element->m_sequenceIndex = sequence->index;
    element->m_headPosition = head;
    Layer_AddElement(room, layer, element, false);
    EXPECT_TRUE(Room_StartSequenceElement(room, element));
    return {element};
}

TEST(RoomSequencePass, StepsTheListedElementsEachByItsOwnSequence) {
    // A loops over [0, 10); B ping-pongs over [0, 4]; C plays once over
    // [0, 5]. One frame a pass.
    CSequence* a = PassSequence(1, 10);
    CSequence* b = PassSequence(2, 4);
    CSequence* c = PassSequence(0, 5);
    CRoom room;
    CLayer* layer = Layer_Create(&room, 0, "Pass");
    ASSERT_NE(layer, nullptr);
    // Interleaved: A, B, A, B, then C played backwards.
    std::vector<PassElement> elements = {StartElement(&room, layer, a, 2), StartElement(&room, layer, b, 3.5f),
                                         StartElement(&room, layer, a, 9), StartElement(&room, layer, b, 0.5f),
                                         StartElement(&room, layer, c, 0.5f)};
    elements[4].Instance()->headDirection = -1;

    struct Want {
        float head;
        float direction;
        bool wrapped;
    };
    // Pass 1: A 2 -> 3; B 3.5 -> 4.5 reflects to 3.5 going back; A 9 -> 10
    // wraps to 0; B 0.5 -> 1.5; C 0.5 -> -0.5 clamps to 0 and finishes.
    Room_UpdateSequences(&room);
    const Want first[] = {{3, 1, false}, {3.5f, -1, true}, {0, 1, true}, {1.5f, 1, false}, {0, -1, true}};
    for (size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "pass 1, element " << i);
        const CSequenceInstance* instance = elements[i].Instance();
        ASSERT_NE(instance, nullptr);
        EXPECT_FLOAT_EQ(instance->headPosition, first[i].head);
        EXPECT_EQ(instance->headDirection, first[i].direction);
        EXPECT_EQ(instance->wrapped, first[i].wrapped);
    }

    // Between passes the second element ends, the fourth is paused, the
    // finished C is turned forwards (which does not play it again) and a
    // new element of A starts at 9.5.
    CSequenceInstance* ended = elements[1].Instance();
    Room_EndSequenceElement(&room, elements[1].element);
    EXPECT_EQ(SequenceManager_GetInstance(ended != nullptr ? ended->id : -1), nullptr);
    elements[3].Instance()->paused = true;
    EXPECT_TRUE(elements[4].Instance()->finished);
    elements[4].Instance()->headDirection = 1;
    const PassElement late = StartElement(&room, layer, a, 9.5f);

    // Pass 2: A 3 -> 4; A 0 -> 1; the paused B stays at 1.5; the finished C
    // stays at 0 (its flag from the update that finished it); the new A
    // 9.5 -> 10.5 wraps to 0.5.
    Room_UpdateSequences(&room);
    const std::pair<PassElement, Want> second[] = {
        {elements[0], {4, 1, false}},
        {elements[2], {1, 1, false}},
        {elements[3], {1.5f, 1, false}},
        {elements[4], {0, 1, true}},
        {late, {0.5f, 1, true}},
    };
    for (const auto& [e, want] : second) {
        SCOPED_TRACE(testing::Message() << "pass 2, element " << e.element->m_id);
        const CSequenceInstance* instance = e.Instance();
        ASSERT_NE(instance, nullptr);
        EXPECT_FLOAT_EQ(instance->headPosition, want.head);
        EXPECT_EQ(instance->headDirection, want.direction);
        EXPECT_EQ(instance->wrapped, want.wrapped);
        EXPECT_TRUE(instance->started);
    }

    EXPECT_TRUE(elements[4].Instance()->finished);
    for (const PassElement& e : {elements[0], elements[2], elements[3], elements[4], late})
        Room_EndSequenceElement(&room, e.element);
    EXPECT_TRUE(room.m_sequenceElements.empty());
    SequenceManager_DestroySequence(a);
    SequenceManager_DestroySequence(b);
    SequenceManager_DestroySequence(c);
}

}  // namespace
}  // namespace sequence_test
