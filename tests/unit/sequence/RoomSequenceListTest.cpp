// A room record's old-style sequence list: one inactive element per listed
// index that names a sequence, on a "Sequence" layer made for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomSequences.h"
#include "Files/Sequence/SequenceAsset.h"

namespace sequence_test {
namespace {

std::vector<int32_t> ListedSequences(CRoom* room) {
    std::vector<int32_t> found;
    CLayer* layer = Layer_FindByName(room, "Sequence");
    if (layer == nullptr) return found;
    for (CLayerElement* e = layer->m_firstElement; e != nullptr; e = e->m_next) {
        EXPECT_EQ(e->m_type, LAYER_ELEMENT_SEQUENCE);
        auto* element = static_cast<CLayerSequenceElement*>(e);
        EXPECT_EQ(element->m_instanceId, -1);
        EXPECT_FALSE(element->m_active);
        found.push_back(element->m_sequenceIndex);
    }
    return found;
}

TEST(RoomSequenceList, ElementsOnlyForExistingSequencesAndTheSlotCountBoundsTheIndex) {
    // Three slots with the middle one freed: the live count (2) is below the
    // last index, which must still be found.
    std::vector<CSequence*> made;
    while (SequenceManager_SlotCount() < 3 || made.size() < 3) made.push_back(SequenceManager_NewSequence());
    const int32_t a = made[made.size() - 3]->index, gone = made[made.size() - 2]->index,
                  last = made[made.size() - 1]->index;
    SequenceManager_DestroySequence(made[made.size() - 2]);

    struct Case {
        std::vector<int32_t> list;
        bool wantLayer;
        std::vector<int32_t> want;
    };
    const Case cases[] = {
        {{a, gone, -1, last, 1000}, true, {a, last}},
        {{last}, true, {last}},
        {{gone}, true, {}},  // the layer comes even when no index names a sequence
        {{}, false, {}},
    };
    for (const Case& c : cases) {
        CRoom room;
        Room_AddOldStyleSequences(&room, c.list.data(), static_cast<int32_t>(c.list.size()));
        SCOPED_TRACE(testing::Message() << "list of " << c.list.size());
        EXPECT_EQ(Layer_FindByName(&room, "Sequence") != nullptr, c.wantLayer);
        std::vector<int32_t> found = ListedSequences(&room);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.want);
    }
    for (CSequence* s : made)
        if (SequenceManager_InTable(s)) SequenceManager_DestroySequence(s);
}

}  // namespace
}  // namespace sequence_test
