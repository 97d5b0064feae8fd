// Tilemap cells: the global tile mask, decoding a definition's cells out of
// the game file's run-length form on first use, and resizing a map.
#include "Files/Room/Tilemap.h"

#include <algorithm>
#include <cstring>

#include "Files/Room/Layer.h"
#include "Files/Runner/GameImage.h"
#include "Platform/MemoryManager.h"

uint32_t Tile_Mask = 0x7FFFFFFF;

bool Tilemap_ExpandCells(CLayerTilemapElement* map) {
    if (map->m_cells == nullptr) return false;
    // Cells outside the game file's image are already decoded, so a repeat call returns here and
    // keeps the array.
    if (!GameData_ContainsPointer(map->m_cells)) return true;
    const int32_t count = map->m_width * map->m_height;
    // At least one word is requested, even for a map of no cells.
    auto* cells = static_cast<uint32_t*>(
        MemoryManager::Alloc(sizeof(uint32_t) * (count > 0 ? count : 1), __FILE__, __LINE__, true));
    TileData_Decompress(reinterpret_cast<const uint8_t*>(map->m_cells), GameImage_Range().end, cells, count);
    map->m_cells = cells;
    return true;
}

void Tilemap_Resize(CLayerTilemapElement* map, int32_t width, int32_t height) {
    if (width == map->m_width && height == map->m_height) return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Runs while m_width and m_height still hold the old size, which sets how many cells are
    // decoded; the copy below needs plain words, not runs.
    Tilemap_ExpandCells(map);
    auto* cells = static_cast<uint32_t*>(
        MemoryManager::Alloc(sizeof(uint32_t) * width * height, __FILE__, __LINE__, true));
    if (map->m_cells != nullptr) {
        const int32_t rows = std::min(map->m_height, height);
        const int32_t columns = std::min(map->m_width, width);
        // Copied by row because the stride changes: from 3x2 to 5x4, row 1 moves from index 3 to
        // index 5, three words long.
        for (int32_t row = 0; row < rows; ++row)
            std::memcpy(cells + row * width, map->m_cells + row * map->m_width, sizeof(uint32_t) * columns);
        // Memory inside the game file's image is not the element's to free.
        if (!GameData_ContainsPointer(map->m_cells)) MemoryManager::Free(map->m_cells);
    }
    map->m_cells = cells;
    map->m_width = width;
    map->m_height = height;
}
