// A sync the disk refuses is a write that failed: a batch of syncs says so
// whichever of its items was refused, and an unpacking whose sync is refused
// is told on the console as a failed write, with the old files all kept or
// the new ones all in place, never some of each.
#include "FileBuiltinsTest.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "Files/IO/Linux/LoadSaveRetiredFiles.h"
#include "Files/IO/Linux/LoadSaveSyncTogether.h"

namespace {

// What the failing sync call saw and which call it refuses.
std::atomic<int> s_refusedSyncCalls{0};
std::atomic<int> s_refusedSyncFileCalls{0};
std::atomic<int> s_refusedSyncDirectoryCalls{0};
std::atomic<ino_t> s_refusedSyncInode{0};  // refused when it is the descriptor's inode
std::atomic<int> s_refusedSyncNth{0};      // or when it is the nth call of the kind below
std::atomic<bool> s_refusedSyncDirectories{false};
std::atomic<bool> s_refusedSyncFired{false};

int RefusingSync(int fd, bool directory) {
    s_refusedSyncCalls++;
    const int nth = directory ? ++s_refusedSyncDirectoryCalls : ++s_refusedSyncFileCalls;
    struct stat info;
    const bool refuse = (fstat(fd, &info) == 0 && info.st_ino == s_refusedSyncInode) ||
                        (directory == s_refusedSyncDirectories && nth == s_refusedSyncNth);
    if (refuse) {
        s_refusedSyncFired = true;
        errno = EIO;
        return -1;
    }
    return directory ? fsync(fd) : fdatasync(fd);
}

class RefusedSyncTest : public FileBuiltinsTest {
protected:
    void SetUp() override {
        FileBuiltinsTest::SetUp();
        Refuse(0, false, 0);
        File_SetSyncCall(RefusingSync);
    }
    void TearDown() override {
        File_SetSyncCall(nullptr);
        FileBuiltinsTest::TearDown();
    }
    static void Refuse(ino_t inode, bool directories, int nth) {
        s_refusedSyncCalls = 0;
        s_refusedSyncFileCalls = 0;
        s_refusedSyncDirectoryCalls = 0;
        s_refusedSyncInode = inode;
        s_refusedSyncDirectories = directories;
        s_refusedSyncNth = nth;
        s_refusedSyncFired = false;
    }
    static ino_t InodeOf(const std::string& path) {
        struct stat info;
        return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }
};

// Two archives of the same names, some at the top, some in directories
// (one nested), with other bytes.
const char* const kMakeSyncArchives =
    "import sys, zipfile\n"
    "names = [\"top%d.txt\" % i for i in range(3)] + [\"d%d/f%d.txt\" % (i % 3, i) for i in range(24)] + [\"d0/deep/x.txt\"]\n"
    "for tag in (\"old\", \"new\"):\n"
    "    z = zipfile.ZipFile(sys.argv[1] + tag + \".zip\", \"w\", zipfile.ZIP_DEFLATED)\n"
    "    for i, n in enumerate(names): z.writestr(n, (tag + n + \",\") * (i + 1))\n"
    "    z.close()\n";

// Writes to "state.txt" which archive the files of "unpacked" not starting
// with a dot match, as Python's zipfile reads them ("old", "new" or what is
// wrong), then the dot files there, one a line.
const char* const kCheckSyncTree =
    "import sys, os, zipfile\n"
    "dest = sys.argv[1] + \"unpacked\"\n"
    "every = sorted(os.path.relpath(os.path.join(d, f), dest) for d, _, fs in os.walk(dest) for f in fs)\n"
    "found = [n for n in every if not os.path.basename(n).startswith(\".\")]\n"
    "state = \"mixed: %d files\" % len(found)\n"
    "for tag in (\"old\", \"new\"):\n"
    "    z = zipfile.ZipFile(sys.argv[1] + tag + \".zip\")\n"
    "    if sorted(z.namelist()) == found and all(open(os.path.join(dest, n), \"rb\").read() == z.read(n) for n in found):\n"
    "        state = tag\n"
    "open(sys.argv[1] + \"state.txt\", \"w\").write(\"\\n\".join([state] + [n for n in every if n not in found]))\n";

}  // namespace

