#pragma once
// The dialog back ends of the message, question, input, login and error
// dialogs, and the modal pump that keeps the main thread in a dialog.

// Pumps X events to the dialog until it is closed (or the game window is
// closed, the game is over or a fatal error aborts it). With no dialog shown
// it makes exactly one round, which the splash uses once per frame.
void Dialog_RunModal();

void ShowMessage(const char* text);
// 1 for YES, 0 for NO or when the dialog window was closed.
int ShowQuestionDialog(const char* title, const char* text);
// True when OK was pressed; *outText receives a new memory-manager copy of the text.
bool ShowInputDialog(const char* title, const char* prompt, const char* defaultText, char** outText);
void Dialog_GetStringAsync(const char* title, const char* prompt, const char* defaultText, int requestId);
void Dialog_ShowQuestionAsync(const char* title, const char* text, int requestId);
void Dialog_ShowMessageAsync(const char* title, const char* text, int requestId);
void Dialog_GetLoginAsync(const char* userName, const char* password, int requestId);
// True when the game is to abort, false when the player chose to ignore.
bool Platform_ShowErrorDialog(const char* text, bool allowIgnore);
