#include "Files/Buffer/Zip_Unzip.h"
#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/MemoryManager.h"
#include <cstdio>
#include <string>
#include <zip.h>

namespace {

// The entry name with backslashes as '/', or "" when it could leave the
// destination: empty, absolute, or holding a ".." component.
std::string SafeEntryName(const char* name) {
    std::string safe = name != nullptr ? name : "";
    for (char& c : safe) {
        if (c == '\\') c = '/';
    }
    if (safe.empty() || safe[0] == '/') return "";
    for (size_t start = 0; start <= safe.size();) {
        size_t end = safe.find('/', start);
        if (end == std::string::npos) end = safe.size();
        if (safe.compare(start, end - start, "..") == 0) return "";
        start = end + 1;
    }
    return safe;
}

// The entry's bytes in a new block (the caller frees it); null when it cannot
// be read whole.
uint8_t* ReadEntry(zip* archive, zip_uint64_t index, zip_uint64_t size) {
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (file == nullptr) return nullptr;
    auto* bytes = static_cast<uint8_t*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
    zip_uint64_t got = 0;
    while (bytes != nullptr && got < size) {
        const zip_int64_t n = zip_fread(file, bytes + got, size - got);
        if (n <= 0) break;
        got += static_cast<zip_uint64_t>(n);
    }
    zip_fclose(file);
    if (bytes != nullptr && got < size) {
        std::fputs("read underflow detected", stdout);
        MemoryManager::Free(bytes);
        return nullptr;
    }
    return bytes;
}

}  // namespace

void Unzip_ReportRefusedDestination(const char* archiveName, const char* destinationName) {
    g_RunnerConsole->Output("Unable to unzip %s: writing to the destination %s is not allowed\n",
                            archiveName != nullptr ? archiveName : "", destinationName != nullptr ? destinationName : "");
}

UnzipResult Unzip_Entries(zip* archive, const char* destination) {
    UnzipResult result;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    result.entries = count > 0 ? static_cast<int32_t>(count) : 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        const std::string safe = SafeEntryName(name);
        if (safe.empty()) {
            g_RunnerConsole->Output("UNZIP: Suspicious zip entry file will be ignored: %s/%s\n", destination,
                                    name != nullptr ? name : "");
            continue;
        }
        zip_stat_t info;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &info) != 0 || (info.valid & ZIP_STAT_SIZE) == 0) {
            result.failed = true;
            continue;
        }
        if (info.size == 0) continue;
        // Entries are read by index, so duplicate names and names differing
        // only in case each give their own bytes.
        uint8_t* bytes = ReadEntry(archive, static_cast<zip_uint64_t>(i), info.size);
        const std::string path = std::string(destination) + "/" + safe;
        if (bytes == nullptr || !LoadSave_WriteFile(path.c_str(), bytes, info.size)) {
            g_RunnerConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
            result.failed = true;
        }
        MemoryManager::Free(bytes);
    }
    return result;
}

int32_t Unzip_ToDirectory(const char* archiveName, const char* destinationName) {
    char archivePath[LOADSAVE_PATH_SIZE];
    char destination[LOADSAVE_PATH_SIZE];
    const bool inSave = LoadSave_SaveFileExists(archiveName);
    const bool mapped = inSave || !LoadSave_BundleFileExists(archiveName)
                            ? LoadSave_GetSavePath(archivePath, archiveName) == 0
                            : LoadSave_GetBundlePath(archivePath, archiveName) == 0;
    int error = 0;
    zip* archive = mapped ? zip_open(archivePath, ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr) {
        g_RunnerConsole->Output("Unable to open %s for decompression\n", mapped ? archivePath : archiveName);
        return 0;
    }
    if (LoadSave_GetSavePath(destination, destinationName) != 0) {
        Unzip_ReportRefusedDestination(archiveName, destinationName);
        zip_discard(archive);
        return 0;
    }
    const UnzipResult result = Unzip_Entries(archive, destination);
    zip_discard(archive);
    return result.entries;
}
