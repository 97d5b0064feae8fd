#pragma once
// Asynchronous dialog requests. Each is also an entry of the asynchronous
// request list; they wait in a first-in, first-out queue with one dialog on
// screen at a time (the oldest), and each answer becomes an async "Dialog"
// event (63) whose map carries the request id.
#include "Files/Networking/HttpRequest.h"

enum DialogType : int32_t { DIALOG_TEXT_INPUT = 0, DIALOG_QUESTION = 1, DIALOG_MESSAGE = 2, DIALOG_LOGIN = 3 };

class DIALOG_REQ_CONTEXT : public HTTP_REQ_CONTEXT {
public:
    // Copies the texts (absent ones stay absent).
    DIALOG_REQ_CONTEXT(DialogType type, const char* text1, const char* text2, const char* text3);
    ~DIALOG_REQ_CONTEXT() override;

    DIALOG_REQ_CONTEXT* m_pNextDialog = nullptr;  // towards the newer requests' end
    char* m_pText1;  // caption (login: the default user name)
    char* m_pText2;  // message or prompt (login: the default password)
    char* m_pText3;  // the default text of a text-input dialog
    DialogType m_Type;
    int32_t m_Status = 200;  // the answer's status once complete
    int32_t m_DataSize = 0;  // bytes held at m_pData, terminator included
};

// The dialog caption shown by all dialogs but the login dialog; set at
// registration and following the window caption.
void InputQuery_SetCaption(const char* caption);
const char* InputQuery_GetCaption();

int InputQuery_GetStringAsync(const char* caption, const char* prompt, const char* defaultText);
int InputQuery_ShowQuestionAsync(const char* caption, const char* text);
int InputQuery_ShowMessageAsync(const char* caption, const char* text);
int InputQuery_GetLoginAsync(const char* userName, const char* password);
// Number of queued dialog requests (for tests and shutdown).
int InputQuery_QueueLength();
