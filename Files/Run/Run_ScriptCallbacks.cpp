// The script-callback queue, drained by the async pass.
#include "Files/Run/Run_ScriptCallbacks.h"

#include "Files/Code/Code_Method.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/RValue.h"
#include "Files/Variable/Variable_Global.h"

#include <vector>

namespace {

std::vector<RValue> s_queuedCallables;

// A queued callable may be the only holder of its method: it is a root of
// every collection until the call is made.
void ScriptCallbackRoots(void*) {
    for (const RValue& callable : s_queuedCallables) GC_AddRootValue(&callable);
}

void ReleaseScriptCallbacks(std::vector<RValue>& callables, size_t from) {
    for (size_t i = from; i < callables.size(); ++i) RValue_Free(&callables[i]);
    callables.clear();
}

// Releases what a pass took and did not run, also when a call throws.
struct TakenScriptCallbacks {
    std::vector<RValue> callables;
    size_t next = 0;
    TakenScriptCallbacks() = default;
    ~TakenScriptCallbacks() { ReleaseScriptCallbacks(callables, next); }
    TakenScriptCallbacks(const TakenScriptCallbacks&) = delete;
    TakenScriptCallbacks& operator=(const TakenScriptCallbacks&) = delete;
};

}  // namespace

void Run_QueueScriptCallback(const RValue* callable) {
    static bool rootRegistered = false;
    if (!rootRegistered) {
        GC_RegisterRootEnumerator(ScriptCallbackRoots, nullptr);
        rootRegistered = true;
    }
    RValue copy;
    RValue_CopyIntoUnheld(&copy, callable);
    s_queuedCallables.push_back(copy);
}

void Run_RunQueuedScriptCallbacks() {
    if (s_queuedCallables.empty()) return;
    TakenScriptCallbacks taken;
    taken.callables.swap(s_queuedCallables);
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    while (taken.next < taken.callables.size()) {
        // The entry leaves the pass's hands before its call can throw.
        RValue callable = taken.callables[taken.next++];
        struct Release {
            RValue* value;
            ~Release() { RValue_Free(value); }
        } releaseCallable{&callable};
        RValue argument;
        RValue_InitReal(&argument, 0.0);
        RValue* arguments[] = {&argument};
        RValue result;
        RValue_InitUndefined(&result);
        Method_CallValue(global, global, &result, 1, &callable, arguments);
        RValue_Free(&result);
    }
}

void Run_ClearScriptCallbacks() { ReleaseScriptCallbacks(s_queuedCallables, 0); }

int Run_QueuedScriptCallbackCount() { return static_cast<int>(s_queuedCallables.size()); }
