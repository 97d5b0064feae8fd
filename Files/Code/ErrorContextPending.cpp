// Until the event dispatch answers: no event.
#include "Files/Code/ErrorContext.h"

void Event_GetErrorContext(ErrorEventContext* out) {
    *out = ErrorEventContext{0, 0, -1, 0, "", "", "", ""};
}
