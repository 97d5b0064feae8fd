#pragma once
// The debugger's pages of the script data containers (command 13), the
// editing of one entry (17) and 1 KB pages of buffers (16). Pages stay
// small: at most 50 entries, one grid column (or a whole grid of at most
// 400 cells) and 1,024 buffer bytes per entry.
#include <cstdint>

class DebugReply;
class DebugRequest;

// Writes the reply body of a view command; false for other codes.
bool Debug_WriteView(uint32_t command, DebugReply& reply, DebugRequest& request);
