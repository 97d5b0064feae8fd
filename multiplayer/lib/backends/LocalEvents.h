#pragma once
// The chat and preference events that the local back ends raise themselves.
#include <cstdint>

#include "multiplayer/lib/Session.h"

void Rollback_EmitChat(SessionListener* listener, int32_t from, int32_t to, const char* text);
void Rollback_EmitPrefs(SessionListener* listener, int32_t player, const uint8_t* bytes, int32_t length);
void Rollback_EmitRunning(SessionListener* listener);
