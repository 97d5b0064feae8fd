#pragma once
// The struct room_get_info gives for a room definition.
struct RValue;
class CRoom;

// What the struct lists beside the room's own settings.
struct RoomInfoParts {
    bool views = true;
    bool instances = true;
    bool layers = true;
    bool elements = true;  // only with layers
    bool tileData = true;  // only with elements
};

// The result (released first) becomes the room's struct.
void RoomInfo_Build(RValue* result, CRoom* room, const RoomInfoParts& parts);
