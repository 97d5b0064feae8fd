#pragma once
// The description of the loaded game that the debugger asks for when it
// attaches: every code unit, object event, script, room creation code and
// timeline moment with its code index and the address of its bytecode
// (where breakpoints go), and the names of the built-ins and of the user
// variables known at that moment. Written by the world-side code that knows
// objects, rooms and timelines.
class DebugReply;

// The reply body of the game-data command: VER_, CODE, OBJ_, SCRT, FUNC,
// CCOD and TMLN sections in that order.
void Debug_WriteGameData(DebugReply& reply);

// Variable ids below this were sent with names in the last description;
// ids from it up are sent by name in the inspection replies. 100000 (no
// user variable known) until a description is sent.
extern int g_DebugKnownVariableLimit;
