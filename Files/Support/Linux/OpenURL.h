#pragma once
// Opens a web address in the user's browser.

// Hands url to xdg-open and returns at once. Only http, https and mailto
// addresses are opened; anything else is refused with a log line.
void Platform_OpenURL(const char* url);
// True for the addresses Platform_OpenURL opens.
bool Platform_IsOpenableURL(const char* url);
