#pragma once
// Runtime error reporting: every error of the runtime goes through
// RuntimeError_Report, which formats the message, composes where it happened
// and shows it (a fatal error ends the game at the end of the frame) or, once
// script exceptions exist, raises it as one.
#include <cstdint>

#include "Files/Code/ErrorState.h"

struct SharedString;
struct VMExecFrame;

// A fatal error has ended the game; later errors are not shown until the next game pass.
extern bool FatalAbort;

void RuntimeError_Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Reports a ready text (not a format).
void RuntimeError_ReportText(const char* text);
// Raises the allocation failure the memory manager could not raise where it
// happened (it never throws), if one waits; nothing while errors are
// suppressed. RuntimeError_Report and VM_Error raise a waiting one in place
// of their own message.
void RuntimeError_RaiseUnraisedAllocationFailure();
// The VM's fatal error: stops the running code when errors are suppressed,
// else reports and ends the process.
void VM_Error(VMExecFrame* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Raises the error as a script exception (the composer calls it once the code
// is loaded); false when it was not raised, and the error is then shown.
bool Error_RaiseScriptException(const char* message, const char* longMessage, const char* scriptName, int line,
                                const char* const* stackLines, int stackCount);
// Composes the full error text (header, place, call stack) and raises or shows it.
void Error_ComposeAndShow(const char* message, bool fatal, bool showOnly);
// Shows and records an error; a fatal one runs the installed fatal routine
// (the frame loop's: the pending room becomes -400).
void Error_Show(const char* text, bool fatal);
// Lays the text out and shows the error dialog; true when the user chose to end the game.
bool ErrorDialog_Show(const char* text, bool canContinue);
// The dialog's layout of a text (rule line, CR LF line ends, tabs as seven
// spaces); a memory-manager text the caller frees.
char* ErrorDialog_LayoutText(const char* text);

// The text of the last shown error (built-in variable error_last), or null.
SharedString* Error_LastText();
void Error_SetLastText(const char* text);
// Whether an error has been shown (built-in variable error_occurred).
bool Error_Occurred();
void Error_SetOccurred(bool occurred);

// Formats into 1024 bytes and writes to the runner console.
void Console_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
