#pragma once
// The debugger's look into the game: instances by id (command 7), script
// objects by address (8), the global state with the stopped frame's
// context (11) and arrays by address (12). Objects and arrays are named by
// the addresses earlier replies gave; an address is only followed when the
// collector's table holds a live object or array there.
#include <cstdint>

class DebugReply;
class DebugRequest;
struct RValue;

// Writes the reply body of an inspection command; false for other codes.
bool Debug_WriteInspection(uint32_t command, DebugReply& reply, DebugRequest& request);
// One script value: the whole kind word, then its payload by kind.
void Debug_WriteValue(DebugReply& reply, const RValue* value);
