// An unpacking over older files gives each one a second name before its
// rename and removes it in the background: once that is done, the tree
// holds the new files only, each old file's last name is gone (its blocks
// freed), and an old file the game had linked elsewhere keeps that name.
#include "FileBuiltinsTest.h"

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "Files/IO/Linux/LoadSaveRetiredFiles.h"

namespace {

class ZipRetiredFilesTest : public FileBuiltinsTest {};

// "old.zip" and "new.zip": 40 names in four directories and the top, with
// other bytes; "new.zip" has ten more names of its own.
const char* const kMakeRetiredArchives =
    "import sys, zipfile\n"
    "names = [\"top%d.txt\" % i for i in range(4)] + [\"d%d/f%d.txt\" % (i % 4, i) for i in range(36)]\n"
    "more = [\"d%d/more%d.txt\" % (i % 4, i) for i in range(10)]\n"
    "for tag, ns in ((\"old\", names), (\"new\", names + more)):\n"
    "    z = zipfile.ZipFile(sys.argv[1] + tag + \".zip\", \"w\", zipfile.ZIP_DEFLATED)\n"
    "    for i, n in enumerate(ns): z.writestr(n, (tag + n) * (i + 1))\n"
    "    z.close()\n";

// Writes to "state.txt" "new" when the files below "out" are exactly those
// of new.zip as zipfile reads them, else what differs, then the names of
// any files starting with a dot.
const char* const kCheckRetiredTree =
    "import sys, os, zipfile\n"
    "dest = sys.argv[1] + \"out\"\n"
    "every = sorted(os.path.relpath(os.path.join(d, f), dest) for d, _, fs in os.walk(dest) for f in fs)\n"
    "z = zipfile.ZipFile(sys.argv[1] + \"new.zip\")\n"
    "wrong = [n for n in z.namelist() if n not in every or open(os.path.join(dest, n), \"rb\").read() != z.read(n)]\n"
    "extra = [n for n in every if n not in z.namelist()]\n"
    "open(sys.argv[1] + \"state.txt\", \"w\").write(\"\\n\".join([\"new\" if not wrong else \"wrong \" + \" \".join(wrong)] + extra))\n";

}  // namespace

TEST_F(ZipRetiredFilesTest, TheOldFilesSecondNamesGoAndTheirLastNamesWithThem) {
    ASSERT_EQ(RunPythonOnSaveArea(kMakeRetiredArchives), 0) << kMakeRetiredArchives;
    struct Case {
        const char* what;
        const char* before;     // unpacked there first, or nullptr
        const char* gameLink;   // an old file the game links to "kept.txt" first, or nullptr
    };
    const Case cases[] = {
        {"a fresh destination", nullptr, nullptr},
        {"over the old files", "old.zip", nullptr},
        {"over the new files themselves", "new.zip", nullptr},
        {"over old files, one of them linked by the game", "old.zip", "d2/f6.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(savePrefix + "out");
        std::filesystem::remove(savePrefix + "kept.txt");
        std::map<std::string, int> oldFiles;  // name -> a descriptor holding the old file
        std::string keptBytes;
        if (c.before != nullptr) {
            ASSERT_EQ(CallReal("zip_unzip", {Str(c.before), Str("out")}), c.before[0] == 'o' ? 40 : 50);
            File_WaitForRetiredRemoved();
            for (const auto& item : std::filesystem::recursive_directory_iterator(savePrefix + "out")) {
                if (item.is_regular_file()) oldFiles[item.path().string()] = open(item.path().c_str(), O_PATH | O_CLOEXEC);
            }
            if (c.gameLink != nullptr) {
                keptBytes = SaveFile(std::string("out/") + c.gameLink);
                std::filesystem::create_hard_link(savePrefix + "out/" + c.gameLink, savePrefix + "kept.txt");
            }
        }
        ASSERT_EQ(CallReal("zip_unzip", {Str("new.zip"), Str("out")}), 50);
        EXPECT_EQ(TakeLog(), "");
        File_WaitForRetiredRemoved();
        ASSERT_EQ(RunPythonOnSaveArea(kCheckRetiredTree), 0) << kCheckRetiredTree;
        EXPECT_EQ(SaveFile("state.txt"), "new");
        for (const auto& [name, fd] : oldFiles) {
            struct stat info;
            ASSERT_EQ(fstat(fd, &info), 0) << name;
            const bool kept = c.gameLink != nullptr && name == savePrefix + "out/" + c.gameLink;
            EXPECT_EQ(info.st_nlink, kept ? 1u : 0u) << name;
            close(fd);
        }
        if (c.gameLink != nullptr) {
            EXPECT_EQ(SaveFile("kept.txt"), keptBytes);
        }
    }
}
