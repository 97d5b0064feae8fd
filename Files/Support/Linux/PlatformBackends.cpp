#include "Files/Support/Linux/PlatformBackends.h"

void Platform_GameChange(const char*, const char*) {}
namespace {
FatalAbortRoutine s_fatalAbort = nullptr;
}

void Platform_InstallFatalAbort(FatalAbortRoutine routine) { s_fatalAbort = routine; }
void Platform_FatalAbort() {
    if (s_fatalAbort != nullptr) s_fatalAbort();
}
char* Platform_ChooseGameFile() { return nullptr; }
char* ShowOpenFileDialog(const char*, const char*) { return nullptr; }
char* ShowSaveFileDialog(const char*, const char*) { return nullptr; }
int File_GetAttributesFlags(const char*) { return 0; }
