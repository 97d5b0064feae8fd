/*
 * Looks a script name up in the save area first and then in the bundle, reusing one output buffer,
 * so a saved file hides the bundled one of the same name.
 */
#include "Files/IO/Linux/LoadSaveLocate.h"

#include <sys/stat.h>

#include "Files/IO/Linux/LoadSave.h"

namespace {

bool HoldsRegularFile(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

FileRoot LoadSave_LocateRegularFile(const char* name, char* out, size_t outSize) {
    if (outSize == 0) return FileRoot::Nowhere;
    if (name != nullptr && LoadSave_GetSavePath(out, outSize, name) == 0 && HoldsRegularFile(out)) return FileRoot::SaveArea;
    if (name != nullptr && LoadSave_GetBundlePath(out, outSize, name) == 0 && HoldsRegularFile(out)) return FileRoot::Bundle;
    out[0] = '\0';
    return FileRoot::Nowhere;
}
