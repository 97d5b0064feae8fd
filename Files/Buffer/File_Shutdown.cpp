// What the file built-ins leave behind when the runner shuts down: files
// still open and a changed ini are written back and closed, so a game that
// ends without closing them loses nothing.
#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/File_Ini.h"
#include "Files/Buffer/File_Slots.h"
#include "Files/Buffer/Zip_Unzip.h"
#include "Platform/MemoryManager.h"

void FileText_CloseAll() {
    // Archive jobs still running finish the files they are writing.
    Zip_WaitForJobs();
    File_CloseAllSlots();
    MemoryManager::Free(Ini_Close());
}
