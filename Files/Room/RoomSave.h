#pragma once
// A live room in a saved game: its settings, its eight views, its layers
// with their background, tilemap, sprite and tile elements, and its active
// and deactivated instances. Other element kinds, layer effect info and
// creation code are not saved.
//
// Loading is split so that a saved game can be checked whole before the
// running game changes: Room_ReadSaved builds everything apart from the
// live rooms, the layer pools' ids and the instance map; Room_RestoreSaved
// makes it a live room.
#include <cstdint>
#include <vector>

class BufferStateStream;
class CInstance;
class CRoom;
struct CLayer;
struct CLayerElement;

struct SavedLayer {
    CLayer* layer = nullptr;               // pooled, in no room
    std::vector<CLayerElement*> elements;  // pooled, with no id yet, in stream order
};

struct SavedRoom {
    CRoom* room = nullptr;  // settings and views only
    std::vector<SavedLayer> layers;
    std::vector<CInstance*> active;  // bound to their objects, in no list
    std::vector<CInstance*> deactive;

    SavedRoom() = default;
    SavedRoom(SavedRoom&& other) noexcept;
    SavedRoom& operator=(SavedRoom&&) = delete;
    SavedRoom(const SavedRoom&) = delete;
    SavedRoom& operator=(const SavedRoom&) = delete;
    // Releases whatever was not restored.
    ~SavedRoom();
};

// Reads one room section of room `roomIndex`; false, with the stream
// failed, when it is damaged.
bool Room_ReadSaved(BufferStateStream& stream, int32_t roomIndex, SavedRoom* saved);
// Makes the saved room a live room and hands it over (the saved record is
// left empty). For the current room, every instance also enters the
// instance map and its layer, and every element is activated.
CRoom* Room_RestoreSaved(SavedRoom& saved, bool isCurrent);
