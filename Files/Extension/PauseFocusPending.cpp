#include "Files/Extension/PauseFocusPending.h"

bool FocusLost = false;
