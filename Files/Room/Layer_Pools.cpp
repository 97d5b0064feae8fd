// The record pools of layers and elements, and the process-wide ids: the
// highest layer id of the game file, the last run-time layer id and the
// element id counter. A pool that runs dry allocates a batch of its batch
// size, which then doubles; released records go back reset.
#include <cstring>

#include "Files/Room/Layer.h"
#include "Files/Room/LayerScripts.h"
#include "Files/Room/Tilemap.h"

namespace {

template <typename T>
class Pool {
public:
    explicit Pool(int32_t firstBatch) : m_firstBatch(firstBatch), m_batch(firstBatch) {}

    void Fill() {
        if (m_free == nullptr && m_allocated == 0) Grow();
    }

    T* Take() {
        if (m_free == nullptr) Grow();
        T* record = m_free;
        m_free = m_free->m_next == nullptr ? nullptr : static_cast<T*>(m_free->m_next);
        --m_freeCount;
        // A frame that makes many instances takes the elements its last
        // frame released, long out of the cache: the next one's line is
        // asked for now, ahead of its taking (which reads its link and
        // clears it).
        if (m_free != nullptr) __builtin_prefetch(m_free, 1);
        // A waiting record is a new one or one reset when it was given back:
        // only its link to the next is left to clear.
        record->m_next = nullptr;
        return record;
    }

    void Give(T* record) {
        *record = T{};
        record->m_next = m_free;
        m_free = record;
        ++m_freeCount;
    }

    // Deletes the records waiting in the pool; the batch size starts over.
    void FreeAll() {
        while (m_free != nullptr) {
            T* next = m_free->m_next == nullptr ? nullptr : static_cast<T*>(m_free->m_next);
            delete m_free;
            m_free = next;
        }
        m_allocated -= m_freeCount;
        m_freeCount = 0;
        m_batch = m_firstBatch;
    }

private:
    void Grow() {
        for (int32_t i = 0; i < m_batch; ++i) {
            T* record = new T();
            record->m_next = m_free;
            m_free = record;
        }
        m_freeCount += m_batch;
        m_allocated += m_batch;
        m_batch *= 2;
    }

    int32_t m_firstBatch;
    int32_t m_batch;
    T* m_free = nullptr;
    int32_t m_freeCount = 0;
    int32_t m_allocated = 0;
};

// Elements link through m_next, layers too, so one template serves both.
Pool<CLayer> s_layers(32);
Pool<CLayerBackgroundElement> s_backgrounds(32);
Pool<CLayerInstanceElement> s_instances(256);
Pool<CLayerOldTilemapElement> s_oldTilemaps(32);
Pool<TileBlock> s_tileBlocks(32);
Pool<CLayerSpriteElement> s_sprites(64);
Pool<CLayerTilemapElement> s_tilemaps(32);
Pool<CLayerParticleElement> s_particles(32);
Pool<CLayerTileElement> s_tiles(1024);
Pool<CLayerSequenceElement> s_sequences(32);
Pool<CLayerTextElement> s_texts(32);

int32_t s_highestFileLayerId = 0;
int32_t s_lastRuntimeLayerId = 0;
int32_t s_nextElementId = 0;

template <typename T>
T* TakeElement(Pool<T>& pool, int32_t kind) {
    T* element = pool.Take();
    element->m_type = kind;
    return element;
}

}  // namespace

CLayer::CLayer() {
    RValue_InitReal(&m_beginScript, -1);
    RValue_InitReal(&m_endScript, -1);
    RValue_InitUndefined(&m_effect);
}

int32_t Layer_KindFromName(const char* name) {
    if (name == nullptr) return LAYER_KIND_ORDINARY;
    if (std::strstr(name, "gui_gui_layer") != nullptr) return LAYER_KIND_GUI_ONLY;
    if (std::strstr(name, "gui_layer") != nullptr) return LAYER_KIND_GUI;
    return LAYER_KIND_ORDINARY;
}

void Layer_InitPools() {
    s_layers.Fill();
    s_backgrounds.Fill();
    s_instances.Fill();
    s_oldTilemaps.Fill();
    s_tileBlocks.Fill();
    s_sprites.Fill();
    s_tilemaps.Fill();
    s_particles.Fill();
    s_tiles.Fill();
    s_sequences.Fill();
    s_texts.Fill();
    Tile_Mask = 0x7FFFFFFF;
}

