// Files and directories by name, the search over the save area and the
// bundle, file-name splitting, the command-line parameters and the
// environment.
#include "FileBuiltinsTest.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "Files/Option/ParameterList.h"

namespace {
class FileSystemBuiltinsTest : public FileBuiltinsTest {
protected:
    // What a shell command prints.
    static std::string Shell(const std::string& command) {
        // Stays empty when the pipe cannot be opened. Only standard output is collected, so a
        // command's complaints do not end up in the text compared.
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
            pclose(pipe);
        }
        return out;
    }
};

TEST_F(FileSystemBuiltinsTest, ExistsDeleteRenameCopy) {
    WriteBundle("bundled.txt", "B");
    WriteSave("saved.txt", "S");
    WriteSave("sub/inner.txt", "I");
    // The lookup covers both the save area and the bundle, and ignores the case of the name. A
    // directory such as "sub" does not count as a file.
    EXPECT_EQ(CallReal("file_exists", {Str("bundled.txt")}), 1);
    EXPECT_EQ(CallReal("file_exists", {Str("SAVED.TXT")}), 1);
    EXPECT_EQ(CallReal("file_exists", {Str("sub")}), 0);
    EXPECT_EQ(CallReal("file_exists", {Str("none")}), 0);

    // A bundled file can be found but not deleted: the call gives 0 and the file stays.
    EXPECT_EQ(CallReal("file_delete", {Str("bundled.txt")}), 0);
    EXPECT_EQ(ReadRootFile("work/assets/bundled.txt"), "B");

    EXPECT_EQ(CallReal("file_rename", {Str("saved.txt"), Str("renamed.txt")}), 1);
    EXPECT_EQ(SaveFile("renamed.txt"), "S");
    // The first rename moved the file away, so the same source is no longer there.
    EXPECT_EQ(CallReal("file_rename", {Str("saved.txt"), Str("again.txt")}), 0);
    EXPECT_EQ(CallReal("file_rename", {Str("renamed.txt"), Str("newdir/x.txt")}), 0);  // no directory is made

    // Success is 0 and failure is -1 here, unlike delete and rename, which give 1 and 0. The
    // source may be in the bundle, and the target directory is made when needed, which rename does
    // not do.
    EXPECT_EQ(CallReal("file_copy", {Str("bundled.txt"), Str("copies/b.txt")}), 0);
    EXPECT_EQ(SaveFile("copies/b.txt"), "B");
    // An existing target is replaced without an error.
    EXPECT_EQ(CallReal("file_copy", {Str("renamed.txt"), Str("copies/b.txt")}), 0);
    EXPECT_EQ(SaveFile("copies/b.txt"), "S");
    EXPECT_EQ(CallReal("file_copy", {Str("missing.txt"), Str("made/dest.txt")}), -1);
    EXPECT_EQ(TakeLog(), "Unable to open source file missing.txt\n");
    // The target's directory is made before the source is opened, so it remains although the copy
    // failed.
    EXPECT_TRUE(SaveFileExists("made"));

    EXPECT_EQ(CallReal("file_delete", {Str("renamed.txt")}), 1);
    EXPECT_FALSE(SaveFileExists("renamed.txt"));
    EXPECT_EQ(CallReal("file_delete", {Str("renamed.txt")}), 0);
    // The result is 0 even for a file that exists and a mask with all eight low bits set.
    EXPECT_EQ(CallReal("file_attributes", {Str("copies/b.txt"), Real(255)}), 0);
}

TEST_F(FileSystemBuiltinsTest, Directories) {
    WriteBundle("levels/one.txt", "1");
    // Directories of the bundle count too, not only those in the save area.
    EXPECT_EQ(CallReal("directory_exists", {Str("levels")}), 1);
    EXPECT_EQ(CallReal("directory_exists", {Str("profiles")}), 0);
    // All three levels are made in one call, in lower case.
    EXPECT_EQ(CallReal("directory_create", {Str("Profiles/Deep/Er")}), 1);
    EXPECT_EQ(CallReal("directory_exists", {Str("profiles/deep")}), 1);
    // With a file three levels down, the destroy must empty the whole tree below "deep", yet leave
    // its parent alone.
    WriteSave("profiles/deep/er/file.txt", "x");
    Call("directory_destroy", {Str("profiles/deep")});
    EXPECT_FALSE(SaveFileExists("profiles/deep"));
    EXPECT_TRUE(SaveFileExists("profiles"));
    // The save area itself is never the directory a name destroys.
    for (const char* name : {"", ".", "profiles/..", "/"}) Call("directory_destroy", {Str(name)});
    // Had one of these names been accepted, "profiles" would have gone with the rest of the save
    // area.
    EXPECT_TRUE(SaveFileExists("profiles"));
}

