#pragma once
// Games built from builder text and loaded as the runner loads them, for
// tests of room definitions and their layers; what the runner prints is
// captured. Helpers read a room's layers and elements as text lists.
#include <string>
#include <vector>

#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "tests/support/LoadedGameTest.h"

class RoomTest : public LoadedGameTest {
protected:
    RoomTest() : LoadedGameTest({.objects = true, .rooms = true, .showErrors = true}) {}
};

// "name@depth" of each layer from the head.
std::vector<std::string> LayerNames(CRoom* room);
// One word per element of the layer from the head: the kind and what tells
// it apart ("instance:100002", "sprite:s1", "tilemap", ...).
std::vector<std::string> ElementList(const CLayer* layer);
