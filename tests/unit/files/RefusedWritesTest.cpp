// Writes the save area refuses (a name that climbs out of it, a link in it
// that leads out) are told on the console, each naming the file, and the
// built-ins answer what they answer for any failed write; nothing reaches
// the disk outside the save area.
#include "FileBuiltinsTest.h"

#include <cstdlib>
#include <filesystem>

#include "Files/Buffer/Buffer.h"
#include "tests/support/ValueMakers.h"

namespace {

class RefusedWritesTest : public FileBuiltinsTest {
protected:
    void SetUp() override {
        FileBuiltinsTest::SetUp();
        // "link" in the save area leads to a directory beside it.
        std::filesystem::create_directories(root + "/outside");
        std::filesystem::create_symlink(root + "/outside", savePrefix + "link");
    }
    void TearDown() override {
        Buffer_FreeAll();
        FileBuiltinsTest::TearDown();
    }
    // Nothing was written outside the save area.
    void ExpectNothingOutside(const std::string& what) {
        EXPECT_TRUE(std::filesystem::is_empty(root + "/outside")) << what;
        EXPECT_FALSE(std::filesystem::exists(home + "/.config/escape")) << what;
        EXPECT_FALSE(std::filesystem::exists(home + "/escape")) << what;
    }
};

// Names that climb out of the save area, and one through the link.
const char* const kRefusedNames[] = {"../escape", "sub/../../../escape", "link/escape"};

TEST_F(RefusedWritesTest, IniCloseReportsTheRefusedWriteAndStillGivesItsText) {
    for (const char* name : kRefusedNames) {
        Call("ini_open", {Str(name)});
        Call("ini_write_string", {Str("s"), Str("k"), Str("v")});
        // The text is the result the close gives whether or not it was written.
        EXPECT_EQ(CallText("ini_close", {}), "[s]\r\nk=\"v\"\r\n") << name;
        EXPECT_EQ(TakeLog(), std::string("Unable to write the ini file ") + name + "\n") << name;
        ExpectNothingOutside(name);
    }
    // The flush command and a second open report it too.
    Call("ini_open", {Str("../escape")});
    Call("ini_write_string", {Str("s"), Str("k"), Str("v")});
    Call("ini_write_string", {Str("SYSTEM_COMMAND"), Str("INI_FILE_FLUSH"), Str("NOW")});
    EXPECT_EQ(TakeLog(), "Unable to write the ini file ../escape\n");
    Call("ini_open", {Str("fine.ini")});
    EXPECT_EQ(TakeLog(), "Unable to write the ini file ../escape\n");
    Call("ini_close", {});
    EXPECT_EQ(TakeLog(), "");
    EXPECT_FALSE(errors.Reported());
}

TEST_F(RefusedWritesTest, BufferSavesReportTheRefusedFile) {
    const RValue buffer = Call("buffer_create", {Real(4), Real(1), Real(1)});
    Call("buffer_fill", {buffer, Real(0), Real(1), Real(7), Real(4)});
    for (const char* name : kRefusedNames) {
        // buffer_save answers 0 for every save, as it always has.
        EXPECT_EQ(CallReal("buffer_save", {buffer, Str(name)}), 0) << name;
        EXPECT_EQ(TakeLog(), std::string("ERROR!!! :: Failed to save file: ") + name + " for buffer_save()\n") << name;
        RValue ext = Call("buffer_save_ext", {buffer, Str(name), Real(0), Real(2)});
        EXPECT_EQ(RValue_Kind(&ext), KIND_UNDEFINED) << name;
        EXPECT_EQ(TakeLog(), std::string("ERROR!!! :: Failed to save file: ") + name + " for buffer_save_ext()\n")
            << name;
        ExpectNothingOutside(name);
    }
    EXPECT_EQ(CallReal("buffer_save", {buffer, Str("kept.bin")}), 0);
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(SaveFile("kept.bin").size(), 4u);
}

// The script's name where the refused name maps to no path, in the open
// failure's own words.
TEST_F(RefusedWritesTest, TextFilesNameTheRefusedFile) {
    for (const char* name : {"../escape", "sub/../../../escape"}) {
        for (const char* builtin : {"file_text_open_write", "file_text_open_append"}) {
            EXPECT_EQ(CallReal(builtin, {Str(name)}), -1) << builtin << " " << name;
            EXPECT_EQ(TakeLog(), std::string("ERROR!!! :: Failed to open file: ") + name + "\n") << builtin << " " << name;
        }
        ExpectNothingOutside(name);
    }
}

TEST_F(RefusedWritesTest, UnzipNamesTheRefusedDestination) {
    const std::string make = "python3 -c 'import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1] + \"pack.zip\", \"w\")\n"
                             "z.writestr(\"a.txt\", \"alpha\")\nz.close()\n' '" + savePrefix + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    for (const char* destination : {"../escape", "sub/../../../escape"}) {
        EXPECT_EQ(CallReal("zip_unzip", {Str("pack.zip"), Str(destination)}), 0) << destination;
        EXPECT_EQ(TakeLog(), std::string("Unable to unzip pack.zip: writing to the destination ") + destination +
                                 " is not allowed\n")
            << destination;
        EXPECT_EQ(CallReal("zip_unzip_async", {Str("pack.zip"), Str(destination)}), -1) << destination;
        EXPECT_EQ(TakeLog(), std::string("Unable to unzip pack.zip: writing to the destination ") + destination +
                                 " is not allowed\n")
            << destination;
        ExpectNothingOutside(destination);
    }
    // A destination through the link maps, and each entry it refuses is told
    // as a failed entry write.
    EXPECT_EQ(CallReal("zip_unzip", {Str("pack.zip"), Str("link")}), 1);
    EXPECT_EQ(TakeLog(), "UNZIP: Failed to write compressed file entry :o\n");
    ExpectNothingOutside("link");
    EXPECT_EQ(CallReal("zip_unzip", {Str("missing.zip"), Str("../escape")}), 0);
    EXPECT_EQ(TakeLog(), "Unable to open " + savePrefix + "missing.zip for decompression\n");
}

}  // namespace
