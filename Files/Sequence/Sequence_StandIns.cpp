// Stand-ins until sequences land: none exist, so preparing succeeds. Delete
// each line here as its service becomes real.
#include "Files/Sequence/Sequence.h"

bool Sequence_Prepare() { return true; }
void Sequence_FreeAll() {}
