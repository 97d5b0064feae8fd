// What the file built-ins leave behind when the runner shuts down: files
// still open and a changed ini are written back and closed, so a game that
// ends without closing them loses nothing.
#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/File_Ini.h"
#include "Files/Buffer/File_Slots.h"
#include "Platform/MemoryManager.h"

void FileText_CloseAll() {
    File_CloseAllSlots();
    MemoryManager::Free(Ini_Close());
}
