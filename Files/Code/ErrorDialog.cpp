// The error dialog: the text laid out with CR LF line ends under a rule line,
// shown by the platform's modal dialog or handed to an attached debugger.
#include <cstring>

#include "Files/Debug/Debug.h"
#include "Linux/Dialog.h"
#include "Files/Code/RuntimeError.h"
#include "Platform/MemoryManager.h"

char* ErrorDialog_LayoutText(const char* text) {
    if (!text) text = "";
    size_t length = std::strlen(text);
    size_t capacity = 2 * length + 256;
    char* out = static_cast<char*>(MemoryManager::Alloc(capacity, __FILE__, __LINE__, false));
    if (!out) return nullptr;
    size_t n = 0;
    auto put = [&](const char* s, size_t count) {
        for (size_t i = 0; i < count && n + 1 < capacity; ++i) out[n++] = s[i];
    };
    put("\r\n", 2);
    for (int i = 0; i < 43; ++i) put("_", 1);
    put("\r\n", 2);
    for (const char* p = text; *p;) {
        char c = *p++;
        if (c == '\r' || c == '\n') {
            // A second break character right after the first belongs to the same break.
            if (*p == '\r' || *p == '\n') ++p;
            if (*p) put("\r\n", 2);
        } else if (c == '\t') {
            put("       ", 7);
        } else {
            put(&c, 1);
        }
    }
    out[n] = 0;
    return out;
}

bool ErrorDialog_Show(const char* text, bool canContinue) {
    char* laidOut = ErrorDialog_LayoutText(text);
    const char* shown = laidOut ? laidOut : "";
    bool abort;
    if (Debug_IsClientConnected()) {
        Debug_SetErrorText(shown);
        Debug_SetSteppingState(-1);
        Debug_WaitWhilePaused();
        Debug_SetErrorText(nullptr);
        abort = false;
    } else {
        abort = Platform_ShowErrorDialog(shown, canContinue);
        if (!canContinue) abort = true;
    }
    MemoryManager::Free(laidOut);
    return abort;
}
