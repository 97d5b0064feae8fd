// A temporary or an old file's second name that cannot be removed (its
// directory refuses it) is told on the console, once a file, in the words
// and with the error text the system gives; what was written stays written.
// Removal is refused here by a directory this thread may not change: made
// read-only, or, where the tests run as root (whose rights would remove the
// files anyway), by the thread taking another user's file-system identity,
// which the threads it starts take too.
#include "FileBuiltinsTest.h"

#include <sys/fsuid.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>

#include "Files/IO/Linux/LoadSaveReplaceGroup.h"
#include "Files/IO/Linux/LoadSaveRetiredFiles.h"

namespace {

class UnremovedTemporariesTest : public FileBuiltinsTest {};

// A user with no rights over the save area.
constexpr uid_t kStranger = 65534;

// The files of `directory` cannot be removed by the calling thread (and
// the threads it starts) while this lives.
class RefusedRemoval {
public:
    explicit RefusedRemoval(std::string directory) : m_Directory(std::move(directory)) {
        if (geteuid() == 0) {
            setfsuid(kStranger);
            m_Stranger = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == kStranger;
        } else {
            m_ReadOnly = chmod(m_Directory.c_str(), 0555) == 0;
        }
    }
    ~RefusedRemoval() {
        if (m_Stranger) setfsuid(0);
        if (m_ReadOnly) chmod(m_Directory.c_str(), 0755);
    }
    RefusedRemoval(const RefusedRemoval&) = delete;
    RefusedRemoval& operator=(const RefusedRemoval&) = delete;
    bool Refusing() const { return m_Stranger || m_ReadOnly; }

private:
    std::string m_Directory;
    bool m_Stranger = false;
    bool m_ReadOnly = false;
};

// The console line of a temporary that could not be removed for lack of rights.
std::string RefusedLine(const std::string& path) {
    return "Failed to remove temporary file " + path + ": " + std::strerror(EACCES) + "\n";
}

// The lines of a text in order (the background removers tell theirs in
// the order they met them).
std::string SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    std::sort(lines.begin(), lines.end());
    std::string sorted;
    for (const std::string& line : lines) sorted += line;
    return sorted;
}

// The names starting with a dot in a directory, as paths below it.
std::vector<std::string> DotFiles(const std::string& directory) {
    std::vector<std::string> paths;
    for (const auto& item : std::filesystem::directory_iterator(directory)) {
        if (item.path().filename().string()[0] == '.') paths.push_back(directory + "/" + item.path().filename().string());
    }
    return paths;
}

}  // namespace

TEST_F(UnremovedTemporariesTest, EveryTemporaryThatCannotBeRemovedIsToldOnce) {
    const std::string locked = savePrefix + "locked";
    std::filesystem::create_directories(locked);
    {
        RefusedRemoval probe(locked);
        if (!probe.Refusing()) GTEST_SKIP() << "running as root, and no other file-system identity could be taken";
    }
    enum class Way { Background, ForkedCopy, GroupNotCommitted, GroupStagedByHelpers };
    const struct {
        const char* what;
        Way way;
    } cases[] = {
        {"second names removed by the background threads", Way::Background},
        {"second names removed inline by a copy made by fork", Way::ForkedCopy},
        {"the temporaries of a group that was not committed", Way::GroupNotCommitted},
        {"the same, written by the staging helpers", Way::GroupStagedByHelpers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(locked);
        std::filesystem::create_directories(locked);
        TakeLog();
        std::vector<std::string> paths;
        std::string told;
        if (c.way == Way::Background || c.way == Way::ForkedCopy) {
            for (const char* name : {".a.txt.1-0.tmp", ".b.txt.1-0.tmp", ".c.txt.1-0.tmp"}) {
                paths.push_back(locked + "/" + name);
                WriteSave(std::string("locked/") + name, "old bytes");
            }
            if (c.way == Way::Background) {
                File_WaitForRetiredRemoved();  // no thread of an earlier hand-over runs on
                {
                    RefusedRemoval refused(locked);
                    File_RemoveRetired(paths);
                    File_WaitForRetiredRemoved();
                }
                told = TakeLog();
            } else {
                ASSERT_EQ(RunInForkedCopy(
                              [&] {
                                  RefusedRemoval refused(locked);
                                  File_RemoveRetired(paths);
                                  return refused.Refusing() ? 0 : 1;
                              },
                              &told),
                          0);
            }
        } else {
            std::optional<FileReplaceGroup> group(std::in_place, locked);
            for (const char* name : {"a.txt", "b.txt"}) {
                if (c.way == Way::GroupNotCommitted) {
                    bool given = false;
                    ASSERT_TRUE(group->Stage(name, [&](void* out, size_t capacity) -> int64_t {
                        if (given || capacity < 3) return 0;
                        given = true;
                        std::memcpy(out, "new", 3);
                        return 3;
                    }));
                } else {
                    group->StageLater(name, "new");
                }
            }
            group->Settle();
            paths = DotFiles(locked);
            ASSERT_EQ(paths.size(), 2u);
            {
                RefusedRemoval refused(locked);
                group.reset();  // its temporaries go with it
            }
            told = TakeLog();
        }
        std::string expected;
        for (const std::string& path : paths) expected += RefusedLine(path);
        EXPECT_EQ(SortedLines(told), SortedLines(expected));
        // Nothing was removed, and nothing else was told.
        for (const std::string& path : paths) EXPECT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(TakeLog(), "");
    }
    std::filesystem::remove_all(locked);
}
