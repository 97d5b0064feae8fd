#include "Files/IO/Linux/LoadSaveReplaceGroup.h"
#include "Files/IO/Linux/LoadSaveRetiredFiles.h"
#include "Files/IO/Linux/LoadSaveStagingHelpers.h"
#include "Files/IO/Linux/LoadSaveSyncTogether.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>

namespace {

// The journal's first line; the pairs of names follow, each name ended by a
// 0 byte (entry names may hold any other byte, line ends included).
constexpr char kJournalHeader[] = "replace-group 1\n";
constexpr char kJournalPrefix[] = ".replace-group.";
constexpr char kJournalExtension[] = ".journal";

std::string JournalName() {
    static std::atomic<unsigned> counter{0};
    return kJournalPrefix + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1)) + kJournalExtension;
}

// The writer's pid of a journal's name, or 0 when the name is not one.
pid_t JournalWriter(const char* name) {
    int pid = 0;
    unsigned counter = 0;
    int end = 0;
    if (std::sscanf(name, ".replace-group.%d-%u.journal%n", &pid, &counter, &end) != 2) return 0;
    return static_cast<size_t>(end) == std::strlen(name) && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

bool GroupWriterIsRunning(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// A name relative to the journal's directory that stays inside it.
bool StaysInside(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// A temporary's name ends in ".tmp" and its last component starts with a dot.
bool LooksTemporary(const std::string& name) {
    const size_t slash = name.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    return name.size() > base + 4 && name[base] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

std::string ReadSmallFile(int directoryFd, const char* name) {
    std::string bytes;
    const int fd = openat(directoryFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return bytes;
    char piece[4096];
    for (;;) {
        const ssize_t n = read(fd, piece, sizeof piece);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(piece, static_cast<size_t>(n));
    }
    close(fd);
    return bytes;
}

// Does the renames a journal names that have not happened yet.
void Complete(int directoryFd, const char* journal) {
    const std::string bytes = ReadSmallFile(directoryFd, journal);
    const size_t headerLength = sizeof kJournalHeader - 1;
    if (bytes.compare(0, headerLength, kJournalHeader) != 0) return;
    std::vector<std::string> names;
    for (size_t start = headerLength; start < bytes.size();) {
        const size_t end = bytes.find('\0', start);
        if (end == std::string::npos) return;  // the writer ends every name
        names.emplace_back(bytes, start, end - start);
        start = end + 1;
    }
    if (names.size() % 2 != 0) return;
    for (size_t i = 0; i < names.size(); i += 2) {
        const std::string& temporary = names[i];
        const std::string& target = names[i + 1];
        if (!StaysInside(temporary) || !StaysInside(target) || !LooksTemporary(temporary)) continue;
        struct stat info;
        if (fstatat(directoryFd, temporary.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            renameat(directoryFd, temporary.c_str(), directoryFd, target.c_str());
    }
    syncfs(directoryFd);
    unlinkat(directoryFd, journal, 0);
}

}  // namespace

FileReplaceGroup::FileReplaceGroup(std::string directory) : m_Directory(std::move(directory)) {}

FileReplaceGroup::~FileReplaceGroup() {
    Settle();
    for (const Staged& staged : m_Staged) File_RemoveTemporary(m_Directory + "/" + staged.temporary);
}

namespace {

// Helpers writing temporaries at once. Creating a file waits on its
// directory and the file system's log, so a few more than the cores a
// writer usually gets still gain; measured with 1,000 small files.
constexpr size_t kStagingThreads = 3;
// Bytes handed to them and not yet written.
constexpr size_t kStagingBytesInFlight = 8 * 1024 * 1024;

// Writes a file's new contents to a new temporary beside target and starts
// its write-back; the temporary's path goes to temporary. False when any
// step fails, and then no temporary is left, or unremoved holds the errno
// of its failed removal (else 0), for the caller's thread to tell.
bool WriteTemporaryBeside(const std::string& target, bool exists, mode_t mode,
                          const std::function<bool(int fd)>& writeContents, char* temporary, size_t size,
                          int* unremoved) {
    *unremoved = 0;
    const int fd = File_CreateTemporaryBeside(target.c_str(), mode, temporary, size);
    if (fd < 0) return false;
    // open applies the umask to a new file; an existing file's bits are kept as they were.
    bool ok = (!exists || fchmod(fd, mode) == 0) && writeContents(fd);
    if (ok) File_StartWriteBack(fd);
    ok = close(fd) == 0 && ok;
    if (!ok && unlink(temporary) != 0 && errno != ENOENT) *unremoved = errno;
    return ok;
}

}  // namespace

bool FileReplaceGroup::Stage(const std::string& relative, const FileContentSource& source) {
    Settle();  // the files handed over before this one take their places first
    const std::string target = m_Directory + "/" + relative;
    struct stat info;
    const bool exists = lstat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) return File_ReplaceContentsFrom(target.c_str(), source);
    char temporary[PATH_MAX + 64];
    const mode_t mode = exists ? (info.st_mode & 07777) : 0666;
    int unremoved = 0;
    if (!WriteTemporaryBeside(target, exists, mode, [&](int fd) { return File_WriteFromSource(fd, source); }, temporary,
                              sizeof temporary, &unremoved)) {
        if (unremoved != 0) File_TellUnremoved(temporary, unremoved);
        return false;
    }
    Take(relative, temporary + m_Directory.size() + 1, exists);
    return true;
}

size_t FileReplaceGroup::StageLater(const std::string& relative, std::string bytes) {
    const size_t ticket = m_Later.size();
    m_Later.push_back(std::make_unique<Later>());
    Later* later = m_Later.back().get();
    later->relative = relative;
    std::string target = m_Directory + "/" + relative;
    struct stat info;
    const bool exists = lstat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        Settle();
        size_t given = 0;
        later->staged = File_ReplaceContentsFrom(target.c_str(), [&](void* out, size_t capacity) -> int64_t {
            const size_t n = std::min(capacity, bytes.size() - given);
            std::memcpy(out, bytes.data() + given, n);
            given += n;
            return static_cast<int64_t>(n);
        });
        m_LaterTaken = m_Later.size();  // nothing of it joins the group
        return ticket;
    }
    if (!m_Helpers) m_Helpers = std::make_unique<FileStagingHelpers>(kStagingThreads, kStagingBytesInFlight);
    later->replaces = exists;
    const mode_t mode = exists ? (info.st_mode & 07777) : 0666;
    const size_t size = bytes.size();
    const size_t directoryLength = m_Directory.size() + 1;
    m_Helpers->Run(size, [later, target = std::move(target), bytes = std::move(bytes), exists, mode, directoryLength] {
        char temporary[PATH_MAX + 64];
        later->staged = WriteTemporaryBeside(
            target, exists, mode, [&](int fd) { return File_WriteAll(fd, bytes.data(), bytes.size()); }, temporary,
            sizeof temporary, &later->unremovedError);
        if (later->staged || later->unremovedError != 0) later->temporary = temporary + directoryLength;
    });
    return ticket;
}

void FileReplaceGroup::Settle() {
    if (m_LaterTaken == m_Later.size()) return;
    if (m_Helpers) m_Helpers->Wait();
    for (; m_LaterTaken < m_Later.size(); ++m_LaterTaken) {
        Later& later = *m_Later[m_LaterTaken];
        if (later.unremovedError != 0) File_TellUnremoved(m_Directory + "/" + later.temporary, later.unremovedError);
        else if (later.staged && !later.temporary.empty()) Take(later.relative, std::move(later.temporary), later.replaces);
    }
}

bool FileReplaceGroup::StagedLater(size_t ticket) const {
    return ticket < m_LaterTaken && m_Later[ticket]->staged;
}

void FileReplaceGroup::Take(const std::string& relative, std::string temporary, bool replaces) {
    Staged staged{std::move(temporary), relative, replaces};
    const auto [earlier, isNew] = m_Index.try_emplace(relative, m_Staged.size());
    if (isNew) {
        m_Staged.push_back(std::move(staged));
    } else {
        File_RemoveTemporary(m_Directory + "/" + m_Staged[earlier->second].temporary);
        m_Staged[earlier->second] = std::move(staged);
    }
}

namespace {

// The directories holding the names, each with every directory above it up
// to the group's ("." for the group's own): a new directory's own name must
// reach the disk too before anything in it can be found again.
std::vector<FileToSync> DirectoriesHolding(const std::vector<std::string>& names) {
    std::unordered_set<std::string> seen;
    std::vector<FileToSync> directories;
    for (const std::string& name : names) {
        for (size_t slash = name.rfind('/'); slash != std::string::npos && slash > 0; slash = name.rfind('/', slash - 1)) {
            std::string directory = name.substr(0, slash);
            if (!seen.insert(directory).second) break;  // so are those above it
            directories.push_back({std::move(directory), true});
        }
    }
    directories.push_back({".", true});
    return directories;
}

// A second name for the file a temporary replaces, beside it: a temporary's
// name of this process (".<name>.<pid>-<n>.tmp", with the temporary's own
// name as the name), which no other temporary has.
std::string RetiredName(const std::string& temporary) {
    const size_t slash = temporary.rfind('/');
    std::string name = temporary;
    name.insert(slash == std::string::npos ? 0 : slash + 1, ".");
    return name + "." + std::to_string(getpid()) + "-0.tmp";
}

// Writes the journal's bytes to a temporary beside its name, starting their
// write-back; the temporary's name relative to the group's directory, or "".
std::string StageJournal(const std::string& directory, const std::string& journalName, const std::string& bytes) {
    char temporary[PATH_MAX + 64];
    const int fd = File_CreateTemporaryBeside((directory + "/" + journalName).c_str(), 0666, temporary, sizeof temporary);
    if (fd < 0) return "";
    const bool written = File_WriteAll(fd, bytes.data(), bytes.size());
    if (written) File_StartWriteBack(fd);
    if (close(fd) != 0 || !written) {
        File_RemoveTemporary(temporary);
        return "";
    }
    return temporary + directory.size() + 1;
}

}  // namespace

bool FileReplaceGroup::Commit() {
    Settle();
    if (m_Staged.empty()) return true;
    std::string journal = kJournalHeader;
    std::vector<std::string> targets;
    for (const Staged& staged : m_Staged) {
        journal.append(staged.temporary).push_back('\0');
        journal.append(staged.target).push_back('\0');
        targets.push_back(staged.target);
    }
    const int directoryFd = open(m_Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0) return false;
    const std::string journalName = JournalName();
    const std::string journalTemporary = StageJournal(m_Directory, journalName, journal);
    if (journalTemporary.empty()) {
        close(directoryFd);
        return false;
    }
    // Every temporary (bytes and name) and the journal's bytes reach the disk
    // before the journal takes its name, the moment the group counts as
    // written; each is synced on its own, all of them at once.
    const std::vector<FileToSync> directories = DirectoriesHolding(targets);
    std::vector<FileToSync> written = directories;
    for (const Staged& staged : m_Staged) written.push_back({staged.temporary, false});
    written.push_back({journalTemporary, false});
    if (!File_SyncTogether(directoryFd, written) ||
        renameat(directoryFd, journalTemporary.c_str(), directoryFd, journalName.c_str()) != 0) {
        if (unlinkat(directoryFd, journalTemporary.c_str(), 0) != 0) {
            const int error = errno;
            File_TellUnremoved(m_Directory + "/" + journalTemporary, error);
        }
        close(directoryFd);
        return false;
    }
    if (!File_SyncDescriptor(directoryFd, true)) {
        // The journal may or may not be on the disk; without the renames
        // either way leaves the old files.
        unlinkat(directoryFd, journalName.c_str(), 0);
        close(directoryFd);
        return false;
    }
    // A rename over an older file would free that file's blocks and wait for
    // the disk to be told: the old file is given a second name first and
    // removed in the background. The renames run side by side; any order
    // will do, the journal names them all.
    std::vector<std::string> retired(m_Staged.size());
    const bool renamed = File_DoTogether(m_Staged.size(), [&](size_t i) {
        const Staged& staged = m_Staged[i];
        if (staged.replaces) {
            std::string second = RetiredName(staged.temporary);
            if (linkat(directoryFd, staged.target.c_str(), directoryFd, second.c_str(), 0) == 0)
                retired[i] = m_Directory + "/" + second;
        }
        return renameat(directoryFd, staged.temporary.c_str(), directoryFd, staged.target.c_str()) == 0;
    });
    // A temporary that could not be renamed is left to the stale sweep.
    m_Staged.clear();
    m_Index.clear();
    // The renames are on the disk before the journal goes. When they may not
    // be, the journal stays, and a later start finishes what is missing.
    const bool durable = File_SyncTogether(directoryFd, directories);
    if (durable) unlinkat(directoryFd, journalName.c_str(), 0);
    close(directoryFd);
    retired.erase(std::remove(retired.begin(), retired.end(), std::string()), retired.end());
    File_RemoveRetired(std::move(retired));
    return renamed && durable;
}

int File_CompleteInterruptedGroups(int directoryFd) {
    // A descriptor of its own: a copy would share the caller's place in the listing.
    const int listFd = openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return 0;
    DIR* directory = fdopendir(listFd);
    if (directory == nullptr) {
        close(listFd);
        return 0;
    }
    std::vector<std::string> journals;
    while (const dirent* entry = readdir(directory)) {
        const pid_t writer = JournalWriter(entry->d_name);
        if (writer != 0 && !GroupWriterIsRunning(writer)) journals.emplace_back(entry->d_name);
    }
    closedir(directory);
    for (const std::string& journal : journals) Complete(directoryFd, journal.c_str());
    return static_cast<int>(journals.size());
}

int File_CompleteInterruptedGroupsIn(const char* directory) {
    const int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    const int completed = File_CompleteInterruptedGroups(fd);
    close(fd);
    return completed;
}