// A link inside the save area (placed there from outside) is never a way out:
// nothing is written, renamed, copied or removed through it, and destroying
// a directory removes links without walking them.
TEST_F(FileSystemBuiltinsTest, LinksInsideTheSaveAreaLeadNowhere) {
    WriteRootFile("outside/keep.txt", "keep");
    WriteSave("inside/own.txt", "own");
    // Three kinds of link are set up: to a directory at the top level, to the same one from inside
    // a directory, and to a single file. The asserts matter, because without the links the checks
    // below would prove nothing.
    ASSERT_EQ(symlink((root + "/outside").c_str(), (savePrefix + "out").c_str()), 0);
    ASSERT_EQ(symlink((root + "/outside").c_str(), (savePrefix + "inside/link").c_str()), 0);
    ASSERT_EQ(symlink((root + "/outside/keep.txt").c_str(), (savePrefix + "filelink.txt").c_str()), 0);

    EXPECT_EQ(CallReal("file_delete", {Str("out/keep.txt")}), 0);
    EXPECT_EQ(CallReal("file_rename", {Str("inside/own.txt"), Str("out/moved.txt")}), 0);
    EXPECT_EQ(CallReal("file_copy", {Str("inside/own.txt"), Str("out/copied.txt")}), -1);
    EXPECT_EQ(CallReal("file_copy", {Str("inside/own.txt"), Str("filelink.txt")}), -1);
    // The number from the open is not checked. Text reaches the disk at the close, so that is the
    // latest point where the refusal has to show.
    const double f = CallReal("file_text_open_write", {Str("out/written.txt")});
    Call("file_text_write_string", {Real(f), Str("no")});
    EXPECT_EQ(CallReal("file_text_close", {Real(f)}), 0);
    EXPECT_EQ(CallReal("directory_create", {Str("out/newdir")}), 0);
    Call("directory_destroy", {Str("out")});
    // "inside" holds a file of its own and a link. Both must go with it, while what the link
    // points to stays.
    Call("directory_destroy", {Str("inside")});
    TakeLog();

    EXPECT_EQ(ReadRootFile("outside/keep.txt"), "keep");
    // The listing would show anything that slipped through under a new name, such as moved.txt,
    // copied.txt, written.txt or newdir.
    EXPECT_EQ(Shell("ls -1 " + root + "/outside"), "keep.txt\n");
    EXPECT_FALSE(SaveFileExists("inside"));
}

