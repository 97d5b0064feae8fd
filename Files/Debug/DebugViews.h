#pragma once
// The debugger's pages of the script data containers (command 13), the
// editing of one entry (17) and 1 KB pages of buffers (16). Pages stay
// small: at most 50 entries, one grid column (or a whole grid of at most
// 400 cells) and 1,024 buffer bytes per entry.
#include <cstdint>

class DebugReply;
class DebugRequest;

// Command 18: per entry the texture id, surface id, size and rgba8 pixels
// of a texture or a surface's colour texture, or -1.
void Debug_WriteImages(DebugReply& reply, DebugRequest& request);
// Writes the reply body of a view command; false for other codes.
bool Debug_WriteView(uint32_t command, DebugReply& reply, DebugRequest& request);
