#pragma once
// Hands an address to the desktop's opener.

// Starts /usr/bin/xdg-open with url as its one argument and returns at once;
// a helper thread reaps the launcher when it ends. No shell sees the text, so
// quotes, ';' and "$()" reach the opener as written. False, and nothing
// started, for a null or empty text, one starting with '-' (the opener would
// take it as an option) or when the launcher cannot be started (a text past
// the system's limit on one argument, for one).
bool OS_OpenURL(const char* url);
