#pragma once
#include <cstddef>
// What the error composer needs to know about where an error happened: the
// running VM frames and the current event. The VM and the event dispatch
// answer these; the composer turns them into the error text.

// One counted frame of the call stack, innermost first.
struct ErrorFrameInfo {
    bool isContext;          // a VM entry (else a nested script frame inside one)
    bool hasDebugInfo;       // line and source text known
    const char* scriptName;  // from the debug information, or null
    const char* codeName;    // the code unit's name
    int line;
    char sourceLine[256];    // the text of that source line ("<unknown source line>" when the
                             // information has none); empty without debug information
};

// Fills up to max frames, innermost first, the first one being the innermost
// running context at its current position; returns how many there are.
int VM_CollectErrorFrames(ErrorFrameInfo* out, int max);

struct ErrorEventContext {
    int eventType;       // 100000 timeline moment, -2 room creation code
    int eventNumber;     // the time step for a timeline moment
    int eventObject;     // object index, or the timeline index for a moment
    int actionNumber;
    const char* eventName;     // display name of the event (type and number)
    const char* objectName;    // name of the event object
    const char* timelineName;  // name of the timeline of a moment
    const char* roomName;      // name of the current room
    // The code name of the global script running outside any event, or null.
    const char* globalScriptName = nullptr;
};

void Event_GetErrorContext(ErrorEventContext* out);

// The action number an object event script carries as trailing digits of its
// name ("qxn_Object..."); other names leave the current number.
int Error_ActionFromScriptName(const char* name, int current);
// The header naming the event, object (or timeline, or room) and action.
void Error_FormatHeader(char* out, size_t size, const ErrorEventContext& event, int action, const char* message);
