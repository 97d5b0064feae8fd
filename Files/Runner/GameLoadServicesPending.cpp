// Stand-ins: the subsystems behind these do not exist yet, so there is
// nothing to reset, prepare or release; preparations succeed.
#include "Files/Runner/GameLoadServicesPending.h"

void Room_CreateDefaultCamera() {}


