// The digest and base64 built-ins against coreutils, iconv and Python on
// the same bytes: texts as UTF-8 and as 16-bit units, files of the save area
// and of the bundle, and base64 both ways.
#include <string>
#include <vector>

#include "PlatformWorld.h"

namespace {

class HashBuiltinsTest : public PlatformWorld {};

std::string Call1(const char* builtin, const std::string& text) { return CallBuiltin(builtin, {S(text.c_str())}).StringText(); }

// The first word a digest tool prints for the bytes of the text.
std::string ToolDigest(const std::string& tool, const std::string& text, const std::string& filter = "") {
    return ShellOutput("printf %s " + ShellQuoted(text) + filter + " | " + tool + " | cut -d' ' -f1");
}

TEST_F(HashBuiltinsTest, TextDigestsMatchCoreutils) {
    const std::vector<std::string> texts = {
        "abc", "", "The quick brown fox jumps over the lazy dog", "quotes ' \" and $(x) `y`",
        "h\xC3\xA9llo w\xC3\xB6rld",          // two-byte characters
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",  // three-byte characters
        std::string(5000, 'x'),               // more than one block of units
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(Call1("md5_string_utf8", text), ToolDigest("md5sum", text));
        EXPECT_EQ(Call1("sha1_string_utf8", text), ToolDigest("sha1sum", text));
        // Below U+10000 the units are UTF-16's.
        EXPECT_EQ(Call1("md5_string_unicode", text), ToolDigest("md5sum", text, " | iconv -f UTF-8 -t UTF-16LE"));
        EXPECT_EQ(Call1("sha1_string_unicode", text), ToolDigest("sha1sum", text, " | iconv -f UTF-8 -t UTF-16LE"));
    }
    // The six bytes 61 00 62 00 63 00 and the three bytes 61 62 63.
    EXPECT_EQ(Call1("md5_string_unicode", "abc"), ShellOutput("printf 'a\\0b\\0c\\0' | md5sum | cut -d' ' -f1"));
    EXPECT_EQ(Call1("md5_string_utf8", "abc"), "900150983cd24fb0d6963f7d28e17f72");
}

// A character above U+FFFF is two units, its low 16 bits first, then the
// bits above (not a surrogate pair); a lone surrogate's three bytes are its
// one unit; bytes that are not UTF-8 still give a digest.
TEST_F(HashBuiltinsTest, UnitsBeyondTheBasicPlaneAndBrokenTexts) {
    struct Case {
        const char* text;
        const char* units;  // Python bytes literal of the little-endian units
    };
    const Case cases[] = {
        {"\xF0\x9F\x98\x80", "b'\\x00\\xf6\\x01\\x00'"},                  // U+1F600: F600, then 1
        {"a\xF0\x9F\x98\x80z", "b'a\\x00\\x00\\xf6\\x01\\x00z\\x00'"},
        {"\xF4\x8F\xBF\xBF", "b'\\xff\\xff\\x10\\x00'"},                  // U+10FFFF: FFFF, then 10
        {"\xED\xA0\x80", "b'\\x00\\xd8'"},                                // lone U+D800
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        for (const char* algorithm : {"md5", "sha1"}) {
            const std::string want = ShellOutput(std::string("python3 -c \"import hashlib; print(hashlib.") + algorithm +
                                                 "(" + c.units + ").hexdigest())\"");
            EXPECT_EQ(Call1(algorithm == std::string("md5") ? "md5_string_unicode" : "sha1_string_unicode", c.text), want);
        }
    }
    for (const char* broken : {"\xFF", "\xC3", "ab\xE6\x97", "\x80\x80\x80"}) {
        EXPECT_EQ(Call1("md5_string_unicode", broken).size(), 32u);
        EXPECT_EQ(Call1("sha1_string_unicode", broken).size(), 40u);
    }
    EXPECT_FALSE(reports.Reported());
}

TEST_F(HashBuiltinsTest, FileDigestsMatchCoreutils) {
    std::string bytes;
    for (int i = 0; i < 70000; ++i) bytes += static_cast<char>((i * 131 + i / 7) & 0xFF);
    struct Case {
        const char* name;
        std::string contents;
        bool inSaveArea;
    };
    const Case cases[] = {
        {"empty.bin", "", true},
        {"exactly2048.bin", bytes.substr(0, 2048), true},  // the save area's piece size
        {"odd.bin", bytes.substr(0, 5001), true},
        {"big.bin", bytes, true},
        {"packed/level.dat", bytes.substr(3, 9999), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inSaveArea) WriteSaveFile(c.name, c.contents);
        else WriteBundleFile(c.name, c.contents);
        const std::string path = (c.inSaveArea ? savePrefix : bundle) + c.name;
        EXPECT_EQ(Call1("md5_file", c.name), ShellOutput("md5sum " + ShellQuoted(path) + " | cut -d' ' -f1"));
        EXPECT_EQ(Call1("sha1_file", c.name), ShellOutput("sha1sum " + ShellQuoted(path) + " | cut -d' ' -f1"));
    }
    // The save area's file hides the bundle's of the same name.
    WriteBundleFile("both.txt", "bundle");
    WriteSaveFile("both.txt", "save");
    EXPECT_EQ(Call1("md5_file", "both.txt"), ToolDigest("md5sum", "save"));
    // Nothing there, a folder, a path out of the roots: the empty string.
    WriteSaveFile("folder/inside.txt", "x");
    for (const char* name : {"missing.txt", "folder", "../../../etc/passwd", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Call1("md5_file", name), "");
        EXPECT_EQ(Call1("sha1_file", name), "");
    }
}

TEST_F(HashBuiltinsTest, Base64MatchesCoreutilsBothWays) {
    const std::vector<std::string> texts = {"", "f", "fo", "foo", "foob", "fooba", "foobar",
                                            "h\xC3\xA9llo \xF0\x9F\x98\x80 $(x) 'q'", std::string(3000, 'z')};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        const std::string encoded = Call1("base64_encode", text);
        EXPECT_EQ(encoded, ShellOutput("printf %s " + ShellQuoted(text) + " | base64 -w0"));
        EXPECT_EQ(Call1("base64_decode", encoded), text);
    }
    // Decoding ends at the first zero byte and at the first character
    // outside the alphabet.
    EXPECT_EQ(Call1("base64_decode", ShellOutput("printf 'ab\\0cd' | base64 -w0")), "ab");
    EXPECT_EQ(Call1("base64_decode", "Zm9v!YmFy"), "foo");
    EXPECT_FALSE(reports.Reported());
}

}  // namespace
