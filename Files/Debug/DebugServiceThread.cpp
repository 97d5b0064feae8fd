// The debugger thread: while a modal dialog holds the main thread, it keeps
// the debug server served every 16 ms, so a connected debugger still gets
// its replies (and does not take the silence for a hung game).
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugServer.h"
#include "Files/Networking/zzServer.h"
#include "Platform/Mutex.h"
#include "Platform/Thread.h"

namespace {

Thread* s_debugServiceThread = nullptr;

bool DebugServiceStopAsked(Thread* thread) {
    thread->termMutex->Lock();
    const bool stop = thread->stopFlag;
    thread->termMutex->Unlock();
    return stop;
}

int DebugServiceThreadMain(void* self) {
    auto* thread = static_cast<Thread*>(self);
    for (;;) {
        // The server's own pump takes the socket lock.
        if (g_DebugServer != nullptr && g_DebugServer->m_pServer != nullptr) g_DebugServer->m_pServer->Process();
        if (DebugServiceStopAsked(thread)) return 0;
        Thread_SleepMs(16);
    }
}

}  // namespace

void Debug_StartServiceThread() {
    if (s_debugServiceThread != nullptr) return;
    auto* thread = new Thread();
    thread->termMutex = new Mutex("TermMutex");
    if (!thread->Start(DebugServiceThreadMain, nullptr, "Debugger Thread")) {
        delete thread->termMutex;
        delete thread;
        return;
    }
    s_debugServiceThread = thread;
}

void Debug_StopServiceThread() {
    Thread* thread = s_debugServiceThread;
    if (thread == nullptr) return;
    s_debugServiceThread = nullptr;
    Thread_StopAndDelete(thread);
}
