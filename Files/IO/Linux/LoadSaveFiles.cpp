/*
 * Reads, writes and tests whole files in the two roots. A script path is first mapped into a fixed
 * stack buffer, and a failed mapping ends the call before a file is opened. Reads then load the
 * file into one block; writes check for links, create the directories and leave the replacement to
 * File_ReplaceContents or File_ReplaceContentsFrom.
 */
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveConfine.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/IO/Linux/LoadSaveReplace.h"
#include "Platform/MemoryManager.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kStreamBufferSize = 32 * 1024;

// The size a whole-file read gives up at: the size must fit in 32 bits.
bool TooLargeToRead(long long size) { return size >= static_cast<long long>(UINT32_MAX); }

bool IsRegularFile(const char* realPath) {
    struct stat info;
    return stat(realPath, &info) == 0 && S_ISREG(info.st_mode);
}

// The save-area path a write of path goes to, its directories created; false
// when the write may not be done.
bool MapForWriting(char (&mapped)[LOADSAVE_PATH_SIZE], const char* path) {
    // A link in the save area may not carry the write out of it.
    if (LoadSave_GetSavePath(mapped, path) != 0 || !LoadSave_IsConfined(mapped)) return false;
    // Comes after the link check, because creating directories would follow a link out of the save
    // area too.
    File_CreateParentDirectory(mapped);
    return true;
}

}  // namespace

uint8_t* LoadSave_ReadFile(const char* realPath, uint32_t* outSize) {
    if (realPath == nullptr) return nullptr;
    FILE* file = std::fopen(realPath, "rb");
    if (file == nullptr) return nullptr;
    struct stat info;
    // fopen in read mode succeeds on a directory under Linux, so that case is refused here.
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    // setvbuf must come before the first seek or read on the stream.
    std::setvbuf(file, nullptr, _IOFBF, kStreamBufferSize);
    std::fseek(file, 0, SEEK_END);
    const long end = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    // A pipe cannot seek, so ftell gives -1 and the read is refused.
    if (end < 0 || TooLargeToRead(end)) {
        std::fclose(file);
        return nullptr;
    }
    const uint32_t size = static_cast<uint32_t>(end);
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(uint64_t{size} + 1, __FILE__, __LINE__, false));
    if (block == nullptr) {
        std::fclose(file);
        return nullptr;
    }
    uint32_t got = 0;
    // Each pass asks for what is still missing. If a file measured at 100 bytes shrinks to 60, the
    // first pass gets 60 and the next gets 0, which ends the loop with got at 60.
    while (got < size) {
        const size_t n = std::fread(block + got, 1, size - got, file);
        if (n < size - got) std::fputs("read underflow detected", stdout);
        if (n == 0) break;
        got += static_cast<uint32_t>(n);
    }
    block[got] = 0;
    std::fclose(file);
    // A file that shrank while it was read gives what was really read.
    if (outSize != nullptr) *outSize = got;
    return block;
}

const char* File_WhyUnreadable(const char* realPath) {
    struct stat info;
    if (realPath == nullptr) return nullptr;
    // ENOTDIR means that a parent in the path is not a directory, so nothing can be there either.
    if (stat(realPath, &info) != 0) return errno == ENOENT || errno == ENOTDIR ? nullptr : std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(info.st_mode)) return "Not a regular file";
    // stat succeeds without read permission, so it takes an open to show whether the file can be
    // read.
    const int fd = open(realPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    // Meant to be asked after a failed read: a file that opens and is small enough still gets a
    // reason, not null.
    return TooLargeToRead(info.st_size) ? std::strerror(EFBIG) : "Reading it failed";
}

uint8_t* LoadSave_ReadSaveFile(const char* path, uint32_t* outSize) {
    char mapped[LOADSAVE_PATH_SIZE];
    if (LoadSave_GetSavePath(mapped, path) != 0) return nullptr;
    return LoadSave_ReadFile(mapped, outSize);
}

uint8_t* LoadSave_ReadBundleFile(const char* path, uint32_t* outSize) {
    char mapped[LOADSAVE_PATH_SIZE];
    if (LoadSave_GetBundlePath(mapped, path) != 0) return nullptr;
    return LoadSave_ReadFile(mapped, outSize);
}

bool LoadSave_WriteFile(const char* path, const void* data, size_t length) {
    char mapped[LOADSAVE_PATH_SIZE];
    // Never truncated in place: a crash mid-write must not cost the old save.
    return MapForWriting(mapped, path) && File_ReplaceContents(mapped, data, length);
}

bool LoadSave_WriteFileFrom(const char* path, const FileContentSource& source) {
    char mapped[LOADSAVE_PATH_SIZE];
    return MapForWriting(mapped, path) && File_ReplaceContentsFrom(mapped, source);
}

bool LoadSave_BundleFileExists(const char* path) {
    char mapped[LOADSAVE_PATH_SIZE];
    return LoadSave_GetBundlePath(mapped, path) == 0 && IsRegularFile(mapped);
}

bool LoadSave_SaveFileExists(const char* path) {
    char mapped[LOADSAVE_PATH_SIZE];
    return LoadSave_GetSavePath(mapped, path) == 0 && IsRegularFile(mapped);
}

bool File_Exists(const char* path) { return LoadSave_SaveFileExists(path) || LoadSave_BundleFileExists(path); }

int File_GetAttributes(const char* realPath) {
    struct stat info;
    if (realPath == nullptr || stat(realPath, &info) != 0) return 0;
    // stat follows links, so a link gives its target's type. On Linux a directory gives 0x4000 | 1
    // = 0x4001 and a regular file 0x8000.
    return static_cast<int>(info.st_mode & S_IFMT) | (S_ISDIR(info.st_mode) ? 1 : 0);
}
