#pragma once
// Back ends of built-ins and hooks that have nothing to do on Linux.

// game_change: another game cannot be started from a running one here.
void Platform_GameChange(const char* directory, const char* parameters);
// After a fatal error: runs the routine the runner installed at start-up
// (it shuts the audio engine down); nothing when none is installed.
using FatalAbortRoutine = void (*)();
void Platform_InstallFatalAbort(FatalAbortRoutine routine);
void Platform_FatalAbort();
// There is no game chooser: the answer is always null.
char* Platform_ChooseGameFile();
// There are no native file dialogs: the answer is always null.
char* ShowOpenFileDialog(const char* filter, const char* fileName);
char* ShowSaveFileDialog(const char* filter, const char* fileName);
// file_attributes reports no attributes.
int File_GetAttributesFlags(const char* path);
