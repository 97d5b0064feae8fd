// Composition of the full error text: the header naming the event, object
// and action, the place in the script, and the call stack.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Code/BuiltinCall.h"
#include "Files/Code/CodeText.h"
#include "Files/Code/ErrorContext.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/MemoryManagerMutex.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Base/Console.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr int MAX_FRAMES = 256;
constexpr size_t HEADER_BYTES = 32767;
constexpr int EVENT_TIMELINE_MOMENT = 100000;
constexpr int EVENT_ROOM_CREATION = -2;

// Until this is set, errors are shown and not raised as script exceptions.
bool g_codeLoaded = false;

const char* OrEmpty(const char* text) { return text ? text : ""; }
// Prefers the name from the debug information, then the code unit's, then empty text.
const char* NameOf(const ErrorFrameInfo& f) { return f.scriptName ? f.scriptName : OrEmpty(f.codeName); }

// The call-stack lines, freed even when the error leaves as an exception.
struct FrameLines {
    char* items[MAX_FRAMES];
    int count = 0;
    ~FrameLines() {
        for (int i = 0; i < count; ++i) Code_MemFree(items[i]);
    }
};

// Lines over 2047 characters are cut. The returned copy belongs to the caller, which hands it to
// FrameLines to free.
char* FrameLine(const ErrorFrameInfo& f) {
    char line[2048];
    if (f.isContext)
        std::snprintf(line, sizeof line, "%s (line %d)", NameOf(f), f.line);
    else if (f.hasDebugInfo)
        std::snprintf(line, sizeof line, "%s (line %d) - %s", NameOf(f), f.line, f.sourceLine);
    else
        std::snprintf(line, sizeof line, "%s", OrEmpty(f.codeName));
    return MemoryManager_StrDup(line);
}
}  // namespace

// Reads the digits that end the name: "qxn_Object_12" gives 12, the same prefix without final
// digits gives 0, and a null name or another prefix gives back current.
int Error_ActionFromScriptName(const char* name, int current) {
    if (!name || std::strncmp(name, "qxn_Object", 10) != 0) return current;
    size_t end = std::strlen(name);
    size_t start = end;
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    return start == end ? 0 : std::atoi(name + start);
}

// The order of the cases matters: a timeline moment wins over a global script, which wins over
// room creation. Text that does not fit in size is cut.
void Error_FormatHeader(char* out, size_t size, const ErrorEventContext& event, int action, const char* message) {
    if (event.eventType == EVENT_TIMELINE_MOMENT)
        std::snprintf(out, size, "%sERROR in action number %d\nat time step%d of time line %s:\n%s", "", action,
                      event.eventNumber, OrEmpty(event.timelineName), message);
    else if (event.globalScriptName != nullptr)
        std::snprintf(out, size, "%sERROR in %s:\n%s", "", event.globalScriptName, message);
    else if (event.eventType == EVENT_ROOM_CREATION)
        std::snprintf(out, size, "%sFATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", "",
                      OrEmpty(event.roomName), message);
    else
        std::snprintf(out, size, "%sERROR in action number %d\nof %s for object %s:\n%s", "", action,
                      OrEmpty(event.eventName), OrEmpty(event.objectName), message);
}

void Error_SetCodeLoaded(bool loaded) { g_codeLoaded = loaded; }
bool Error_CodeLoaded() { return g_codeLoaded; }

void Error_ComposeAndShow(const char* message, bool fatal, bool showOnly) {
    // An error raised before this one waits for its try block, and a
    // routine's body runs: the routine ran script code that raised, and what
    // it reports now follows from that (its own failure of the same step).
    // The script catches the first error, not the last.
    if (g_codeLoaded && !showOnly && JS_ThrowPending() && Builtin_RaiseStopsBody()) return;
    if (!message) message = "";
    MemoryManagerMutex_Lock();
    static ErrorFrameInfo frames[MAX_FRAMES];
    int count = VM_CollectErrorFrames(frames, MAX_FRAMES);
    // Keeps the loop below inside both arrays should the collector report more frames than it had
    // room for.
    if (count > MAX_FRAMES) count = MAX_FRAMES;
    const ErrorFrameInfo* x = count > 0 ? &frames[0] : nullptr;

    ErrorEventContext event;
    Event_GetErrorContext(&event);
    // The event counts actions from 0, the text from 1.
    int action = event.actionNumber + 1;
    FrameLines lines;
    for (int i = 0; i < count; ++i) {
        // Frames run innermost first and each match replaces the one before, so the outermost
        // matching script decides: names ending in _2 and then _5 give 5.
        action = Error_ActionFromScriptName(frames[i].scriptName, action);
        lines.items[lines.count++] = FrameLine(frames[i]);
    }

    static char header[HEADER_BYTES];
    Error_FormatHeader(header, sizeof header, event, action, message);

    // Holds the header and the innermost frame only; the full stack goes to the raise separately,
    // in lines.
    TErrStreamConsole longMessage;
    longMessage.Output("%s\n", header);
    if (x) {
        if (x->hasDebugInfo)
            longMessage.Output(" at %s (line %d) - %s\n", NameOf(*x), x->line, x->sourceLine);
        else
            longMessage.Output("at %s\n", OrEmpty(x->codeName));
    }
    // Released before the raise, which may leave as an exception and would skip an unlock placed
    // after it.
    MemoryManagerMutex_Unlock();

    bool raised = false;
    if (g_codeLoaded && !showOnly) {
        const char* scriptName = x ? (x->scriptName ? x->scriptName : (x->codeName ? x->codeName : "unknown")) : "unknown";
        raised = Error_RaiseScriptException(message, longMessage.GetText(), scriptName, x ? x->line : 0, lines.items,
                                            lines.count);
    }
    // Reached before the code is loaded, for showOnly calls, and when the raise returned false.
    if (!raised) Error_Show(longMessage.GetText(), fatal);
}
