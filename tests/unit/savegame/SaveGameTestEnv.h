#pragma once
// A loaded game in play for saved-game tests: rm_one is the current room
// with instances (one deactivated), layers and elements; rm_two is a
// persistent room kept from an earlier visit, with one instance of its own.
// State() prints everything a saved game carries, so that two prints can
// be compared.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/LoadedGameTest.h"

class CInstance;

class SaveGameTest : public LoadedGameTest {
protected:
    SaveGameTest();
    void SetUp() override;
    void TearDown() override;

    // A new grow buffer of alignment 1; -1 when none could be made.
    static int32_t NewBuffer();
    // The stream of the running game, as game_save_buffer writes it.
    static std::vector<uint8_t> SavedBytes();
    // Queues the bytes as game_load_buffer does and runs the next frame's
    // load; its result.
    static bool LoadBytes(const std::vector<uint8_t>& bytes);
    // The run state, globals, cameras, live rooms with their layers and
    // instances (with whether the instance map finds them) and virtual keys.
    static std::string State();

    CInstance* knight = nullptr;  // rm_one, with variables and a path record
    CInstance* resting = nullptr; // rm_one, deactivated
    CInstance* kept = nullptr;    // rm_two
};

// The s32 at a byte offset of a stream.
int32_t S32At(const std::vector<uint8_t>& bytes, size_t offset);

// The script variables of the game, in their id order.
constexpr int32_t kHp = 100000;
constexpr int32_t kName = 100001;
constexpr int32_t kItems = 100002;
