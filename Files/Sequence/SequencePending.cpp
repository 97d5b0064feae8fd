// No sequences exist yet.
#include "Files/Sequence/SequencePending.h"

void Sequence_FreeAll() {}
