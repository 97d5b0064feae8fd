#pragma once
// Temporary stand-ins for the frame loop, instance, object and highscore
// services the start-up uses; the frame-loop subsystem replaces them.

// The frame loop of the start-up runs while this is set.
extern bool GameRunning;
// -1 nothing pending; a room index; -100 end, -200 restart, -300 load, -400 abort.
extern int PendingRoom;

void Run_InitFrameGlobals();
void Run_ClearDeferredLists();
void Run_Start();
void Run_Frame();
// One incremental collector step, when no room change is pending.
void Run_GarbageCollect();
void Run_EndGame();
void Run_FreeDeferredLists();
void Run_FreeFrameGlobals();
void Function_Game_Register();
void Highscore_Reset();
void Highscore_Load();
void Highscore_Save();
void Object_FreeEventLists();
void Object_FreeAll();
void Object_Shutdown();
void Instance_DeleteAll();
