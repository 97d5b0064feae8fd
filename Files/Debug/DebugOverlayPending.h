#pragma once
// Stand-in for the debug overlay's text input until the overlay lands.

void DebugOverlay_TypeText(int codePoint);
