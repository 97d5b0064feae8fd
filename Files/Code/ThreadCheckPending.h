#pragma once
// The main-thread marker, until the start-up unit provides it.
void MarkMainThread();
bool IsMainThread();
// Prints the thread-safety error with the text when called off the main thread.
void CheckMainThread(const char* text);
