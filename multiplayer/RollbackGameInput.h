#pragma once
// Rollback input: the game's definition of which keys, buttons and mouse
// values matter (label and code pairs packed into a small bit record per
// player and frame), the reading of the local devices into that record, the
// current and previous records of every player, the per-player struct the
// scripts read, the mock inputs of a local sync test, and the preference
// and player-information codecs of the built-ins.
#include <cstdint>
#include <vector>

#include "Files/Code/RValue.h"
#include "multiplayer/RollbackGameState.h"

class ZZObjectBase;

// The largest record a rollback input holds, for one player or all.
constexpr int32_t kRollbackInputMaxBytes = 30;

// Replaces the definition from a struct's members (a number or an array of
// numbers each); false, with the definition unchanged, when it was refused.
bool RollbackInput_Define(ZZObjectBase* definition);
void RollbackInput_DefineMock(int32_t playerId, ZZObjectBase* definition);
void RollbackInput_SetDefault();
int32_t RollbackInput_Size();
void RollbackInput_Resize(int32_t players);
const std::vector<uint8_t>& RollbackInput_ReadLocal();
std::vector<uint8_t>& RollbackInput_CurrentAll();
std::vector<uint8_t>& RollbackInput_PreviousAll();
void RollbackInput_Rotate();
void RollbackInput_Clear();
// The struct of one player's input into `out`.
void RollbackInput_BuildStruct(RValue* out, int32_t playerId, bool withMock);

PlayerPrefsRecord RollbackPrefs_FromValue(const RValue* value);
void RollbackPrefs_ToValue(const PlayerPrefsRecord& record, RValue* out);

UserInfo& RollbackPlayerInfo_Get(int32_t playerId);
void RollbackPlayerInfo_AddLocal(int32_t playerId, bool isGuest);
void RollbackPlayerInfo_BuildStruct(RValue* out, int32_t playerId);
