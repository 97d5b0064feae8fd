#pragma once
// The messages queued for the debugger (script messages, room switches,
// saves, surfaces...): at most 4096 held, each text at most 511
// characters; every status reply sends them all and empties the queue.
// Without a debugger the queue keeps the first 4096 and drops the rest.
#include <cstdint>

class DebugReply;

constexpr int32_t DEBUG_MESSAGE_LIMIT = 4096;
constexpr int32_t DEBUG_MESSAGE_TEXT_LIMIT = 511;

// u16 count, then per message u16 kind and its text; empties the queue and
// clears the overflow flag.
void Debug_WriteMessages(DebugReply& reply);
// Whether a message was dropped since the last status reply.
bool Debug_MessagesOverflowed();
