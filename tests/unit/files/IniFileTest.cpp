// Ini text read and written byte for byte.
#include "FilesTestEnv.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Support/Support_IniFile.h"
#include "Platform/MemoryManager.h"
#include "tests/support/CaptureConsole.h"
#include <string>

namespace {

std::string Value(const IniFile& ini, const char* section, const char* key) {
    const IniKey* found = ini.FindKey(section, key);
    return found != nullptr ? found->value : "<absent>";
}

std::string FlushText(IniFile& ini) {
    char* text = ini.Flush();
    std::string copy = text != nullptr ? text : "<null>";
    MemoryManager::Free(text);
    return copy;
}

struct ParseCase {
    const char* text;
    const char* section;
    const char* key;
    const char* value;
};

}  // namespace

TEST(IniFile, ParsesValuesCommentsAndQuotes) {
    const ParseCase cases[] = {
        {"[a]\r\nk=1\r\nk=2\r\n", "a", "k", "1"},
        {"[a]\n; note\n[b]\nx=1\n", "b", "x", "1"},
        {"[a]\n; note\n[b]\nx=1\n", "a", "x", "<absent>"},
        {"[s]\nk = 'hello world' ; tail\n", "s", "k", "hello world"},
        {"[s]\nk = plain value   \t# comment\n", "s", "k", "plain value"},
        {"[s]\nk = \"quoted # not a comment\"\n", "s", "k", "quoted # not a comment"},
        {"[s]\nk = \"unterminated\nnext=2\n", "s", "k", "unterminated"},
        {"[s]\nk = \"unterminated\nnext=2\n", "s", "next", "2"},
        {"[s]\nk=\nnext=2\n", "s", "k", "<absent>"},
        {"[s]\nk=", "s", "k", "<absent>"},
        {"[s]\nk=   # only a comment\n", "s", "k", "<absent>"},
        {"[s]\nkey ;=v\n", "s", "key", "v"},
        {"[s]\nkey ; odd=v\n", "s", "key ; odd", "v"},
        {"[s]\n  spaced key\t=v\n", "s", "spaced key", "v"},
        {"\xEF\xBB\xBF[bom]\nk=v\n", "bom", "k", "v"},
        {"junk before\nk=0\n[s]\nk=v\n", "s", "k", "v"},
        {"[ Padded Name ]\nk=v\n", " Padded Name ", "k", "v"},
        {"[s]\nlost line\nk=v\n", "s", "lost line\nk", "v"},
        {"[s]\nk=v\n[s]\nk=w\nother=1\n", "s", "other", "<absent>"},
        {"[s]\nk=v\n[t\nk=w\n", "s", "k", "v"},
        {"[s]\nk=v\n[t\nk=w\n", "t", "k", "<absent>"},
        {"[s]\r\na=1\r\nb=2", "s", "b", "2"},
    };
    for (const ParseCase& c : cases) {
        IniFile ini;
        ASSERT_TRUE(ini.FromText(c.text));
        EXPECT_EQ(Value(ini, c.section, c.key), c.value) << c.text;
        EXPECT_FALSE(ini.IsDirty());
    }
}

TEST(IniFile, MalformedTextNeverFails) {
    const char* texts[] = {"", "[", "]", "=", "[]", "[]=", "[s]=", "[s]\n=\n", "[s]\n'\n", "[s]\nk='", ";[s]", "\xEF\xBB", "[s]\n\r\r\r=x"};
    for (const char* text : texts) {
        IniFile ini;
        EXPECT_TRUE(ini.FromText(text)) << text;
        MemoryManager::Free(ini.Flush());
    }
    IniFile empty;
    EXPECT_EQ(Value(empty, "s", "k"), "<absent>");
    EXPECT_EQ(empty.ReadInt("s", "k", 7), 7);
}

