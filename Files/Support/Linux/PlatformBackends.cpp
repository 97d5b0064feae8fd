#include "Files/Support/Linux/PlatformBackends.h"
#include "Files/Sound/Sound.h"

void Platform_GameChange(const char*, const char*) {}
void Platform_FatalAbort() { Audio_Shutdown(); }
char* Platform_ChooseGameFile() { return nullptr; }
char* ShowOpenFileDialog(const char*, const char*) { return nullptr; }
char* ShowSaveFileDialog(const char*, const char*) { return nullptr; }
int File_GetAttributesFlags(const char*) { return 0; }
