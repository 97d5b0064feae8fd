#pragma once
// The system clipboard as text: on X11 the CLIPBOARD selection, served to
// other clients while the game owns it.

bool Clipboard_HasText();
// A new memory-manager text, or null when the clipboard holds no text (or
// its owner did not answer in time).
char* Clipboard_GetText();
void Clipboard_SetText(const char* text);
// Forgets the text the game offered (at shutdown).
void Clipboard_Free();