void Layer_FreePools() {
    Layer_ForgetScriptInstance();
    s_layers.FreeAll();
    s_backgrounds.FreeAll();
    s_instances.FreeAll();
    s_oldTilemaps.FreeAll();
    s_tileBlocks.FreeAll();
    s_sprites.FreeAll();
    s_tilemaps.FreeAll();
    s_particles.FreeAll();
    s_tiles.FreeAll();
    s_sequences.FreeAll();
    s_texts.FreeAll();
}

CLayer* Layer_NewLayer() { return s_layers.Take(); }
void Layer_ReleaseLayer(CLayer* layer) { s_layers.Give(layer); }

CLayerBackgroundElement* Layer_NewBackgroundElement() { return TakeElement(s_backgrounds, LAYER_ELEMENT_BACKGROUND); }
CLayerInstanceElement* Layer_NewInstanceElement() { return TakeElement(s_instances, LAYER_ELEMENT_INSTANCE); }
CLayerOldTilemapElement* Layer_NewOldTilemapElement() {
    return TakeElement(s_oldTilemaps, LAYER_ELEMENT_OLD_TILEMAP);
}
TileBlock* Layer_NewTileBlock() { return s_tileBlocks.Take(); }
void Layer_ReleaseTileBlock(TileBlock* block) { s_tileBlocks.Give(block); }
CLayerSpriteElement* Layer_NewSpriteElement() { return TakeElement(s_sprites, LAYER_ELEMENT_SPRITE); }
CLayerTilemapElement* Layer_NewTilemapElement() { return TakeElement(s_tilemaps, LAYER_ELEMENT_TILEMAP); }
CLayerParticleElement* Layer_NewParticleSystemElement() {
    return TakeElement(s_particles, LAYER_ELEMENT_PARTICLE_SYSTEM);
}
CLayerTileElement* Layer_NewTileElement() { return TakeElement(s_tiles, LAYER_ELEMENT_TILE); }
CLayerSequenceElement* Layer_NewSequenceElement() { return TakeElement(s_sequences, LAYER_ELEMENT_SEQUENCE); }
CLayerTextElement* Layer_NewTextElement() { return TakeElement(s_texts, LAYER_ELEMENT_TEXT); }

void Layer_ReleaseElement(CLayerElement* element) {
    switch (element->m_type) {
    case LAYER_ELEMENT_BACKGROUND: s_backgrounds.Give(static_cast<CLayerBackgroundElement*>(element)); break;
    case LAYER_ELEMENT_INSTANCE: s_instances.Give(static_cast<CLayerInstanceElement*>(element)); break;
    case LAYER_ELEMENT_OLD_TILEMAP: s_oldTilemaps.Give(static_cast<CLayerOldTilemapElement*>(element)); break;
    case LAYER_ELEMENT_SPRITE: s_sprites.Give(static_cast<CLayerSpriteElement*>(element)); break;
    case LAYER_ELEMENT_TILEMAP: s_tilemaps.Give(static_cast<CLayerTilemapElement*>(element)); break;
    case LAYER_ELEMENT_PARTICLE_SYSTEM: s_particles.Give(static_cast<CLayerParticleElement*>(element)); break;
    case LAYER_ELEMENT_TILE: s_tiles.Give(static_cast<CLayerTileElement*>(element)); break;
    case LAYER_ELEMENT_SEQUENCE: s_sequences.Give(static_cast<CLayerSequenceElement*>(element)); break;
    case LAYER_ELEMENT_TEXT: s_texts.Give(static_cast<CLayerTextElement*>(element)); break;
    default: break;
    }
}

int32_t Layer_NextElementId() { return s_nextElementId++; }

int32_t Layer_NextRuntimeId() {
    int32_t base = s_lastRuntimeLayerId > s_highestFileLayerId ? s_lastRuntimeLayerId : s_highestFileLayerId;
    s_lastRuntimeLayerId = base + 1;
    return s_lastRuntimeLayerId;
}

void Layer_RaiseHighestFileId(int32_t id) {
    if (id > s_highestFileLayerId) s_highestFileLayerId = id;
}
void Layer_SetHighestFileId(int32_t id) { s_highestFileLayerId = id; }
int32_t Layer_GetHighestFileId() { return s_highestFileLayerId; }
