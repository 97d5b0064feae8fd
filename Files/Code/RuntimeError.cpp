// The one reporting path of runtime errors: format, compose, then raise or
// show. Showing records error_last and error_occurred and, for a fatal
// error, runs the routine the frame loop installed to end the game at the
// end of the frame.
#include "Files/Code/RuntimeError.h"

#include "Files/Code/JSThrow.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/IO/IO.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/MemoryManagerMutex.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM.h"
#include "Files/Option/Options.h"
#include "Files/Support/Linux/PlatformBackends.h"
#include "Platform/MemoryManager.h"

bool SuppressErrors = false;
bool ErrorRaised = false;
bool FatalAbort = false;

namespace {
constexpr size_t MESSAGE_BYTES = 1024;

SharedString* g_errorLast = nullptr;
bool g_errorOccurred = false;
// Constant-initialised, so that an installation made while other units are
// still being initialised is kept.
constinit FatalErrorRoutine g_fatalRoutine = nullptr;

// The foundation's reports become runtime errors from the start of the
// process: tests and tools that never run the start-up get them too.
[[maybe_unused]] const bool g_foundationReportsInstalled = (ErrorHook_Install(RuntimeError_ReportText), true);

static_assert(MESSAGE_BYTES == kAllocationFailureTextBytes, "an allocation failure is reported in a message");

// An allocation failure the memory manager could not raise where it happened
// caused whatever the caller reports next (an array that could not grow is
// next reported as an index out of range): that report raises the failure
// in place of its own message. True when there was one.
bool TakeUnraisedAllocationFailure(char (&message)[MESSAGE_BYTES]) {
    if (g_MemoryUnraisedFailure == 0) return false;
    MemoryManager_FailureText(MemoryManager_TakeUnraisedFailure(), message);
    return true;
}

// An allocation failure whose report armed a try block: the instruction that
// met it reports what follows from it on its way out (an array that could
// not grow as an index out of range), and the catch gets the failure.
bool g_allocationFailureThrown = false;

void NoteAllocationFailureThrown() { g_allocationFailureThrown = MemoryManager_IsReportingFailure() && JS_ThrowPending(); }

bool AllocationFailureOnItsWay() {
    if (g_allocationFailureThrown && JS_ThrowPending()) return true;
    g_allocationFailureThrown = false;
    return false;
}
}  // namespace

void RuntimeError_Report(const char* format, ...) {
    if (SuppressErrors) {
        ErrorRaised = true;
        return;
    }
    if (AllocationFailureOnItsWay()) return;
    char message[MESSAGE_BYTES];
    if (!TakeUnraisedAllocationFailure(message)) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    if (SuppressErrors) return;
    Error_ComposeAndShow(message, true, false);
    NoteAllocationFailureThrown();
}

void RuntimeError_RaiseUnraisedAllocationFailure() {
    char message[MESSAGE_BYTES];
    if (SuppressErrors || !TakeUnraisedAllocationFailure(message)) return;
    Error_ComposeAndShow(message, true, false);
}

void RuntimeError_ReportText(const char* text) { RuntimeError_Report("%s", text ? text : ""); }

void VM_Error(VMExecFrame* context, const char* format, ...) {
    ErrorRaised = true;
    if (SuppressErrors) {
        VM_StopRunningCode(context);
        return;
    }
    if (AllocationFailureOnItsWay()) return;
    char message[MESSAGE_BYTES];
    if (!TakeUnraisedAllocationFailure(message)) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    Error_ComposeAndShow(message, true, false);
    // Raised as a script exception that a try block took: the running code
    // resumes at its catch or finally instead of the process ending.
    if (JS_ThrowPending()) return;
    std::exit(-1);
}

void Error_Show(const char* text, bool fatal) {
    if (FatalAbort) return;
    if (Option_AbortOnEveryError()) fatal = true;
    if (!g_Headless && Option_ShowErrorDialog) {
        if (fatal)
            ErrorDialog_Show(text, false);
        else if (ErrorDialog_Show(text, true))
            fatal = true;
    }
    IO_Clear();
    Error_SetLastText(text);
    if (!SuppressErrors) g_RunnerConsole->Output("ERROR!!! :: %s\n", text);
    g_errorOccurred = true;
    if (fatal) {
        FatalAbort = true;
        if (g_fatalRoutine != nullptr) g_fatalRoutine();
        Platform_FatalAbort();
    }
}

void Error_InstallFatalRoutine(FatalErrorRoutine routine) { g_fatalRoutine = routine; }

SharedString* Error_LastText() { return g_errorLast; }

void Error_SetLastText(const char* text) {
    MemoryManagerMutex_Lock();
    if (g_errorLast) SharedString_Release(g_errorLast);
    g_errorLast = text ? SharedString_Create(text) : nullptr;
    MemoryManagerMutex_Unlock();
}

bool Error_Occurred() { return g_errorOccurred; }
void Error_SetOccurred(bool occurred) { g_errorOccurred = occurred; }

void Console_Printf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_RunnerConsole->Output("%s", text);
}
