// Stand-ins until the error form lands. Delete each line here as its
// service becomes real.
#include "Files/IO/IO.h"

void ErrorForm_Create() {}
