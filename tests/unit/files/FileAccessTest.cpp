// Whole-file reads and writes, existence tests and directories.
#include "FilesTestEnv.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/IO/Linux/LoadSaveFileNames.h"
#include "Files/IO/Linux/LoadSavePathList.h"
#include "Files/Support/Support_Path.h"
#include "Platform/MemoryManager.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Copies a block returned by a read and frees it, so the block must not be used afterwards. The
// terminator is checked at block[size], one past the reported data. Callers rule out null first.
std::string Take(uint8_t* block, uint32_t size) {
    std::string text(reinterpret_cast<const char*>(block), size);
    EXPECT_EQ(block[size], 0) << "blocks are terminated after the data";
    MemoryManager::Free(block);
    return text;
}

// Takes over a string returned by the path helpers and frees it. Null turns into "<null>", so it
// can't pass for an empty result.
std::string TakeText(char* text) {
    std::string copy = text != nullptr ? text : "<null>";
    MemoryManager::Free(text);
    return copy;
}

}  // namespace

TEST_F(FilesTest, WriteFileGoesToTheSaveAreaAndReadsBack) {
    // The length of 10 is given outright because the data holds a NUL; the file must keep the
    // bytes after it and both line break characters.
    const std::string bytes("line\0two\r\n", 10);
    ASSERT_TRUE(LoadSave_WriteFile("Saves/Slot 1.DAT", bytes.data(), bytes.size()));
    // The name is lowered on disk but its space is kept, unlike in the bundle, where a space
    // becomes an underscore.
    EXPECT_EQ(ReadWholeFile(savePrefix + "saves/slot 1.dat"), bytes);

    uint32_t size = 0;
    uint8_t* block = LoadSave_ReadSaveFile("saves/slot 1.dat", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Take(block, size), bytes);
    EXPECT_TRUE(LoadSave_SaveFileExists("SAVES/Slot 1.dat"));
    EXPECT_FALSE(LoadSave_BundleFileExists("saves/slot 1.dat"));
    EXPECT_TRUE(File_Exists("saves/slot 1.dat"));

    // A name that climbs out of the save area is refused, and the refusal must leave no file
    // behind in home/.config.
    EXPECT_FALSE(LoadSave_WriteFile("../escape.txt", "x", 1));
    EXPECT_FALSE(RootFileExists("home/.config/escape.txt"));
}

TEST_F(FilesTest, BundleFilesAreReadFromAssets) {
    WriteRootFile("work/assets/data/level_1.txt", "level");
    uint32_t size = 0;
    // The bundle name is normalised before the lookup: "Data\Level 1.TXT" becomes
    // data/level_1.txt, with the backslash turned, letters lowered and the space replaced.
    uint8_t* block = LoadSave_ReadBundleFile("Data\\Level 1.TXT", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Take(block, size), "level");
    EXPECT_TRUE(LoadSave_BundleFileExists("data/level 1.txt"));
    EXPECT_TRUE(File_Exists("data/level 1.txt"));
    EXPECT_FALSE(LoadSave_BundleFileExists("data"));  // a directory is not a file
    EXPECT_EQ(LoadSave_ReadBundleFile("missing.txt", &size), nullptr);
    // Seen from the work directory this name leads to the file read above, so it is the ".." that
    // makes the read fail, not a missing file.
    EXPECT_EQ(LoadSave_ReadBundleFile("../work/assets/data/level_1.txt", &size), nullptr);
}

TEST_F(FilesTest, ReadFileHandlesEmptyFilesAndDirectories) {
    WriteRootFile("empty", "");
    // Starts at 99 so that an empty file has to set the size to 0. It still gives a block, holding
    // just the terminator, which keeps it apart from a failed read's null.
    uint32_t size = 99;
    uint8_t* block = LoadSave_ReadFile((root + "/empty").c_str(), &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Take(block, size), "");
    EXPECT_EQ(LoadSave_ReadFile(root.c_str(), &size), nullptr);
    EXPECT_EQ(LoadSave_ReadFile(nullptr, &size), nullptr);
}

