// At start the runner removes the temporary files that killed saves left in
// the save area: only files named as the writer names them, only in the save
// area, and never one whose writer may still be saving.
#include "FilesTestEnv.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveStaleTemporaries.h"
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The pid of a process that has ended and been reaped.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

void MakeFile(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, "partial", 7), 7);
    close(fd);
}

struct NameCase {
    std::string path;  // under the root
    bool removed;
};

}  // namespace

TEST_F(FilesTest, StartRemovesOnlyStaleTemporariesOfTheSaveArea) {
    const std::string ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(getpid());
    const std::string area = "home/.config/TestGame/";
    const std::string directories[] = {"home/.config", area, area + "saves", area + "saves/deep",
                                       area + ".dot." + ended + "-1.tmp", "home/.config/OtherGame", "outside"};
    for (const std::string& directory : directories) ASSERT_EQ(mkdir((root + "/" + directory).c_str(), 0777), 0) << directory;

    const NameCase cases[] = {
        {area + ".save.dat." + ended + "-0.tmp", true},
        {area + ".save.dat." + ended + "-4294967295.tmp", true},
        {area + ".slot." + ended + "-17.tmp", true},
        {area + "..hidden." + ended + "-1.tmp", true},  // the temporary of ".hidden"
        {area + ".a.1-2.tmp." + ended + "-3.tmp", true},
        {area + "saves/.slot1.sav." + ended + "-2.tmp", true},
        {area + "saves/deep/.x." + ended + "-9.tmp", true},
        // A writer that still runs may be in the middle of its save.
        {area + ".save.dat." + running + "-0.tmp", false},
        // Near misses of the name.
        {area + "save.dat." + ended + "-0.tmp", false},
        {area + ".save.dat." + ended + "-0.tmp.bak", false},
        {area + ".save.dat." + ended + "-0.temp", false},
        {area + ".save.dat." + ended + "-0.TMP", false},
        {area + ".save.dat." + ended + ".tmp", false},
        {area + ".save.dat.-0.tmp", false},
        {area + ".save.dat." + ended + "-.tmp", false},
        {area + ".save.dat.x" + ended + "-0.tmp", false},
        {area + ".save.dat." + ended + "-00.tmp", false},
        {area + ".save.dat.0" + ended + "-0.tmp", false},
        {area + ".save.dat.0-0.tmp", false},
        {area + ".save.dat.99999999999-0.tmp", false},
        {area + ".save.dat." + ended + "-4294967296.tmp", false},
        {area + ".." + ended + "-0.tmp", false},
        {area + "." + ended + "-0.tmp", false},
        {area + ".tmp", false},
        {area + "save.dat", false},
        // Outside the save area: beside it, and another game's.
        {"home/.config/.save.dat." + ended + "-0.tmp", false},
        {"home/.config/OtherGame/.save.dat." + ended + "-0.tmp", false},
        {"outside/.save.dat." + ended + "-0.tmp", false},
    };
    for (const NameCase& c : cases) MakeFile(root + "/" + c.path);
    // Links are not followed, and a link is not a temporary file even by name.
    ASSERT_EQ(symlink((root + "/outside").c_str(), (root + "/" + area + "linked").c_str()), 0);
    const std::string outsideFile = root + "/outside/.save.dat." + ended + "-0.tmp";
    const std::string linkByName = root + "/" + area + ".link." + ended + "-0.tmp";
    ASSERT_EQ(symlink(outsideFile.c_str(), linkByName.c_str()), 0);

    LoadSave_RemoveStaleTemporaries();

    for (const NameCase& c : cases) EXPECT_EQ(Exists(root + "/" + c.path), !c.removed) << c.path;
    EXPECT_TRUE(Exists(root + "/" + area + ".dot." + ended + "-1.tmp")) << "a directory named like one";
    EXPECT_TRUE(Exists(linkByName));
    EXPECT_TRUE(Exists(outsideFile));
    EXPECT_TRUE(Exists(root + "/" + area + "linked"));
}

TEST_F(FilesTest, StartWithoutASaveAreaCreatesNone) {
    const std::string ended = std::to_string(EndedProcess());
    MakeFile(root + "/work/.save.dat." + ended + "-0.tmp");
    LoadSave_RemoveStaleTemporaries();
    EXPECT_FALSE(Exists(home + "/.config"));
    EXPECT_TRUE(Exists(root + "/work/.save.dat." + ended + "-0.tmp"));

    // With no project name there is no save area: nothing is looked at.
    LoadSave_SetProjectName(nullptr);
    LoadSave_RemoveStaleTemporaries();
    EXPECT_EQ(File_RemoveStaleTemporaries(nullptr), 0);
    EXPECT_EQ(File_RemoveStaleTemporaries(""), 0);
    EXPECT_TRUE(Exists(root + "/work/.save.dat." + ended + "-0.tmp"));
}

TEST_F(FilesTest, TemporaryOfAKilledWriterIsGoneAfterTheNextStart) {
    ASSERT_TRUE(LoadSave_WriteFile("slot.sav", "old", 3));  // makes the area, as a save does
    // A writer killed between creating its temporary and renaming it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // What the writer does first: the temporary beside the save.
        const std::string temporary = savePrefix + ".slot.sav." + std::to_string(getpid()) + "-0.tmp";
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || write(ready[1], "r", 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char note = 0;
    ASSERT_EQ(read(ready[0], &note, 1), 1);
    close(ready[0]);
    const std::string temporary = savePrefix + ".slot.sav." + std::to_string(writer) + "-0.tmp";
    ASSERT_TRUE(Exists(temporary));
    LoadSave_RemoveStaleTemporaries();
    EXPECT_TRUE(Exists(temporary)) << "its writer still runs";
    kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    LoadSave_RemoveStaleTemporaries();
    EXPECT_FALSE(Exists(temporary));
    EXPECT_EQ(ReadWholeFile(savePrefix + "slot.sav"), "old");
}
