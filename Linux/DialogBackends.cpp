// The dialog back ends of the message, question, input, login and error
// dialogs, modal and asynchronous.
#include "Files/Base/Console.h"
#include "Files/Base/Profiler.h"
#include "Files/Debug/Debug.h"
#include "Files/Graphics/Graphics.h"
#include "Files/IO/IO.h"
#include "Linux/Dialog.h"
#include "Linux/X11Dialog.h"
#include "Linux/X11WindowRecord.h"
#include "Platform/MemoryManager.h"
#include <cstring>

namespace {

constexpr size_t kMainBufferSize = 8194;
constexpr size_t kLoginBufferSize = 1025;

// The main buffer is the edited text of the input dialog and the user name of
// the login dialog.
char s_mainBuffer[kMainBufferSize];
char s_passwordBuffer[kLoginBufferSize];
int s_requestId;
int s_modalResult;

X11Dialog* CurrentDialog() { return g_X11Window.dialog; }

void CopyInto(char* buffer, size_t size, const char* text) {
    buffer[0] = 0;
    if (text != nullptr) {
        std::strncpy(buffer, text, size - 1);
        buffer[size - 1] = 0;
    }
}

void RecordResult(int value) { s_modalResult = value; }

void CompleteString(int value) {
    if (value != 1) s_mainBuffer[0] = 0;
    InputQuery_SetResult(s_requestId, value == 1 ? 1 : 0, MemoryManager_StrDup(s_mainBuffer));
}

void CompleteQuestion(int value) {
    const bool yes = value == 1;
    InputQuery_SetResult(s_requestId, yes ? 1 : 0, MemoryManager_StrDup(yes ? "1" : ""));
}

// A box closed by the window manager answers too (status 0), so that the
// dialogs queued after it are still shown.
void CompleteMessage(int value) {
    const bool confirmed = value == 1;
    InputQuery_SetResult(s_requestId, confirmed ? 1 : 0, MemoryManager_StrDup(confirmed ? "OK" : ""));
}

// The password leaves the process-wide buffers once it has been handed on.
void CompleteLogin(int value) {
    int userLength = 0;
    if (value == 1) {
        userLength = static_cast<int>(std::strlen(s_mainBuffer));
        size_t room = 1024 - static_cast<size_t>(userLength);
        if (room > 0) {
            s_mainBuffer[userLength] = '#';
            s_mainBuffer[userLength + 1] = 0;
            --room;
            std::strncat(s_mainBuffer, s_passwordBuffer, room);
        }
    } else {
        s_mainBuffer[0] = 0;
    }
    InputQuery_SetLoginResult(s_requestId, userLength, MemoryManager_StrDup(s_mainBuffer));
    std::memset(s_mainBuffer, 0, sizeof s_mainBuffer);
    std::memset(s_passwordBuffer, 0, sizeof s_passwordBuffer);
}

}  // namespace

namespace {
// While a debugger is connected, a blocking dialog keeps it served from a
// thread of its own; the message and question dialogs tell it first. The
// time the dialog waits is no game time for the profiler.
class DialogDebuggerService {
public:
    explicit DialogDebuggerService(bool announce) : m_on(Debug_IsClientConnected()) {
        Profiler::SetPaused(true);
        if (!m_on) return;
        if (announce) Debug_QueueMessage("Show modal dialog", 1);
        Debug_StartServiceThread();
    }
    ~DialogDebuggerService() {
        if (m_on) Debug_StopServiceThread();
        Profiler::SetPaused(false);
    }
    DialogDebuggerService(const DialogDebuggerService&) = delete;
    DialogDebuggerService& operator=(const DialogDebuggerService&) = delete;

private:
    bool m_on;
};
}  // namespace

void ShowMessage(const char* text) {
    if (CurrentDialog() == nullptr) {
        g_RunnerConsole->Output("ShowMessage: %s\n", text ? text : "");
        return;
    }
    const DialogDebuggerService served(true);
    Dialog_ShowMessage(CurrentDialog(), GR_Window_GetCaption(), text, nullptr, true);
}

int ShowQuestionDialog(const char* title, const char* text) {
    const DialogDebuggerService served(true);
    Dialog_ShowQuestion(CurrentDialog(), title, text, RecordResult, true);
    return s_modalResult;
}

bool ShowInputDialog(const char* title, const char* prompt, const char* defaultText, char** outText) {
    CopyInto(s_mainBuffer, sizeof s_mainBuffer, defaultText);
    {
        const DialogDebuggerService served(false);
        Dialog_ShowInput(CurrentDialog(), title, prompt, s_mainBuffer, RecordResult, true);
    }
    if (outText != nullptr) *outText = MemoryManager_StrDup(s_mainBuffer);
    return s_modalResult != 0;
}

void Dialog_GetStringAsync(const char* title, const char* prompt, const char* defaultText, int requestId) {
    CopyInto(s_mainBuffer, sizeof s_mainBuffer, defaultText);
    s_requestId = requestId;
    Dialog_ShowInput(CurrentDialog(), title, prompt, s_mainBuffer, CompleteString, false);
}

void Dialog_ShowQuestionAsync(const char* title, const char* text, int requestId) {
    s_requestId = requestId;
    Dialog_ShowQuestion(CurrentDialog(), title, text, CompleteQuestion, false);
}

void Dialog_ShowMessageAsync(const char* title, const char* text, int requestId) {
    s_requestId = requestId;
    Dialog_ShowMessage(CurrentDialog(), title, text, CompleteMessage, false);
}

void Dialog_GetLoginAsync(const char* userName, const char* password, int requestId) {
    CopyInto(s_mainBuffer, kLoginBufferSize, userName);
    CopyInto(s_passwordBuffer, sizeof s_passwordBuffer, password);
    s_requestId = requestId;
    Dialog_ShowLogin(CurrentDialog(), s_mainBuffer, s_passwordBuffer, CompleteLogin);
}

bool Platform_ShowErrorDialog(const char* text, bool allowIgnore) {
    Dialog_ShowError(CurrentDialog(), text, RecordResult, allowIgnore);
    return !(allowIgnore && s_modalResult == 0);
}
