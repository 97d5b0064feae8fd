// The process-wide gesture thresholds, at their start values.
#include "Files/IO/GestureSettings.h"

GestureSettings g_GestureSettings;
