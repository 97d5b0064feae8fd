#pragma once
// The set-up the rollback game tests share: a game built from a source,
// loaded with its objects and rooms, and its first room made live and
// current; taken down again after each case.
#include <gtest/gtest.h>

#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "tests/support/LoadedGameTest.h"

class RollbackRoomTest : public LoadedGameTest {
protected:
    explicit RollbackRoomTest(const char* game)
        : LoadedGameTest({.objects = true, .rooms = true, .showErrors = true}), m_game(game) {}
    void SetUp() override {
        ASSERT_TRUE(Load(m_game)) << output;
        Room_ResizeLive(Room_Count());
        room = new CRoom();
        Room_SetLive(0, room);
        Run_Room = room;
        Run_RoomIndex = 0;
        room->CreateFromDefinition(Room_GetDefinition(0), true);
        output.clear();
    }
    void TearDown() override {
        Run_Room = nullptr;
        Run_RoomIndex = -1;
        Room_FreeLive();
        LoadedGameTest::TearDown();
    }

    CRoom* room = nullptr;

private:
    const char* m_game;
};
