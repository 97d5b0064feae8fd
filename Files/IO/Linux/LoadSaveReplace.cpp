#include "Files/IO/Linux/LoadSaveReplace.h"
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

bool File_WriteAll(int fd, const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = write(fd, bytes + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

namespace {

// Writes the whole contents to an open file.
using ContentWriter = std::function<bool(int fd)>;

// The pieces a streamed write moves at a time.
constexpr size_t kPieceSize = 64 * 1024;

}  // namespace

bool File_WriteFromSource(int fd, const FileContentSource& source) {
    const std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[kPieceSize]);
    if (!piece) return false;
    for (;;) {
        const int64_t n = source(piece.get(), kPieceSize);
        if (n == 0) return true;
        if (n < 0 || static_cast<uint64_t>(n) > kPieceSize || !File_WriteAll(fd, piece.get(), static_cast<size_t>(n)))
            return false;
    }
}

namespace {

// Devices and pipes have no contents to swap: they get the bytes directly.
bool WriteInPlace(const char* path, const ContentWriter& writeContents) {
    const int fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = writeContents(fd);
    return close(fd) == 0 && written;
}

// The directory part of a path ("." when it has none), into out.
bool DirectoryOf(const char* path, char* out, size_t outSize) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return std::snprintf(out, outSize, ".") > 0;
    const size_t n = slash == path ? 1 : static_cast<size_t>(slash - path);
    if (n >= outSize) return false;
    std::memcpy(out, path, n);
    out[n] = '\0';
    return true;
}

// Makes the rename itself durable; a file system that cannot sync
// directories still has the data of the file, so a failure here is ignored.
void SyncDirectory(const char* directory) {
    const int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

int File_CreateTemporaryBeside(const char* target, mode_t mode, char* tempPath, size_t tempSize) {
    const char* slash = std::strrchr(target, '/');
    const int directoryLength = slash == nullptr ? 0 : static_cast<int>(slash - target + 1);
    const char* name = target + directoryLength;
    // Job threads write files too.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int n = std::snprintf(tempPath, tempSize, "%.*s.%s.%ld-%u.tmp", directoryLength, target, name,
                                    static_cast<long>(getpid()), counter.fetch_add(1));
        if (n < 0 || static_cast<size_t>(n) >= tempSize) return -1;
        const int fd = open(tempPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

namespace {

// Puts the contents writeContents gives in place of realPath's, as the
// header describes.
bool ReplaceWith(const char* realPath, const ContentWriter& writeContents) {
    if (realPath == nullptr || realPath[0] == '\0') return false;
    char resolved[PATH_MAX];
    const char* target = realPath;
    struct stat info;
    bool exists = lstat(realPath, &info) == 0;
    if (exists && S_ISLNK(info.st_mode)) {
        // Renaming over a link would replace the link, not the file it names.
        if (realpath(realPath, resolved) != nullptr) {
            target = resolved;
            exists = stat(target, &info) == 0;
        } else {
            exists = false;  // a dangling link: the link itself is replaced
        }
    }
    if (exists && !S_ISREG(info.st_mode)) return WriteInPlace(target, writeContents);

    char tempPath[PATH_MAX + 64];
    const mode_t mode = exists ? (info.st_mode & 07777) : 0666;
    const int fd = File_CreateTemporaryBeside(target, mode, tempPath, sizeof tempPath);
    if (fd < 0) return false;
    // open applies the umask to a new file; an existing file's bits are kept as they were.
    bool ok = (!exists || fchmod(fd, mode) == 0) && writeContents(fd) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(tempPath, target) == 0;
    if (!ok) {
        unlink(tempPath);
        return false;
    }
    char directory[PATH_MAX];
    if (DirectoryOf(target, directory, sizeof directory)) SyncDirectory(directory);
    return true;
}

}  // namespace

bool File_ReplaceContents(const char* realPath, const void* data, size_t length) {
    if (data == nullptr && length > 0) return false;
    return ReplaceWith(realPath, [data, length](int fd) { return File_WriteAll(fd, data, length); });
}

bool File_ReplaceContentsFrom(const char* realPath, const FileContentSource& source) {
    return ReplaceWith(realPath, [&source](int fd) { return File_WriteFromSource(fd, source); });
}