TEST_F(RefusedSyncTest, ABatchTellsAnyRefusedItemAndStillSyncsTheRest) {
    const std::string directory = root + "/batch";
    std::vector<FileToSync> items;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "d" + std::to_string(i % 3) + "/f" + std::to_string(i);
        WriteRootFile("batch/" + name, "bytes " + std::to_string(i));
        items.push_back({name, false});
    }
    for (const char* name : {"d0", "d1", "d2"}) items.push_back({name, true});
    std::filesystem::create_symlink(directory + "/d0/f0", directory + "/link");
    const int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directoryFd, 0);

    struct Case {
        const char* what;
        const char* refused;        // the item whose sync is refused, or nullptr
        const char* replacement;    // an item put in place of the last, or nullptr
        bool ok;
        int calls;                  // syncs the call in place was asked for
    };
    const Case cases[] = {
        {"every item synced", nullptr, nullptr, true, 43},
        {"the first file refused", "d0/f0", nullptr, false, 43},
        {"a file in the middle refused", "d2/f20", nullptr, false, 43},
        {"the last file refused", "d0/f39", nullptr, false, 43},
        {"a directory refused", "d1", nullptr, false, 43},
        {"a file that is not there", nullptr, "d0/missing", false, 42},
        {"a link where a file should be", nullptr, "link", false, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FileToSync> batch = items;
        if (c.replacement != nullptr) batch.back() = {c.replacement, false};
        Refuse(c.refused != nullptr ? InodeOf(directory + "/" + c.refused) : 0, false, 0);
        EXPECT_EQ(File_SyncTogether(directoryFd, batch), c.ok);
        EXPECT_EQ(s_refusedSyncCalls, c.calls);
        EXPECT_EQ(s_refusedSyncDirectoryCalls, c.replacement != nullptr ? 2 : 3);
    }
    close(directoryFd);
}

TEST_F(RefusedSyncTest, AnUnzipWhoseSyncIsRefusedIsToldAndLeavesNoHalf) {
    ASSERT_EQ(RunPythonOnSaveArea(kMakeSyncArchives), 0) << kMakeSyncArchives;
    // Refusing each file's sync in turn, then each directory's, until an
    // unpacking asks for no more syncs than the one refused.
    for (const bool directories : {false, true}) {
        ASSERT_EQ(CallReal("zip_unzip", {Str("old.zip"), Str("unpacked")}), 28);
        int saw[2] = {};  // old, new
        int nth = 1;
        for (;; ++nth) {
            SCOPED_TRACE((directories ? "directory sync " : "file sync ") + std::to_string(nth));
            ASSERT_LT(nth, 200);
            Refuse(0, directories, nth);
            EXPECT_EQ(CallReal("zip_unzip", {Str("new.zip"), Str("unpacked")}), 28);
            const bool fired = s_refusedSyncFired;
            Refuse(0, false, 0);
            EXPECT_EQ(TakeLog(), fired ? "UNZIP: Failed to write compressed file entry :o\n" : "");
            File_WaitForRetiredRemoved();  // the old files' second names go in the background
            ASSERT_EQ(RunPythonOnSaveArea(kCheckSyncTree), 0) << kCheckSyncTree;
            const std::string report = SaveFile("state.txt");
            const std::string state = report.substr(0, report.find('\n'));
            const std::string extras = report.size() > state.size() ? report.substr(state.size() + 1) : "";
            if (!fired) {
                EXPECT_EQ(state, "new");
                EXPECT_EQ(extras, "");
                break;
            }
            ASSERT_TRUE(state == "old" || state == "new") << state;
            saw[state == "new"]++;
            if (state == "old") {
                // A group that did not count as written leaves nothing behind.
                EXPECT_EQ(extras, "");
                continue;
            }
            // Written, but perhaps not on the disk: only its journal is kept,
            // for a later start (which finds nothing left to do); it goes
            // here so that the next round starts from the old files.
            ASSERT_NE(extras, "");
            for (size_t start = 0; start < extras.size();) {
                const size_t end = std::min(extras.find('\n', start), extras.size());
                const std::string name = extras.substr(start, end - start);
                EXPECT_EQ(name.rfind(".replace-group.", 0), 0u) << name;
                EXPECT_EQ(name.substr(name.size() - 8), ".journal") << name;
                std::filesystem::remove(savePrefix + "unpacked/" + name);
                start = end + 1;
            }
            ASSERT_EQ(CallReal("zip_unzip", {Str("old.zip"), Str("unpacked")}), 28);
            TakeLog();
        }
        // Every file is synced before the group counts as written; directories
        // are synced both before (their new names) and after (the renames).
        EXPECT_GT(saw[0], 0);
        EXPECT_EQ(saw[1] > 0, directories);
    }
}
