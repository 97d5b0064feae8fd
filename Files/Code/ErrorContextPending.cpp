// Until the VM and the event dispatch answer: no frames, no event.
#include "Files/Code/ErrorContext.h"

int VM_CollectErrorFrames(ErrorFrameInfo*, int) { return 0; }

void Event_GetErrorContext(ErrorEventContext* out) {
    *out = ErrorEventContext{0, 0, -1, 0, "", "", "", ""};
}
