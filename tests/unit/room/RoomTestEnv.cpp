/*
 * Turns a room's layers, or one layer's elements, into short strings so that a test can compare a
 * whole list at once. LayerNames and ElementList follow the linked list from its head, so the
 * strings keep the order of the links. ElementList gets each word from KindWord, which chooses it
 * by the element's m_type.
 */
#include "RoomTestEnv.h"

#include "tests/support/RunnerTestEnv.h"

namespace {

const auto* const g_environment = AddRunnerTestEnvironment();

// The casts are unchecked, so m_type must match the element's real class. A null name gives an
// empty suffix, as in "sprite:", because building a std::string from null is undefined.
std::string KindWord(const CLayerElement* e) {
    switch (e->m_type) {
    case LAYER_ELEMENT_BACKGROUND: return "background";
    case LAYER_ELEMENT_INSTANCE:
        return "instance:" + std::to_string(static_cast<const CLayerInstanceElement*>(e)->m_instanceId);
    case LAYER_ELEMENT_OLD_TILEMAP: {
        const RoomTileList* tiles = static_cast<const CLayerOldTilemapElement*>(e)->m_tiles;
        return "oldtiles:" + std::to_string(tiles != nullptr ? tiles->count : 0);
    }
    case LAYER_ELEMENT_SPRITE: return "sprite:" + std::string(e->m_name ? e->m_name : "");
    case LAYER_ELEMENT_TILEMAP: return "tilemap";
    case LAYER_ELEMENT_PARTICLE_SYSTEM: return "particles:" + std::string(e->m_name ? e->m_name : "");
    case LAYER_ELEMENT_TILE: return "tile:" + std::to_string(static_cast<const CLayerTileElement*>(e)->m_index);
    case LAYER_ELEMENT_SEQUENCE: return "sequence:" + std::string(e->m_name ? e->m_name : "");
    case LAYER_ELEMENT_TEXT: return "text:" + std::string(e->m_name ? e->m_name : "");
    default: return "kind" + std::to_string(e->m_type);
    }
}

}  // namespace

std::vector<std::string> LayerNames(CRoom* room) {
    std::vector<std::string> names;
    for (CLayer* layer = room->m_pFirstLayer; layer != nullptr; layer = layer->m_next)
        names.push_back(std::string(layer->m_name ? layer->m_name : "(dynamic)") + "@" + std::to_string(layer->m_depth));
    return names;
}

std::vector<std::string> ElementList(const CLayer* layer) {
    std::vector<std::string> list;
    for (const CLayerElement* e = layer->m_firstElement; e != nullptr; e = e->m_next) list.push_back(KindWord(e));
    return list;
}