TEST_F(FileSystemBuiltinsTest, FindListsTheSaveAreaThenTheBundleOnce) {
    for (const char* name : {"b.sav", "a.sav", "c.txt", "Z.sav"}) WriteSave(name, "s");
    for (const char* name : {"a.sav", "d.sav", "e.txt", "0.sav"}) WriteBundle(name, "b");
    // The order expected: each place's matches as `ls | sort` lists them, the
    // save area's first, a bundle name already listed left out.
    const std::string saved = Shell("cd " + savePrefix + " && ls -1 *.sav | LC_ALL=C sort");
    const std::string bundled = Shell("cd " + root + "/work/assets && ls -1 *.sav | LC_ALL=C sort");
    std::string expected = saved;
    // Takes the bundle's names one line at a time, keeping the line break in each so it can be
    // appended as it is.
    for (size_t at = 0, end; (end = bundled.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = bundled.substr(at, end - at + 1);
        // The line break in front of both texts makes the search match whole lines only. Without
        // it, "a.sav" would also be found inside a name like "ba.sav".
        if (("\n" + saved).find("\n" + line) == std::string::npos) expected += line;
    }
    // Pins the computed order to a literal, so that a failing shell command cannot make two empty
    // lists agree. "0.sav" after "z.sav" shows that the two places are sorted apart and not
    // merged.
    ASSERT_EQ(expected, "a.sav\nb.sav\nz.sav\n0.sav\nd.sav\n");
    std::string listed;
    // An empty name ends the search, and the upper-case pattern has to match lower-case files.
    for (std::string name = CallText("file_find_first", {Str("*.SAV"), Real(0)}); !name.empty();
         name = CallText("file_find_next", {}))
        listed += name + "\n";
    EXPECT_EQ(listed, expected);
    // The end is lasting: asking again gives an empty name each time, and so does asking after the
    // close.
    EXPECT_EQ(CallText("file_find_next", {}), "");
    EXPECT_EQ(CallText("file_find_next", {}), "");
    Call("file_find_close", {});
    EXPECT_EQ(CallText("file_find_next", {}), "");
    EXPECT_EQ(CallText("file_find_first", {Str("*.none"), Real(0)}), "");
    // A pattern that climbs out of the save area matches nothing.
    EXPECT_EQ(CallText("file_find_first", {Str("../*"), Real(0)}), "");
}

TEST_F(FileSystemBuiltinsTest, FileNames) {
    WriteSave("only_saved.txt", "s");
    WriteBundle("only_bundled.txt", "b");
    // Both slashes separate, and the last one of either kind decides. The path keeps that
    // separator; the directory drops it together with any repeats, so "a//b" gives "a". An
    // extension starts at the last dot even if that dot is in a directory name, as "my.dir/file"
    // shows.
    const struct {
        const char* builtin;
        const char* name;
        const char* expected;
    } cases[] = {
        {"filename_name", "dir/sub\\file.txt", "file.txt"},
        {"filename_name", "plain", "plain"},
        {"filename_path", "dir/sub\\file.txt", "dir/sub\\"},
        {"filename_path", "/name", "/"},
        {"filename_path", "nowhere.txt", ""},
        {"filename_path", "", ""},
        {"filename_dir", "dir/sub\\file.txt", "dir/sub"},
        {"filename_dir", "a//b", "a"},
        {"filename_dir", "/name", ""},
        {"filename_drive", "dir/file", "dir/file"},
        {"filename_ext", "archive.tar.gz", ".gz"},
        {"filename_ext", "my.dir/file", ".dir/file"},
        {"filename_ext", "noext", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CallText(c.builtin, {Str(c.name)}), c.expected) << c.builtin << " " << c.name;
    // A bare name of an existing file takes the directory it lives in.
    std::string saveDir = savePrefix;
    // The prefix ends in two slashes. Taking one off gives the path, which keeps a single slash at
    // its end, and taking off the other gives the directory.
    saveDir.pop_back();
    EXPECT_EQ(CallText("filename_path", {Str("only_saved.txt")}), saveDir);
    EXPECT_EQ(CallText("filename_dir", {Str("only_saved.txt")}), saveDir.substr(0, saveDir.size() - 1));
    EXPECT_EQ(CallText("filename_path", {Str("only_bundled.txt")}), "assets/");
    EXPECT_EQ(CallText("filename_dir", {Str("only_bundled.txt")}), "assets");

    // The name is cut at its last dot and the new extension is appended as given, so "a.txt" with
    // "dat" becomes "adat". Only a name without a dot gets one added: "a" becomes "a.dat". The dot
    // in "d.x/f" counts too, and the cut takes the file name with it.
    const struct {
        const char* name;
        const char* extension;
        const char* expected;
    } changes[] = {
        {"a.txt", ".dat", "a.dat"}, {"a.txt", "dat", "adat"}, {"a", "dat", "a.dat"},
        {"a", ".dat", "a.dat"},     {"a", "", "a"},           {"d.x/f", ".y", "d.y"},
    };
    for (const auto& c : changes)
        EXPECT_EQ(CallText("filename_change_ext", {Str(c.name), Str(c.extension)}), c.expected) << c.name << " " << c.extension;
}

TEST_F(FileSystemBuiltinsTest, ParametersAndEnvironment) {
    // The list belongs to the whole process, so it is emptied both before and after the test.
    Parameter_Clear();
    for (const char* token : {"-debug", "my file", "-game", "game.unx"}) Parameter_Add(token);
    EXPECT_EQ(CallReal("parameter_count", {}), 4);
    // Parameters count from 0, and a token with a space in it stays one parameter. The positions
    // just outside, -1 and 4, give empty text.
    EXPECT_EQ(CallText("parameter_string", {Real(1)}), "my file");
    EXPECT_EQ(CallText("parameter_string", {Real(3)}), "game.unx");
    EXPECT_EQ(CallText("parameter_string", {Real(-1)}), "");
    EXPECT_EQ(CallText("parameter_string", {Real(4)}), "");
    Parameter_Clear();

    setenv("QX_FILES_TEST_VARIABLE", "value 1", 1);
    EXPECT_EQ(CallText("environment_get_variable", {Str("QX_FILES_TEST_VARIABLE")}), "value 1");
    unsetenv("QX_FILES_TEST_VARIABLE");
    // An unset variable reads as empty text, just like one that is set to nothing.
    EXPECT_EQ(CallText("environment_get_variable", {Str("QX_FILES_TEST_VARIABLE")}), "");
}

}  // namespace
