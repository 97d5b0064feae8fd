// Unpacking an archive replaces its files as one unit: whatever moment the
// unpacking process dies at, once the next start has tidied the save area
// the destination holds every file of the old archive or every one of the
// new, never some of each (the unit-of-one case: ReplaceFileTest.cpp).
#include "FileBuiltinsTest.h"

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "Files/IO/Linux/LoadSaveStaleTemporaries.h"

namespace {

class ZipKilledUnzipTest : public FileBuiltinsTest {};

// Two archives of the same 1,000 names in ten directories, with other bytes.
const char* const kMakeArchives =
    "import sys, zipfile\n"
    "for tag in (\"old\", \"new\"):\n"
    "    z = zipfile.ZipFile(sys.argv[1] + tag + \".zip\", \"w\", zipfile.ZIP_DEFLATED)\n"
    "    for i in range(1000):\n"
    "        z.writestr(\"d%d/f%d.txt\" % (i % 10, i), (tag + str(i) + \",\") * (i % 50 + 1))\n"
    "    z.close()\n";

// Writes to "state.txt" which archive the "unpacked" tree matches, as
// Python's zipfile reads the archives: "old", "new", "none" when it holds no
// file, else what is wrong. Any other file (a temporary, a journal) is wrong.
const char* const kCheckTree =
    "import sys, os, zipfile\n"
    "dest = sys.argv[1] + \"unpacked\"\n"
    "found = sorted(os.path.relpath(os.path.join(d, f), dest) for d, _, fs in os.walk(dest) for f in fs)\n"
    "state = \"none\" if not found else \"mixed or extra: %d files\" % len(found)\n"
    "for tag in (\"old\", \"new\"):\n"
    "    z = zipfile.ZipFile(sys.argv[1] + tag + \".zip\")\n"
    "    if found and sorted(z.namelist()) == found and all(open(os.path.join(dest, n), \"rb\").read() == z.read(n) for n in found):\n"
    "        state = tag\n"
    "open(sys.argv[1] + \"state.txt\", \"w\").write(state)\n";

}  // namespace

TEST_F(ZipKilledUnzipTest, AKilledUnzipLeavesNoneOrAllOfTheNewFiles) {
    ASSERT_EQ(RunPythonOnSaveArea(kMakeArchives), 0) << kMakeArchives;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(CallReal("zip_unzip", {Str("new.zip"), Str("timing")}), 1000);
    const auto oneUnzip = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    std::mt19937 random(84);
    int saw[3] = {};  // none, old, new
    // Twelve rounds, and more (up to 40) until both archives were seen whole:
    // on a loaded machine an unpacking's time swings far from the one timed
    // above, and the kills can all land on the same side of the commit.
    for (int round = 0; round < 40 && (round < 12 || saw[1] == 0 || saw[2] == 0); ++round) {
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Alternates the new archive and the old, telling the parent of each.
            for (int i = 0;; ++i) {
                CallReal("zip_unzip", {Str(i % 2 == 0 ? "new.zip" : "old.zip"), Str("unpacked")});
                if (write(done[1], "u", 1) != 1) _exit(1);
            }
        }
        close(done[1]);
        // Let 0 to 2 unpackings finish, then kill somewhere in the next one.
        char note;
        for (int finished = static_cast<int>(random() % 3); finished > 0; --finished) ASSERT_EQ(read(done[0], &note, 1), 1);
        usleep(static_cast<useconds_t>(random() % (oneUnzip.count() * 3 / 2 + 1)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(done[0]);

        LoadSave_RemoveStaleTemporaries();
        ASSERT_EQ(RunPythonOnSaveArea(kCheckTree), 0) << kCheckTree;
        const std::string state = SaveFile("state.txt");
        ASSERT_TRUE(state == "none" || state == "old" || state == "new") << "round " << round << ": " << state;
        saw[state == "none" ? 0 : state == "old" ? 1 : 2]++;
    }
    TakeLog();
    // Both archives were seen whole, so the kills landed at different points.
    EXPECT_GT(saw[1], 0);
    EXPECT_GT(saw[2], 0);
}