TEST_F(FilesTest, WhyAFileCannotBeReadNamesTheReasonOrNothingWhenItIsMissing) {
    WriteRootFile("f.txt", "x");
    ASSERT_EQ(mkdir((root + "/dir").c_str(), 0777), 0);
    // A link that names itself can't be resolved and gives ELOOP, while the next one leads to a
    // missing file and counts as nothing there.
    ASSERT_EQ(symlink("loop", (root + "/loop").c_str()), 0);
    ASSERT_EQ(symlink("none", (root + "/dangling").c_str()), 0);
    // Opening a pipe for reading normally blocks until a writer comes, so a check that simply
    // opened it would hang this test.
    ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0666), 0);
    // A sparse file one byte past what a read's 32-bit size can hold.
    const std::string huge = root + "/huge";
    WriteRootFile("huge", "");
    // 0xFFFFFFFF itself fits in 32 bits, but the data plus its terminating zero would need
    // 0x100000000 bytes.
    ASSERT_EQ(truncate(huge.c_str(), 0xFFFFFFFFll), 0);
    uint32_t size = 0;
    EXPECT_EQ(LoadSave_ReadFile(huge.c_str(), &size), nullptr);

    struct Case {
        std::string path;
        const char* reason;  // null: nothing is there
    };
    const Case cases[] = {
        {root + "/none", nullptr},
        {root + "/dangling", nullptr},
        {root + "/f.txt/below", nullptr},
        {root + "/dir", std::strerror(EISDIR)},
        {root + "/loop", std::strerror(ELOOP)},
        {root + "/pipe", "Not a regular file"},
        {"/dev/null", "Not a regular file"},
        {huge, std::strerror(EFBIG)},
        // Readable after all (the read failed for a reason gone since).
        {root + "/f.txt", "Reading it failed"},
    };
    for (const Case& c : cases) {
        const char* reason = File_WhyUnreadable(c.path.c_str());
        // Both sides swap null for the same text, since a std::string can't be built from a null
        // pointer.
        EXPECT_EQ(reason ? std::string(reason) : "(nothing there)", c.reason ? c.reason : "(nothing there)") << c.path;
    }
    EXPECT_EQ(File_WhyUnreadable(nullptr), nullptr);
}

TEST_F(FilesTest, WriteFileReportsAFullDisk) {
    // With the sandbox on, a path outside the allowed directories would be turned away before the
    // device was reached.
    LoadSave_SetSandboxEnabled(false);
    std::vector<char> data(100000, 'x');
    // /dev/full can be opened, but writes to it fail with ENOSPC, so the failure has to be noticed
    // after the open.
    EXPECT_FALSE(LoadSave_WriteFile("/dev/full", data.data(), data.size()));
    EXPECT_FALSE(LoadSave_WriteFile((root + "/no/such\0dir").c_str(), nullptr, 1));
}

// The result is the file type bits, with 1 added for a directory, and 0 when nothing is there.
TEST_F(FilesTest, AttributesTellFilesFromDirectories) {
    WriteRootFile("f.txt", "x");
    EXPECT_EQ(File_GetAttributes((root + "/f.txt").c_str()), S_IFREG);
    EXPECT_EQ(File_GetAttributes(root.c_str()), S_IFDIR | 1);
    EXPECT_EQ(File_GetAttributes((root + "/none").c_str()), 0);
}

