#pragma once
// The main-thread marker: the start-up marks the thread that owns the window,
// the game state and the VM; code that must run there checks the mark.

void MarkMainThread();
bool IsMainThread();
// Prints the thread-safety error, naming the place, when called elsewhere.
void CheckMainThread(const char* where);
