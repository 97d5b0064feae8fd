// The least of the file layer the start-up needs: the executable path, a
// temporary directory per pass, and whole-file reads from the bundle and the
// save area. The save area has no prefix yet (no game header is read), so a
// save path is the path itself.
#include "Files/IO/Linux/LoadSavePending.h"
#include "Files/Base/Console.h"
#include "Platform/MemoryManager.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Finds the executable's path, manages one temporary directory at a time and reads whole files
// into memory. The path and the directory's name live in static variables without locking. Bundle
// and save reads share ReadWhole and differ only in how the path is rewritten first.
static char* s_executablePath;
static char s_tempDirectory[4096];
static bool s_tempCreated;

const char* File_GetExecutablePath() {
    if (!s_executablePath) {
        char buffer[4096];
        // readlink adds no terminator, so one byte is kept back for the one written below.
        ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (length < 0) {
            perror("/proc/self/exe");
            // A failure is stored as an empty string, so later calls return it without trying
            // again.
            length = 0;
        }
        buffer[length] = '\0';
        s_executablePath = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
        if (!s_executablePath) return "";
        memcpy(s_executablePath, buffer, length + 1);
        if (length > 0) g_RunnerConsole->Output("ExeName= %s\n", s_executablePath);
    }
    return s_executablePath;
}

void File_CreateTempDirectory() {
    // An exit part-way through a pass (no game file) still removes it.
    static bool removalRegistered = false;
    // The flag is set only once atexit accepts the handler, so a refused registration is tried
    // again on the next call.
    if (!removalRegistered) removalRegistered = atexit(File_RemoveTempDirectory) == 0;
    snprintf(s_tempDirectory, sizeof s_tempDirectory, "/tmp/%s.XXXXXX", "Quoxel");
    if (mkdtemp(s_tempDirectory)) {
        // mkdtemp needs the X's at the very end, so the slash can only follow afterwards.
        strcat(s_tempDirectory, "/");
        s_tempCreated = true;
    } else {
        g_RunnerConsole->Output("Unable to create temporary directory - %s\n", strerror(errno));
    }
}

static void RemoveTree(const std::string& path) {
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..")) continue;
            std::string child = path + "/" + entry->d_name;
            // unlink comes first so that a link to a directory is removed itself and never
            // followed; EISDIR marks a real directory.
            if (unlink(child.c_str()) != 0 && errno == EISDIR) RemoveTree(child);
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

void File_RemoveTempDirectory() {
    // Makes the call at exit harmless after an explicit removal.
    if (!s_tempCreated) return;
    RemoveTree(s_tempDirectory);
    s_tempCreated = false;
}

// Maps "Data\My File.TXT" to "assets/data/my_file.txt"; only ASCII letters are lowered.
static std::string BundlePath(const char* path) {
    std::string out = "assets/";
    for (const char* p = path; *p; ++p) {
        char c = *p;
        if (c == ' ') c = '_';
        else if (c == '\\') c = '/';
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out += c;
    }
    return out;
}

// Unlike BundlePath, keeps spaces and adds no prefix: "Data\My File" becomes "data/my file".
static std::string SavePath(const char* path) {
    std::string out;
    for (const char* p = path; *p; ++p) {
        char c = *p;
        if (c == '\\') c = '/';
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out += c;
    }
    return out;
}

// An empty file gives a non-null block with size 0; on null, size is left unset. The caller owns
// the block.
static void* ReadWhole(const std::string& path, uint32_t* size) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    fseek(file, 0, SEEK_END);
    long end = ftell(file);
    fseek(file, 0, SEEK_SET);
    uint32_t length = end > 0 ? static_cast<uint32_t>(end) : 0;
    // The extra byte holds a terminator that size does not count, so text can be used as a C
    // string.
    char* block = static_cast<char*>(MemoryManager::Alloc(uint64_t(length) + 1, __FILE__, __LINE__, false));
    if (block) {
        size_t got = fread(block, 1, length, file);
        block[got] = '\0';
        if (size) *size = static_cast<uint32_t>(got);
    }
    fclose(file);
    return block;
}

bool LoadSave_BundleFileExists(const char* path) {
    struct stat info;
    // A directory of that name counts as absent.
    return path && stat(BundlePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void* LoadSave_ReadBundleFile(const char* path, uint32_t* size) { return path ? ReadWhole(BundlePath(path), size) : nullptr; }
void* LoadSave_ReadSaveFile(const char* path, uint32_t* size) { return path ? ReadWhole(SavePath(path), size) : nullptr; }