TEST_F(FilesTest, DirectoriesAreCreatedAndRemovedWholeWithoutFollowingLinks) {
    const std::string tree = root + "/tree";
    ASSERT_TRUE(File_CreateDirectory((tree + "/a/b/c").c_str()));
    // Asking again for a directory that exists counts as success.
    EXPECT_TRUE(File_CreateDirectory((tree + "/a/b/c").c_str()));
    EXPECT_FALSE(File_CreateDirectory(""));
    EXPECT_FALSE(File_CreateDirectory(nullptr));
    WriteRootFile("tree/a/b/c/file", "1");
    WriteRootFile("tree/a/top", "2");
    WriteRootFile("outside/keep", "3");
    // The link inside the tree points at a directory beside it. Removal has to delete the link
    // itself; going through it would take outside/keep along.
    ASSERT_EQ(symlink((root + "/outside").c_str(), (tree + "/a/link").c_str()), 0);

    EXPECT_EQ(File_RemoveDirectory(tree.c_str()), 0);
    EXPECT_FALSE(RootFileExists("tree"));
    EXPECT_EQ(ReadRootFile("outside/keep"), "3");

    WriteRootFile("f", "x");
    // A plain file stands where a parent directory is needed, so creation must fail.
    EXPECT_FALSE(File_CreateDirectory((root + "/f/sub").c_str()));
    EXPECT_TRUE(File_CreateParentDirectory((root + "/p/q/file.txt").c_str()));
    EXPECT_TRUE(RootFileExists("p/q"));
}

TEST_F(FilesTest, TemporaryDirectoryIsMadePerPassAndAllowed) {
    ASSERT_TRUE(File_CreateTempDirectory());
    // Kept as a std::string because the path is still needed after File_RemoveTempDirectory, when
    // the getter returns null.
    const std::string temp = File_GetTempDirectory();
    // rfind with position 0 only tries the start of the string, so this is a prefix test. The rest
    // of the name is left open.
    EXPECT_EQ(temp.rfind("/tmp/TestGame.", 0), 0u);
    EXPECT_EQ(temp.back(), '/');
    EXPECT_TRUE(PathList_ContainsDirectory(g_WriteAllowList, (temp + "x").c_str()));
    EXPECT_TRUE(PathList_ContainsDirectory(g_ReadAllowList, (temp + "x").c_str()));

    char out[LOADSAVE_PATH_SIZE];
    // An absolute path in an allowed directory comes back unchanged, with its capitals, whereas
    // names in the save area are lowered.
    ASSERT_EQ(LoadSave_GetSavePath(out, (temp + "Work.TXT").c_str()), 0);
    EXPECT_EQ(std::string(out), temp + "Work.TXT");
    // The sub directory does not exist yet, so the write has to create it. It also leaves the
    // directory filled, so the removal below must clear its contents first.
    ASSERT_TRUE(LoadSave_WriteFile((temp + "sub/w.txt").c_str(), "w", 1));

    File_RemoveTempDirectory();
    EXPECT_EQ(File_GetTempDirectory(), nullptr);
    struct stat info;
    EXPECT_NE(stat(temp.c_str(), &info), 0);

    // A project name with path parts must not steer the directory out of /tmp, so a fixed name
    // takes its place.
    LoadSave_SetProjectName("../../x");
    ASSERT_TRUE(File_CreateTempDirectory());
    const std::string fallback = File_GetTempDirectory();
    EXPECT_EQ(fallback.rfind("/tmp/Quoxel.", 0), 0u);
    File_RemoveTempDirectory();
}

// The path is remembered once found, so LoadSave_ForgetCachedPaths has to run before a changed
// environment is looked at. An empty XDG_CACHE_HOME counts as unset and leads to .cache under
// HOME; with neither there is no cache directory.
TEST_F(FilesTest, CacheDirectoryFollowsXdgThenHome) {
    setenv("XDG_CACHE_HOME", (root + "/xdg").c_str(), 1);
    const char* cache = File_GetCacheDirectory();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(std::string(cache), root + "/xdg/TestGame/");
    EXPECT_TRUE(RootFileExists("xdg/TestGame"));
    EXPECT_TRUE(PathList_ContainsDirectory(g_WriteAllowList, (root + "/xdg/TestGame/f").c_str()));

    LoadSave_ForgetCachedPaths();
    setenv("XDG_CACHE_HOME", "", 1);
    cache = File_GetCacheDirectory();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(std::string(cache), home + "/.cache/TestGame/");

    LoadSave_ForgetCachedPaths();
    unsetenv("XDG_CACHE_HOME");
    unsetenv("HOME");
    EXPECT_EQ(File_GetCacheDirectory(), nullptr);

    LoadSave_ForgetCachedPaths();
    // HOME is put back so that the project name alone, empty or "..", is the reason for the null
    // results below.
    setenv("HOME", home.c_str(), 1);
    LoadSave_SetProjectName("");
    EXPECT_EQ(File_GetCacheDirectory(), nullptr);
    LoadSave_SetProjectName("..");
    EXPECT_EQ(File_GetCacheDirectory(), nullptr);
}