TEST(IniFile, WritesExactBytesInCreationOrder) {
    IniFile ini;
    EXPECT_TRUE(ini.WriteString("s", "k", "v"));
    EXPECT_TRUE(ini.IsDirty());
    EXPECT_EQ(FlushText(ini), "[s]\r\nk=\"v\"\r\n");
    EXPECT_FALSE(ini.IsDirty());

    IniFile ordered;
    ordered.FromText("[zeta]\nb=2\na=1\n[alpha]\nz=26\n");
    ordered.WriteString("middle", "m", "13");
    ordered.WriteString("zeta", "a", "one");
    ordered.WriteString("alpha", "c", "");
    EXPECT_EQ(FlushText(ordered), "[zeta]\r\nb=\"2\"\r\na=\"one\"\r\n[alpha]\r\nz=\"26\"\r\nc=\"\"\r\n[middle]\r\nm=\"13\"\r\n");
    // The map itself is in name order.
    ASSERT_EQ(ordered.GetSectionCount(), 3);
    EXPECT_STREQ(ordered.GetSection(0)->name, "alpha");
    EXPECT_STREQ(ordered.GetSection(2)->name, "zeta");
    EXPECT_STREQ(IniFile::GetKey(ordered.GetSection(2), 0)->key, "a");
}

TEST(IniFile, FlushedTextReadsBackToTheSamePairs) {
    IniFile first;
    first.FromText("[one]\nplain = some text ; c\nquoted=\"a ; b\"\n[two]\nn=-42\n");
    first.WriteString("two", "added", "x y");
    char* text = first.Flush();
    IniFile second;
    second.FromText(text);
    char* again = second.Flush();
    EXPECT_STREQ(text, again);
    MemoryManager::Free(text);
    MemoryManager::Free(again);
    EXPECT_EQ(Value(second, "one", "plain"), "some text");
    EXPECT_EQ(Value(second, "one", "quoted"), "a ; b");
    EXPECT_EQ(second.ReadInt("two", "n", 0), -42);
    EXPECT_EQ(Value(second, "two", "added"), "x y");
}

TEST(IniFile, DeletesKeysAndSections) {
    IniFile ini;
    ini.FromText("[a]\nx=1\ny=2\n[b]\nz=3\n");
    EXPECT_TRUE(ini.DeleteKey("a", "x"));
    EXPECT_FALSE(ini.DeleteKey("a", "x"));
    EXPECT_FALSE(ini.DeleteKey("none", "x"));
    EXPECT_TRUE(ini.DeleteSection("b"));
    EXPECT_FALSE(ini.DeleteSection("b"));
    EXPECT_FALSE(ini.WriteString(nullptr, "k", "v"));
    EXPECT_FALSE(ini.WriteString("a", nullptr, "v"));
    EXPECT_EQ(FlushText(ini), "[a]\r\ny=\"2\"\r\n");
}

