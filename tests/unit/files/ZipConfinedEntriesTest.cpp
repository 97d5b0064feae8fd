// Unpacking an archive whose entries share directories with links planted in
// the save area before it runs: every entry that would pass through a link
// (in its directory part, at its own name, or at a name reached only after
// the case is folded) is refused and told, however many entries before and
// after it share its directory, and the others are written. Archives are
// made by Python's zipfile; the trees expected follow from the names: folded
// to lower case, ".." and absolute names refused.
#include "FileBuiltinsTest.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Files/IO/Linux/LoadSaveRetiredFiles.h"

namespace {

class ZipConfinedEntriesTest : public FileBuiltinsTest {};

struct ConfinedEntry {
    const char* name;
    const char* bytes;
};

struct ConfinedCase {
    const char* what;
    std::vector<ConfinedEntry> entries;
    // Links made below "out" before the unpacking, each to the directory
    // "outside" beside the save area (or to a file in it, for a name).
    std::vector<const char*> linksToDirectory;
    std::vector<const char*> linksToFile;
    // Every regular file below "out" afterwards, with its bytes.
    std::map<std::string, std::string> files;
    int refused;     // "Failed to write" lines
    int suspicious;  // ".." and absolute names
};

int CountOfLines(const std::string& log, const std::string& line) {
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
}

TEST_F(ZipConfinedEntriesTest, EntriesThroughPlantedLinksAreRefusedWhereverTheyStand) {
    const std::vector<ConfinedCase> cases = {
        {"a linked directory between entries of other directories",
         {{"a/one.txt", "1"}, {"b/two.txt", "2"}, {"a/three.txt", "3"}, {"c/four.txt", "4"}, {"b/five.txt", "5"}},
         {"b"},
         {},
         {{"a/one.txt", "1"}, {"a/three.txt", "3"}, {"c/four.txt", "4"}},
         2,
         0},
        {"a link in place of one name of a directory written before and after",
         {{"a/one.txt", "1"}, {"a/two.txt", "2"}, {"a/three.txt", "3"}},
         {},
         {"a/two.txt"},
         {{"a/one.txt", "1"}, {"a/three.txt", "3"}},
         1,
         0},
        {"a link deeper down, entries above and below it",
         {{"a/x.txt", "x"}, {"a/b/y.txt", "y"}, {"a/b/c/z.txt", "z"}, {"a/w.txt", "w"}, {"a/bb/v.txt", "v"}},
         {"a/b"},
         {},
         {{"a/x.txt", "x"}, {"a/w.txt", "w"}, {"a/bb/v.txt", "v"}},
         2,
         0},
        {"names folded to lower case: two reach the linked directory, two others meet",
         {{"x/ok.txt", "ok"}, {"E/X.txt", "x"}, {"Dir/F.txt", "upper"}, {"dir/f.txt", "lower"}, {"e/y.txt", "y"},
          {"X/K.TXT", "k"}},
         {"e"},
         {},
         {{"dir/f.txt", "lower"}, {"x/ok.txt", "ok"}, {"x/k.txt", "k"}},
         2,
         0},
        {"directory entries with a trailing slash, then files in them",
         {{"t/", ""}, {"t/x.txt", "x"}, {"t/u/", ""}, {"t/u/y.txt", "y"}},
         {"t/u"},
         {},
         {{"t/x.txt", "x"}},
         1,
         0},
        {"refused names among good ones of the same directory",
         {{"a/x.txt", "x"}, {"a/../a/evil.txt", "e"}, {"/a/abs.txt", "e"}, {"a/y.txt", "y"}, {"a/..", "e"}},
         {},
         {},
         {{"a/x.txt", "x"}, {"a/y.txt", "y"}},
         0,
         3},
    };
    for (const ConfinedCase& c : cases) {
        std::filesystem::remove_all(savePrefix + "out");
        std::filesystem::remove_all(root + "/outside");
        std::filesystem::create_directories(root + "/outside");
        std::filesystem::create_directories(savePrefix + "out");
        WriteRootFile("outside/target.txt", "outside");
        std::string program = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1] + \"pack.zip\", \"w\", zipfile.ZIP_DEFLATED)\n";
        for (const ConfinedEntry& e : c.entries)
            program += std::string("z.writestr(\"") + e.name + "\", \"" + e.bytes + "\")\n";
        program += "z.close()\n";
        ASSERT_EQ(RunPythonOnSaveArea(program), 0) << c.what;
        for (const char* link : c.linksToDirectory) {
            std::filesystem::create_directories(std::filesystem::path(savePrefix + "out/" + link).parent_path());
            std::filesystem::create_directory_symlink(root + "/outside", savePrefix + "out/" + link);
        }
        for (const char* link : c.linksToFile) {
            std::filesystem::create_directories(std::filesystem::path(savePrefix + "out/" + link).parent_path());
            std::filesystem::create_symlink(root + "/outside/target.txt", savePrefix + "out/" + link);
        }
        EXPECT_EQ(CallReal("zip_unzip", {Str("pack.zip"), Str("out")}), static_cast<double>(c.entries.size())) << c.what;
        const std::string log = TakeLog();
        EXPECT_EQ(CountOfLines(log, "UNZIP: Failed to write compressed file entry :o\n"), c.refused)
            << c.what << "\n" << log;
        EXPECT_EQ(CountOfLines(log, "UNZIP: Suspicious zip entry file will be ignored: "), c.suspicious)
            << c.what << "\n" << log;
        File_WaitForRetiredRemoved();  // the old files' second names go in the background
        std::map<std::string, std::string> found;
        for (const auto& item : std::filesystem::recursive_directory_iterator(savePrefix + "out")) {
            if (item.is_symlink() || !item.is_regular_file()) continue;
            const std::string path = item.path().string();
            found[path.substr(savePrefix.size() + 4)] = SaveFile(path.substr(savePrefix.size()));
        }
        EXPECT_EQ(found, c.files) << c.what;
        // Nothing written through a link: the directory outside holds only
        // its own file, unchanged.
        std::vector<std::string> outside;
        for (const auto& item : std::filesystem::recursive_directory_iterator(root + "/outside"))
            outside.push_back(item.path().filename().string());
        EXPECT_EQ(outside, std::vector<std::string>{"target.txt"}) << c.what;
        EXPECT_EQ(ReadWholeFile(root + "/outside/target.txt"), "outside") << c.what;
    }
}

}  // namespace
