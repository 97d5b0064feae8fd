// Saves replace the old file in one step: whatever moment a writer dies at,
// the file holds the old contents or the new ones, never a mixture or less.
#include "FilesTestEnv.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveReplace.h"
#include "Files/IO/Linux/LoadSaveStaleTemporaries.h"
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> DirectoryEntries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

}  // namespace

TEST_F(FilesTest, AKilledWriterLeavesTheOldFileOrTheNewOne) {
    // Large enough that a kill often lands in the middle of a write.
    const std::string older(1 << 20, 'o');
    const std::string newer((1 << 20) + 1234, 'n');
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(LoadSave_WriteFile("slot.sav", older.data(), older.size()));
    const auto oneWrite = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    std::mt19937 random(12345);
    int sawOlder = 0, sawNewer = 0;
    for (int round = 0; round < 50; ++round) {
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Alternates new and old contents, telling the parent of each write.
            for (int i = 0;; ++i) {
                const std::string& bytes = (i % 2 == 0) ? newer : older;
                LoadSave_WriteFile("slot.sav", bytes.data(), bytes.size());
                if (write(done[1], "w", 1) != 1) _exit(1);
            }
        }
        close(done[1]);
        // Let 0 to 2 writes finish, then kill somewhere in the next one.
        char note;
        for (int finished = static_cast<int>(random() % 3); finished > 0; --finished) ASSERT_EQ(read(done[0], &note, 1), 1);
        usleep(static_cast<useconds_t>(random() % (oneWrite.count() * 3 / 2 + 1)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(done[0]);
        const std::string now = ReadWholeFile(savePrefix + "slot.sav");
        ASSERT_TRUE(now == older || now == newer) << "round " << round << ": " << now.size() << " bytes";
        (now == older ? sawOlder : sawNewer)++;
    }
    // Both outcomes happened, so the kills landed at different points.
    EXPECT_GT(sawOlder, 0);
    EXPECT_GT(sawNewer, 0);

    // The temporaries of the killed writers are gone after the next start.
    LoadSave_RemoveStaleTemporaries();
    EXPECT_EQ(DirectoryEntries(savePrefix), std::vector<std::string>{"slot.sav"});
}

// A write whose contents come piece by piece takes the name only once the last
// piece is on the disk: a source that fails, or a writer killed between two
// pieces, leaves the old file as it was.
TEST_F(FilesTest, AStreamedWriteTakesTheNameOnlyWhenWhole) {
    std::string whole;
    for (int i = 0; whole.size() < 300000; ++i) whole += std::to_string(i) + ",";
    ASSERT_TRUE(LoadSave_WriteFile("slot.sav", "older", 5));
    // Gives whole in pieces as large as asked for; -1 once failAt bytes are given.
    auto sourceOf = [&whole](size_t failAt, size_t* given) {
        return [&whole, failAt, given](void* out, size_t capacity) -> int64_t {
            if (*given >= failAt) return -1;
            const size_t n = std::min(capacity, whole.size() - *given);
            std::memcpy(out, whole.data() + *given, n);
            *given += n;
            return static_cast<int64_t>(n);
        };
    };

    size_t given = 0;
    EXPECT_FALSE(LoadSave_WriteFileFrom("slot.sav", sourceOf(200000, &given)));
    EXPECT_GE(given, 200000u);
    EXPECT_EQ(ReadWholeFile(savePrefix + "slot.sav"), "older");
    EXPECT_EQ(DirectoryEntries(savePrefix), std::vector<std::string>{"slot.sav"});

    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Tells the parent once some pieces have been written, then waits to be killed.
        size_t sent = 0;
        LoadSave_WriteFileFrom("slot.sav", [&](void* out, size_t capacity) -> int64_t {
            if (sent >= 100000) {
                if (write(started[1], "w", 1) != 1) _exit(1);
                for (;;) pause();
            }
            const size_t n = std::min(capacity, whole.size() - sent);
            std::memcpy(out, whole.data() + sent, n);
            sent += n;
            return static_cast<int64_t>(n);
        });
        _exit(1);
    }
    close(started[1]);
    char note;
    ASSERT_EQ(read(started[0], &note, 1), 1);
    close(started[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(ReadWholeFile(savePrefix + "slot.sav"), "older");
    LoadSave_RemoveStaleTemporaries();
    EXPECT_EQ(DirectoryEntries(savePrefix), std::vector<std::string>{"slot.sav"});

    given = 0;
    EXPECT_TRUE(LoadSave_WriteFileFrom("slot.sav", sourceOf(whole.size() + 1, &given)));
    EXPECT_TRUE(ReadWholeFile(savePrefix + "slot.sav") == whole);
    EXPECT_EQ(DirectoryEntries(savePrefix), std::vector<std::string>{"slot.sav"});
}

TEST_F(FilesTest, ReplacingKeepsModeFollowsLinksAndLeavesNoTemporaryFiles) {
    const std::string dir = root + "/replace";
    ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
    const std::string file = dir + "/data.bin";
    WriteRootFile("replace/data.bin", "old");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(File_ReplaceContents(file.c_str(), "newer", 5));
    EXPECT_EQ(ReadWholeFile(file), "newer");
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // Through a link the file it names changes and the link stays a link.
    const std::string link = dir + "/link.bin";
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    ASSERT_TRUE(File_ReplaceContents(link.c_str(), "via link", 8));
    EXPECT_EQ(ReadWholeFile(file), "via link");
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));

    ASSERT_TRUE(File_ReplaceContents((dir + "/empty.bin").c_str(), nullptr, 0));
    EXPECT_TRUE(RootFileExists("replace/empty.bin"));
    EXPECT_EQ(ReadWholeFile(dir + "/empty.bin"), "");

    // A device is written in place, never renamed over.
    EXPECT_TRUE(File_ReplaceContents("/dev/null", "x", 1));
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));

    EXPECT_FALSE(File_ReplaceContents((dir + "/missing/x.bin").c_str(), "x", 1));
    EXPECT_FALSE(File_ReplaceContents(file.c_str(), nullptr, 3));
    EXPECT_EQ(ReadWholeFile(file), "via link");

    std::vector<std::string> names = DirectoryEntries(dir);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"data.bin", "empty.bin", "link.bin"}));
}