TEST_F(FilesTest, IniFileReadsSaveAreaFirstAndFlushesThere) {
    WriteRootFile("work/assets/config.ini", "[s]\nfrom=bundle\n");
    {
        IniFile ini("config.ini", true);
        EXPECT_TRUE(ini.Loaded());
        EXPECT_EQ(Value(ini, "s", "from"), "bundle");
        ini.WriteString("s", "from", "save");
        MemoryManager::Free(ini.Flush());
    }
    EXPECT_EQ(ReadWholeFile(savePrefix + "config.ini"), "[s]\r\nfrom=\"save\"\r\n");
    IniFile reread("config.ini", true);
    EXPECT_EQ(Value(reread, "s", "from"), "save");

    IniFile missing("nothing.ini", true);
    EXPECT_FALSE(missing.Loaded());
    EXPECT_STREQ(missing.GetFileName(), "nothing.ini");
    missing.WriteString("n", "k", "1");
    EXPECT_TRUE(missing.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_EQ(missing.FindSection("SYSTEM_COMMAND"), nullptr);
    EXPECT_FALSE(missing.IsDirty());
    EXPECT_EQ(ReadWholeFile(savePrefix + "nothing.ini"), "[n]\r\nk=\"1\"\r\n");
}

TEST_F(FilesTest, IniFileStaysDirtyWhenItsWriteFails) {
    LoadSave_SetSandboxEnabled(false);
    IniFile ini("/dev/full", true);
    ini.WriteString("s", "k", std::string(70000, 'v').c_str());
    MemoryManager::Free(ini.Flush());
    EXPECT_TRUE(ini.IsDirty());
}

// Values written by a flush and read back. The reader ends a quoted value at
// its first closing quote and every value at a line break, so the expected
// values follow from those two rules: a value holding a double quote comes
// back whole in single quotes, one holding both quotes comes back whole bare
// when it can go bare (Python's configparser reads that line to the same
// value), and what the format cannot hold comes back only up to the part the
// report names, with every other key intact (configparser finds the same
// keys in those texts).
TEST(IniFile, ValuesSurviveAWriteAndARead) {
    struct Case {
        const char* value;
        const char* written;  // the line of the key in the written form
        const char* readBack;
        bool reported;
    } cases[] = {
        {"plain", "k=\"plain\"", "plain", false},
        {"", "k=\"\"", "", false},
        {"it's", "k=\"it's\"", "it's", false},
        {"say \"hi\"", "k='say \"hi\"'", "say \"hi\"", false},
        {"\"", "k='\"'", "\"", false},
        {"\"quoted\" ; # both", "k='\"quoted\" ; # both'", "\"quoted\" ; # both", false},
        {"it's \"x\"", "k=it's \"x\"", "it's \"x\"", false},
        {" it's \"x\"", "k=\" it's \"", " it's ", true},
        {"it's \"x\" # no", "k=\"it's \"", "it's ", true},
        {"line1\nline2", "k=\"line1\"", "line1", true},
        {"line1\r\nline2", "k=\"line1\"", "line1", true},
        {"\nall after", "k=\"\"", "", true},
        {"a\"b\nc", "k='a\"b'", "a\"b", true},
    };
    for (const Case& c : cases) {
        std::string log;
        CaptureConsole console(&log);
        tagIConsole* saved = g_RunnerConsole;
        g_RunnerConsole = &console;
        IniFile first;
        first.WriteString("s", "k", c.value);
        first.WriteString("s", "next", "2");
        const std::string text = FlushText(first);
        g_RunnerConsole = saved;
        EXPECT_EQ(text, std::string("[s]\r\n") + c.written + "\r\nnext=\"2\"\r\n") << c.value;
        IniFile second;
        second.FromText(text.c_str());
        EXPECT_EQ(Value(second, "s", "k"), c.readBack) << c.value;
        EXPECT_EQ(Value(second, "s", "next"), "2") << c.value;
        if (c.reported) {
            EXPECT_EQ(log, std::string("Ini text: the value of key \"k\" in section \"s\" holds ") +
                               (std::string(c.value).find_first_of("\r\n") != std::string::npos ? "a line break"
                                                                                               : "both kinds of quote") +
                               ", which an ini file cannot keep; only \"" + c.readBack + "\" is written\n")
                << c.value;
        } else {
            EXPECT_EQ(log, "") << c.value;
        }
    }
}

// Names the reader takes as they are: a section header runs to the next ']'
// (so a section named with a line break reads back), and a key runs from the
// line's first character to '=' (so an empty key reads back).
TEST(IniFile, NamesTheReaderKeepsSurviveAWriteAndARead) {
    const struct {
        const char* section;
        const char* key;
    } cases[] = {{"two\nlines", "k"}, {"s", ""}, {" padded ", "k"}};
    for (const auto& c : cases) {
        IniFile first;
        first.WriteString(c.section, c.key, "v");
        const std::string text = FlushText(first);
        IniFile second;
        second.FromText(text.c_str());
        EXPECT_EQ(Value(second, c.section, c.key), "v") << c.section << "/" << c.key;
    }
}
