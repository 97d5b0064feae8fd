// Where script paths land: the save area, the bundle, the allow lists, and
// the paths that must not get out.
#include "FilesTestEnv.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSavePathList.h"
#include "Platform/MemoryManager.h"
#include <cstdlib>
#include <string>

namespace {

// A null expected is turned into "<refused>" by the loops, the same text the two helpers return
// for a refusal, so one comparison covers mapped and refused paths alike.
struct MapCase {
    const char* path;
    const char* expected;  // after the prefix; null when the mapping is refused
};

// Gives the mapped path or the marker "<refused>". The check on a refusal is an EXPECT because the
// fatal ASSERT macros can only be used in functions returning void.
std::string SavePath(const char* path) {
    char out[LOADSAVE_PATH_SIZE];
    if (LoadSave_GetSavePath(out, path) != 0) {
        EXPECT_STREQ(out, "") << "a refused mapping leaves an empty out";
        return "<refused>";
    }
    return out;
}

std::string BundlePath(const char* path) {
    char out[LOADSAVE_PATH_SIZE];
    if (LoadSave_GetBundlePath(out, path) != 0) {
        EXPECT_STREQ(out, "");
        return "<refused>";
    }
    return out;
}

}  // namespace

TEST_F(FilesTest, SavePathMapsScriptPathsUnderTheSavePrefix) {
    // A leading "assets/" counts for nothing here: "assets/Foo.TXT" becomes "foo.txt", and
    // "assets/../x" is refused just as "../x" would be, although "a/../B.txt" is fine. An absolute
    // path is not refused but put under the prefix, keeping its own slash.
    const MapCase cases[] = {
        {"Data\\Level 1.TXT", "data/level 1.txt"},
        {"assets/Foo.TXT", "foo.txt"},
        {"a/../B.txt", "b.txt"},
        {"a/./b/", "a/b/"},
        {"/etc/passwd", "/etc/passwd"},
        {"/tmp/x/../../etc/passwd", "/etc/passwd"},
        {"", ""},
        {"../../.bashrc", nullptr},
        {"sub/../../x", nullptr},
        {"assets/../x", nullptr},
        {"..\\outside", nullptr},
    };
    for (const MapCase& c : cases) {
        const std::string expected = c.expected ? savePrefix + c.expected : "<refused>";
        EXPECT_EQ(SavePath(c.path), expected) << c.path;
    }
    EXPECT_EQ(SavePath(nullptr), "<refused>");
    // A path already in the save area keeps its prefix and is lower-cased after it only.
    EXPECT_EQ(SavePath((savePrefix + "Sub/X.txt").c_str()), savePrefix + "sub/x.txt");
    // Starting with the prefix is not enough: the ".." segments after it still climb out, so the
    // path is refused.
    EXPECT_EQ(SavePath((savePrefix + "../../escape").c_str()), "<refused>");
}

TEST_F(FilesTest, BundlePathMapsIntoAssets) {
    // Expected values carry "assets/" themselves, so no prefix is added in the loop. Unlike save
    // paths, spaces become underscores, and an "assets/" already there is not doubled. With
    // "assets/../../x" the first ".." uses up "assets" and the second climbs out.
    const MapCase cases[] = {
        {"Data\\Level 1.TXT", "assets/data/level_1.txt"},
        {"assets/Level 1.TXT", "assets/level_1.txt"},
        {"/etc/passwd", "assets//etc/passwd"},
        {"sprites/../x.png", "assets/x.png"},
        {"../game.unx", nullptr},
        {"assets/../../x", nullptr},
        {"a/b/../../../x", nullptr},
    };
    for (const MapCase& c : cases) EXPECT_EQ(BundlePath(c.path), c.expected ? c.expected : "<refused>") << c.path;
    EXPECT_EQ(BundlePath(nullptr), "<refused>");
    EXPECT_STREQ(LoadSave_GetBundlePrefix(), "assets/");
}

TEST_F(FilesTest, MappingRefusesResultsLongerThanTheBuffer) {
    // With "assets/" in front the 22 characters of the name become 29, plus the terminator, which
    // cannot fit in 16. The result must be refused and left empty, not cut short.
    char small[16];
    EXPECT_EQ(LoadSave_GetBundlePath(small, "a_rather_long_name.txt"), -1);
    EXPECT_STREQ(small, "");
    // This must stay longer than LOADSAVE_PATH_SIZE for the refusal to be tested.
    const std::string huge(5000, 'x');
    char out[LOADSAVE_PATH_SIZE];
    EXPECT_EQ(LoadSave_GetSavePath(out, huge.c_str()), -1);
}

