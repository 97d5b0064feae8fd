#include "Files/Debug/DebugOverlayPending.h"

// No overlay yet: typed characters have nowhere else to go.
void DebugOverlay_TypeText(int) {}