TEST_F(FilesTest, ExecutablePathIsThisTestProgram) {
    const std::string path = File_GetExecutablePath();
    EXPECT_EQ(path.front(), '/');
    // Ties the test to its program's path: if test_files no longer appears in it, this check must
    // change too.
    EXPECT_NE(path.find("test_files"), std::string::npos);
    EXPECT_EQ(File_GetExecutablePath(), File_GetExecutablePath());
}

TEST_F(FilesTest, FileNameHelpers) {
    struct Case {
        const char* path;
        const char* name;
        const char* extension;
    } cases[] = {
        {"dir/sub\\file.tar.gz", "file.tar.gz", ".gz"},
        {"plain", "plain", ""},
        {"/a/b/", "", ""},
        {"", "", ""},
    };
    // Both kinds of slash end a directory part, and the extension starts at the last dot, so
    // "file.tar.gz" gives ".gz". File_GetDrive hands back the whole path, again as a string to
    // free.
    for (const Case& c : cases) {
        EXPECT_EQ(TakeText(File_GetName(c.path)), c.name) << c.path;
        EXPECT_EQ(TakeText(File_GetExtension(c.path)), c.extension) << c.path;
        EXPECT_EQ(TakeText(File_GetDrive(c.path)), c.path);
    }
}

// Whichever separator comes last decides, and the ones before it are kept as written. "/name"
// without its separator leaves nothing, the same result as a name with no directory at all.
TEST(PathHelpers, GetPathCutsAtTheLastSeparator) {
    struct Case {
        const char* path;
        const char* withSeparator;
        const char* withoutSeparator;
    } cases[] = {
        {"a/b/c.txt", "a/b/", "a/b"},
        {"a\\b/c\\d.txt", "a\\b/c\\", "a\\b/c"},
        {"name.txt", "", ""},
        {"/name", "/", ""},
        {"dir/", "dir/", "dir"},
        {"", "", ""},
        {"\xC3\xA9t\xC3\xA9/x", "\xC3\xA9t\xC3\xA9/", "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TakeText(File_GetPath(c.path, true)), c.withSeparator) << c.path;
        EXPECT_EQ(TakeText(File_GetPath(c.path, false)), c.withoutSeparator) << c.path;
    }
    // Null input gives an empty string that is still owned by the caller; a null result would read
    // "<null>" here.
    EXPECT_EQ(TakeText(File_GetPath(nullptr, true)), "");
}

// Bundle names come first, then the save area's, each group in name order and without its
// directory. A file found in both places is listed twice, as lvl2.txt is.
TEST_F(FilesTest, FindMatchesListsBundleThenSaveArea) {
    WriteRootFile("work/assets/lvl1.txt", "");
    WriteRootFile("work/assets/lvl2.txt", "");
    ASSERT_TRUE(LoadSave_WriteFile("lvl2.txt", "", 0));
    ASSERT_TRUE(LoadSave_WriteFile("lvl3.txt", "", 0));
    std::vector<std::string> names;
    auto add = [](void* list, const char* name) { static_cast<std::vector<std::string>*>(list)->push_back(name); };
    File_FindMatches(add, &names, "assets/lvl*.txt", (savePrefix + "lvl*.txt").c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"lvl1.txt", "lvl2.txt", "lvl2.txt", "lvl3.txt"}));
}