TEST_F(FilesTest, WriteAllowListAdmitsPickedFilesAndDirectories) {
    const std::string picked = root + "/u/Out.TXT";
    PathList_Add(&g_WriteAllowList, picked.c_str(), false);
    const std::string directory = root + "/x/";
    PathList_Add(&g_WriteAllowList, directory.c_str(), true);

    // File entries ignore case; the path is used as it is.
    EXPECT_EQ(SavePath((root + "/u/out.txt").c_str()), root + "/u/out.txt");
    EXPECT_EQ(SavePath((root + "/x/Keep Case.txt").c_str()), root + "/x/Keep Case.txt");
    // Directory entries keep case, match whole segments and cannot be left with "..".
    std::string upper = root + "/X/a";
    // Finding the prefix at position 0 means the path begins with it. A path the list does not
    // admit is therefore not refused but mapped into the save area like any other.
    EXPECT_EQ(SavePath(upper.c_str()).rfind(savePrefix, 0), 0u);
    EXPECT_EQ(SavePath((root + "/xyz/a").c_str()).rfind(savePrefix, 0), 0u);
    EXPECT_EQ(SavePath((root + "/x/../secret").c_str()).rfind(savePrefix, 0), 0u);
}

TEST_F(FilesTest, PathListMatchingRules) {
    PathListEntry* list = nullptr;
    // One directory is given with a closing slash and one without; both must match by whole
    // segments, so "/tmp/lib" admits itself and "/tmp/lib/x.so" but not "/tmp/library".
    PathList_Add(&list, "/tmp/dir/", true);
    PathList_Add(&list, "/tmp/lib", true);
    PathList_Add(&list, "/home/u/Out.TXT", false);
    // The two answers differ only for the file entry: "/home/u/out.txt" is contained, ignoring
    // case, but not by a directory.
    struct Case {
        const char* path;
        bool contains;
        bool containsDirectory;
    } cases[] = {
        {"/tmp/dir/a", true, true},
        {"/tmp/dir/", true, true},
        {"/TMP/dir/a", false, false},
        {"/tmp/dir/../etc", false, false},
        {"/tmp/dir/./a/../b", true, true},
        {"/tmp/lib", true, true},
        {"/tmp/lib/x.so", true, true},
        {"/tmp/library", false, false},
        {"/home/u/out.txt", true, false},
        {"/home/u/Out.TXT", true, false},
        {"/home/u/Out.TXT2", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathList_Contains(list, c.path), c.contains) << c.path;
        EXPECT_EQ(PathList_ContainsDirectory(list, c.path), c.containsDirectory) << c.path;
    }
    EXPECT_FALSE(PathList_Contains(list, nullptr));
    while (list != nullptr) {
        // The next pointer is read before the entry is freed, and the path is a separate
        // allocation that needs its own Free.
        PathListEntry* next = list->next;
        MemoryManager::Free(list->path);
        MemoryManager::Free(list);
        list = next;
    }
}

TEST_F(FilesTest, SandboxOffUsesPathsAsGiven) {
    // With the sandbox off, case and ".." survive and no prefix is added, but backslashes still
    // become slashes.
    LoadSave_SetSandboxEnabled(false);
    EXPECT_EQ(SavePath("../Somewhere/File.TXT"), "../Somewhere/File.TXT");
    EXPECT_EQ(SavePath("dir\\file"), "dir/file");
    LoadSave_SetSandboxEnabled(true);
    EXPECT_EQ(SavePath("dir\\file"), savePrefix + "dir/file");
}

TEST_F(FilesTest, SavePrefixNeedsHomeAndAUsableProjectName) {
    EXPECT_EQ(std::string(GetSavePrePend()), savePrefix);
    EXPECT_TRUE(RootFileExists("home/.config/TestGame"));

    const char* unusable[] = {"", "../evil", "a/b", "a\\b", ".", ".."};
    for (const char* name : unusable) {
        // The prefix is kept once it is worked out, so without forgetting it each name after the
        // first would go untested.
        LoadSave_ForgetCachedPaths();
        LoadSave_SetProjectName(name);
        EXPECT_STREQ(GetSavePrePend(), "") << name;
    }
    EXPECT_FALSE(RootFileExists("evil"));

    LoadSave_ForgetCachedPaths();
    LoadSave_SetProjectName("TestGame");
    unsetenv("HOME");
    EXPECT_STREQ(GetSavePrePend(), "");
    // Asked twice on purpose: the answer without HOME must stay empty on later calls too.
    EXPECT_STREQ(GetSavePrePend(), "");
    // Without a save area, paths stay relative to the working directory.
    EXPECT_EQ(SavePath("/abs/Name"), "abs/name");
    EXPECT_EQ(SavePath("../up"), "<refused>");
}

TEST_F(FilesTest, SavePrefixIsKeptForTheProcess) {
    const std::string first = GetSavePrePend();
    // No LoadSave_ForgetCachedPaths here, so the new name must not move a save area already in
    // use.
    LoadSave_SetProjectName("Another");
    EXPECT_EQ(std::string(GetSavePrePend()), first);
}
