/*
 * Defines a single switch, which is on from the start.
 */
#include "Files/Option/OptionPending.h"

bool Option_ShowErrorDialog = true;
