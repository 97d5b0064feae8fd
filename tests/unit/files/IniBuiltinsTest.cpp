// The ini built-ins: the one open ini, its defaults and number texts, when it
// reaches the disk, and use with no ini open.
#include "FileBuiltinsTest.h"

#include "Files/Buffer/Buffer.h"

namespace {
class IniBuiltinsTest : public FileBuiltinsTest {};

TEST_F(IniBuiltinsTest, ANewIniIsWrittenWhenClosed) {
    Call("ini_open", {Str("Settings.ini")});
    Call("ini_write_string", {Str("a"), Str("b"), Str("c")});
    Call("ini_write_real", {Str("s"), Str("k"), Real(2)});
    EXPECT_FALSE(SaveFileExists("settings.ini"));
    // Values are written quoted, so a value holding ';' or '#' reads back whole.
    const std::string text = "[a]\r\nb=\"c\"\r\n[s]\r\nk=\"2.000000\"\r\n";
    EXPECT_EQ(CallText("ini_close", {}), text);
    EXPECT_EQ(SaveFile("settings.ini"), text);
    EXPECT_EQ(CallText("ini_close", {}), "");
    EXPECT_FALSE(errors.Reported());
}

TEST_F(IniBuiltinsTest, ReadsAndDefaults) {
    WriteBundle("game.ini", "\xEF\xBB\xBF[s]\r\nname = Joe ; comment\r\nn=3.7abc\r\nw=abc\r\n");
    Call("ini_open", {Str("game.ini")});
    const struct {
        const char* key;
        RValue fallback;
        const char* text;
        double real;
    } cases[] = {
        {"name", Str("x"), "Joe", 0},
        {"n", Real(0), "3.7abc", 3.7},
        {"w", Real(9), "abc", 0},
        {"missing", Real(5), "5", 5},
        {"missing", Real(1.5), "1.50", 1.5},
        {"missing", Str("dflt"), "dflt", -999999},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CallText("ini_read_string", {Str("s"), Str(c.key), c.fallback}), c.text) << c.key;
        if (RValue_Kind(&c.fallback) == KIND_NUMBER) {
            EXPECT_EQ(CallReal("ini_read_real", {Str("s"), Str(c.key), c.fallback}), c.real) << c.key;
        }
    }
    EXPECT_EQ(CallReal("ini_key_exists", {Str("s"), Str("name")}), 1);
    EXPECT_EQ(CallReal("ini_key_exists", {Str("S"), Str("name")}), 0);
    EXPECT_EQ(CallReal("ini_section_exists", {Str("s")}), 1);
    // Unchanged: nothing is written, the text is what was read.
    EXPECT_EQ(CallText("ini_close", {}), "[s]\r\nname=\"Joe\"\r\nn=\"3.7abc\"\r\nw=\"abc\"\r\n");
    EXPECT_FALSE(SaveFileExists("game.ini"));
}

TEST_F(IniBuiltinsTest, FlushCommandWritesAtOnceAndIsNeverStored) {
    Call("ini_open", {Str("f.ini")});
    Call("ini_write_string", {Str("x"), Str("y"), Str("1")});
    Call("ini_write_string", {Str("SYSTEM_COMMAND"), Str("OTHER"), Str("NOW")});
    EXPECT_FALSE(SaveFileExists("f.ini"));
    Call("ini_write_string", {Str("SYSTEM_COMMAND"), Str("INI_FILE_FLUSH"), Str("NOW")});
    EXPECT_EQ(SaveFile("f.ini"), "[x]\r\ny=\"1\"\r\n");
    EXPECT_EQ(CallReal("ini_section_exists", {Str("SYSTEM_COMMAND")}), 0);
    Call("ini_key_delete", {Str("x"), Str("y")});
    Call("ini_open", {Str("")});  // an empty name keeps the ini open
    Call("ini_open", {Str("g.ini")});  // and a second open writes the first back
    EXPECT_EQ(SaveFile("f.ini"), "[x]\r\n");
    Call("ini_write_string", {Str("kept"), Str("k"), Str("v")});
    FileText_CloseAll();  // shutdown writes a changed ini too
    EXPECT_EQ(SaveFile("g.ini"), "[kept]\r\nk=\"v\"\r\n");
}

TEST_F(IniBuiltinsTest, AnIniFromTextIsNeverWritten) {
    WriteSave("t.ini", "[keep]\r\n");
    Call("ini_open_from_string", {Str("[a]\nb=1\n")});
    Call("ini_write_string", {Str("a"), Str("c"), Str("2")});
    Call("ini_section_delete", {Str("a")});
    Call("ini_write_string", {Str("d"), Str("e"), Str("3")});
    EXPECT_EQ(CallText("ini_close", {}), "[d]\r\ne=\"3\"\r\n");
    EXPECT_EQ(SaveFile("t.ini"), "[keep]\r\n");
}

TEST_F(IniBuiltinsTest, NoOpenIniIsAnError) {
    const struct {
        const char* builtin;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"ini_read_string", {Str("s"), Str("k"), Str("d")}, "Trying to read from undefined INI file"},
        {"ini_read_real", {Str("s"), Str("k"), Real(1)}, "Trying to read from undefined INI file"},
        {"ini_key_exists", {Str("s"), Str("k")}, "Trying to read from undefined INI file"},
        {"ini_section_exists", {Str("s")}, "Trying to read from undefined INI file"},
        {"ini_write_string", {Str("s"), Str("k"), Str("v")}, "Trying to write to undefined INI file"},
        {"ini_write_real", {Str("s"), Str("k"), Real(1)}, "Trying to write to undefined INI file"},
        {"ini_key_delete", {Str("s"), Str("k")}, "Trying to change undefined INI file"},
        {"ini_section_delete", {Str("s")}, "Trying to change undefined INI file"},
    };
    for (const auto& c : cases) {
        RValue r = Call(c.builtin, c.args);
        EXPECT_EQ(RValue_Kind(&r), KIND_UNDEFINED) << c.builtin;
        EXPECT_EQ(errors.Take(), c.message) << c.builtin;
    }
}

// A line of a megabyte parses like any other.
TEST_F(IniBuiltinsTest, LongLinesAreRead) {
    const std::string value(1 << 20, 'v');
    WriteSave("big.ini", "[s]\r\nk=" + value + "\r\n" + std::string(1 << 20, '[') + "\r\nz=1\r\n");
    Call("ini_open", {Str("big.ini")});
    EXPECT_EQ(CallText("ini_read_string", {Str("s"), Str("k"), Str("")}), value);
    Call("ini_close", {});
}

}  // namespace
