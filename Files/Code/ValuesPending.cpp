// The error-dialog record does not exist yet.
#include "Files/Code/ValuesPending.h"

void ErrorForm_Create() {}
