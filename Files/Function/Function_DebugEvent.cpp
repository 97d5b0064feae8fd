/*
 * Runs one diagnostic action chosen by a command string and answers a struct that some actions
 * fill with figures. F_DebugEvent looks the command up in a fixed table of name starts, and the
 * action found there either changes a runtime switch, writes to the console or adds members to the
 * answer. Commands without a match do nothing in the runner itself. Whether or not one matched,
 * the text then goes to the debugger queue unless debugging is disabled.
 */
#include "Files/Function/Function_DebugEvent.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/StructInit.h"
#include "Files/Code/VM_Variables.h"
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugResourceCounts.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Platform/MemoryManager.h"

namespace {

// Several table entries can share one action, as the ones that do nothing do, so the command name
// is not known any more once the switch is reached.
enum DebugEventAction {
    kDebugEventDumpMemory,
    kDebugEventNothing,
    kDebugEventBadRefsIgnore,
    kDebugEventBadRefsCrash,
    kDebugEventMultithreadOn,
    kDebugEventMultithreadOff,
    kDebugEventResourceCounts,
    kDebugEventDumpInstances,
    kDebugEventGetUsedMem,
};

struct DebugEventEntry {
    const char* name;
    size_t compared;  // only this many first characters of the name count
    DebugEventAction action;
};

// Matched in this order; the first entry whose first characters the
// command starts with wins, so longer commands with the same start match.
// Switches that nothing in this runner reads do nothing.
constexpr DebugEventEntry kDebugEventEntries[] = {
    {"DumpMemory", 6, kDebugEventDumpMemory},
    {"CheckGLError", 12, kDebugEventNothing},
    {"CrashNow", 8, kDebugEventNothing},
    {"gg_callback", 11, kDebugEventNothing},
    {"glDebug", 7, kDebugEventNothing},
    {"VMTraceOn", 9, kDebugEventNothing},
    {"VMTraceOff", 10, kDebugEventNothing},
    {"VMBadRefsIgnore", 15, kDebugEventBadRefsIgnore},
    {"VMBadRefsCrash", 14, kDebugEventBadRefsCrash},
    {"MultithreadGCOn", 15, kDebugEventMultithreadOn},
    {"MultithreadGCOff", 15, kDebugEventMultithreadOff},
    {"OutputDebugOn", 13, kDebugEventNothing},
    {"OutputDebugOff", 14, kDebugEventNothing},
    {"BreakOnError", 12, kDebugEventNothing},
    {"ResourceCounts", 14, kDebugEventResourceCounts},
    {"DumpInstances", 10, kDebugEventDumpInstances},
    {"GetUsedMem", 10, kDebugEventGetUsedMem},
};

// Callback for MemoryManager::DumpMemory, which knows the answer only as an untyped context. The
// context must be a non-null object, as the cast and the call are unchecked.
void DebugEventAddFigure(void* context, const char* key, int64_t value) {
    static_cast<ZZObjectBase*>(context)->AddInt64(key, value);
}

void DebugEventDumpInstances() {
    if (Run_Room == nullptr) return;
    int32_t number = 0;
    // The number printed is the position in the room's active list, from 0, not an instance id.
    // The count also bounds the walk, so it ends even if the links form a circle.
    for (CInstance* at = Run_Room->m_Active.m_pFirst; at != nullptr && number <= Run_Room->m_Active.m_Count;
         at = at->i_next, ++number) {
        // The object is looked up first, so a name is asked for only when the index stands for an
        // existing object.
        if (Object_Exists(at->i_objectindex))
            g_RunnerConsole->Output("Instance %d of type %s\n", number, Object_GetName(at->i_objectindex));
        else
            g_RunnerConsole->Output("Instance %d of unknown type \n", number);
    }
}

}  // namespace

void F_DebugEvent(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ZZObjectBase* answer = Struct_NewPlain(&result);
    const char* command = argc > 0 ? Arg_GetString(args, 0) : "";
    // A null string is treated as an empty one, because strncmp below needs a real string. An
    // empty command matches no entry.
    if (command == nullptr) command = "";
    // The flag counts only with exactly two arguments; a third one turns it off again.
    const bool quiet = argc == 2 && Arg_GetBool(args, 1);
    for (const DebugEventEntry& entry : kDebugEventEntries) {
        // Case matters, and the command may be shorter than the full name: "DumpMe" is enough for
        // DumpMemory, where 6 characters are compared, but "DumpM" is not.
        if (std::strncmp(command, entry.name, entry.compared) != 0) continue;
        switch (entry.action) {
            case kDebugEventDumpMemory:
                // The answer is the callback's context, so the dump is skipped when no struct
                // could be made.
                if (answer != nullptr) MemoryManager::DumpMemory(DebugEventAddFigure, answer, quiet);
                break;
            case kDebugEventBadRefsIgnore:
                IgnoreBadReferences = true;
                break;
            case kDebugEventBadRefsCrash:
                IgnoreBadReferences = false;
                break;
            case kDebugEventMultithreadOn:
                GC_SetMultithreaded(true);
                break;
            case kDebugEventMultithreadOff:
                GC_SetMultithreaded(false);
                break;
            case kDebugEventResourceCounts:
                Debug_ReportResourceCounts(answer, quiet);
                break;
            case kDebugEventDumpInstances:
                DebugEventDumpInstances();
                break;
            case kDebugEventGetUsedMem:
                // A fixed -1 is reported here, not a measured figure.
                if (answer != nullptr) answer->AddInt("usedMem", -1);
                break;
            case kDebugEventNothing:
                break;
        }
        // Leaves the table loop after the first match; the breaks above end only the switch.
        break;
    }
    if (!DebuggingDisabled) Debug_QueueMessage(command, 1);
}
