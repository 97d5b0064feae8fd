#pragma once
// Games built from builder text and loaded as the runner loads them, for
// tests of room definitions and their layers; what the runner prints is
// captured. Helpers read a room's layers and elements as text lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "tests/support/GameFileBytes.h"

class RoomTest : public ::testing::Test {
protected:
    void TearDown() override;
    // False when the load failed.
    bool Load(const std::vector<uint8_t>& file);
    bool Load(const std::string& source) { return Load(BuildGame(source)); }

    // Text printed on the runner console since the last Load.
    std::string output;
};

// "name@depth" of each layer from the head.
std::vector<std::string> LayerNames(CRoom* room);
// One word per element of the layer from the head: the kind and what tells
// it apart ("instance:100002", "sprite:s1", "tilemap", ...).
std::vector<std::string> ElementList(const CLayer* layer);
