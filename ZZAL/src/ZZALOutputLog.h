#pragma once
// The blocks handed to the device since the sources last advanced: written
// on the device's thread, read by the debug overlay on the main thread.
#include "ZZAL/src/ZZALMix.h"

void zzalOutputLogAppend(const ZZALOutputBlock& block);
void zzalOutputLogClear();  // the count only; the high-water mark stays
