#include "Files/Buffer/Zip_Unzip.h"
#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveConfine.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/IO/Linux/LoadSaveReplaceGroup.h"
#include "Files/IO/Linux/LoadSaveStaleTemporaries.h"
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>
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

// Entries up to this size are read whole into memory and written by the
// group's helpers while the next ones are read; larger ones are streamed here.
constexpr zip_uint64_t kEntryReadWhole = 256 * 1024;

// What one entry leaves to tell on the console. The lines are told in the
// entries' order once every entry handed to a helper is written.
struct EntryNote {
    std::string suspicious;  // the name refused, or ""
    bool underflow = false;
    bool failed = false;
    size_t ticket = SIZE_MAX;  // of an entry handed to a helper
};

// Reads a whole entry of the given size. A damaged entry (bytes that cannot
// be inflated, fewer or more of them than its size, a wrong checksum, which
// the library only checks on the read that finds the end, so reading goes on
// to it) gives false.
bool ReadWholeEntry(zip_file_t* file, zip_uint64_t size, std::string& bytes, bool& underflow) {
    bytes.resize(size + 1);  // room for one byte too many
    zip_uint64_t got = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file, bytes.data() + got, bytes.size() - got);
        if (n > 0) {
            got += static_cast<zip_uint64_t>(n);
            if (got > size) return false;
            continue;
        }
        underflow = got < size;
        bytes.resize(got);
        return n == 0 && !underflow;
    }
}

// Writes an entry to the save-area path: small ones are read whole and handed
// to the group's helpers, others streamed in pieces, so an entry of any size
// costs a bounded amount of memory. A damaged entry fails the write: nothing
// takes the entry's name and an older file there stays. Entries below the
// destination join the archive's group, written as one unit; anything else
// is replaced on its own.
void WriteEntry(zip* archive, zip_uint64_t index, zip_uint64_t size, const std::string& path,
                const std::string& directory, FileReplaceGroup& group, EntryNote& note) {
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (file == nullptr) {
        note.failed = true;
        return;
    }
    zip_uint64_t got = 0;
    const FileContentSource source = [&](void* out, size_t capacity) -> int64_t {
        const zip_int64_t n = zip_fread(file, out, capacity);
        if (n > 0) {
            got += static_cast<zip_uint64_t>(n);
            return got <= size ? n : -1;
        }
        note.underflow = got < size;
        return n == 0 && !note.underflow ? 0 : -1;
    };
    bool written = false;
    char mapped[LOADSAVE_PATH_SIZE];
    // A link in the save area may not carry the write out of it.
    if (LoadSave_GetSavePath(mapped, path.c_str()) == 0 && LoadSave_IsConfined(mapped)) {
        File_CreateParentDirectory(mapped);
        const std::string target = mapped;
        size_t start = directory.size();
        const bool below = target.compare(0, start, directory) == 0 && start < target.size() && target[start] == '/';
        while (start < target.size() && target[start] == '/') ++start;
        if (below && start < target.size() && size <= kEntryReadWhole) {
            std::string bytes;
            written = ReadWholeEntry(file, size, bytes, note.underflow);
            if (written) note.ticket = group.StageLater(target.substr(start), std::move(bytes));
        } else {
            written = below && start < target.size() ? group.Stage(target.substr(start), source)
                                                     : File_ReplaceContentsFrom(mapped, source);
        }
    }
    zip_fclose(file);
    note.failed = !written;
}

// The destination as the mapping writes it, without trailing slashes.
std::string GroupDirectory(const char* destination) {
    char mapped[LOADSAVE_PATH_SIZE];
    std::string directory = LoadSave_GetSavePath(mapped, destination) == 0 ? mapped : destination;
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    return directory;
}

}  // namespace

void Unzip_ReportRefusedDestination(const char* archiveName, const char* destinationName) {
    g_RunnerConsole->Output("Unable to unzip %s: writing to the destination %s is not allowed\n",
                            archiveName != nullptr ? archiveName : "", destinationName != nullptr ? destinationName : "");
}

UnzipResult Unzip_Entries(zip* archive, const char* destination) {
    UnzipResult result;
    const std::string directory = GroupDirectory(destination);
    // An earlier unpacking killed part way is finished or undone first.
    File_RemoveStaleTemporaries(directory.c_str());
    FileReplaceGroup group(directory);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    result.entries = count > 0 ? static_cast<int32_t>(count) : 0;
    std::vector<EntryNote> notes;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        const std::string safe = SafeEntryName(name);
        if (safe.empty()) {
            notes.emplace_back().suspicious = std::string(destination) + "/" + (name != nullptr ? name : "");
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
        const std::string path = std::string(destination) + "/" + safe;
        WriteEntry(archive, static_cast<zip_uint64_t>(i), info.size, path, directory, group, notes.emplace_back());
    }
    group.Settle();
    for (const EntryNote& note : notes) {
        if (!note.suspicious.empty())
            g_RunnerConsole->Output("UNZIP: Suspicious zip entry file will be ignored: %s\n", note.suspicious.c_str());
        if (note.underflow) std::fputs("read underflow detected", stdout);
        if (note.failed || (note.ticket != SIZE_MAX && !group.StagedLater(note.ticket))) {
            g_RunnerConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
            result.failed = true;
        }
    }
    if (!group.Commit()) {
        g_RunnerConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
        result.failed = true;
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
