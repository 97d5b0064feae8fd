/*
 * Sends formatted text through the console classes and compares what reaches stdout, the debug
 * file, the log callback and the in-memory buffer, then checks integer-to-text conversion by
 * radix. The debug file and the callback are set through globals, so each test that changes one
 * puts it back before it ends. Stdout is captured around the calls under test.
 */
#include "Files/Base/Console.h"
#include "Files/Base/IntToString.h"
#include <climits>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Points the -debugoutput setting at a fresh file for one test.
class DebugOutputFile {
public:
    DebugOutputFile() {
        char pattern[] = "/tmp/qx-console-XXXXXX";
        // mkstemp replaces the X characters in place and creates the file, so the pattern must be
        // a writable array. Just the name is needed afterwards, hence the immediate close.
        int fd = mkstemp(pattern);
        close(fd);
        m_path = pattern;
        m_previous = g_DebugOutputFile;
        // The global now points into m_path's own buffer, so m_path must not be modified while
        // this object lives.
        g_DebugOutputFile = m_path.data();
    }
    ~DebugOutputFile() {
        // The old pointer goes back first, because m_path's buffer is freed once the destructor
        // body is done.
        g_DebugOutputFile = m_previous;
        unlink(m_path.c_str());
    }
    std::string Contents() const { return ReadFile(m_path); }

private:
    std::string m_path;
    char* m_previous;
};

TEST(Console, CollapsesLineEndPairsOnStdoutButNotInTheDebugFile) {
    DebugOutputFile file;
    TConsole console;
    testing::internal::CaptureStdout();
    // Pairs are taken from left to right. In "\r\r\n\n" the first \r has no \n after it and stays,
    // the next two characters become one \n, and the last \n stands alone, giving "\r\n\n".
    console.Output("a\r\nb\n\rc%d\r\r\n\n%s", 7, "end\n");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "a\nb\nc7\r\n\nend\n");
    EXPECT_EQ(file.Contents(), "a\r\nb\n\rc7\r\r\n\nend\n");
}

TEST(Console, CutsLinesAt4095Characters) {
    DebugOutputFile file;
    TConsole console;
    std::string longLine(5000, 'q');
    testing::internal::CaptureStdout();
    console.Output("%s", longLine.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string(4095, 'q'));
    EXPECT_EQ(file.Contents(), std::string(4095, 'q'));
}

TEST(Console, HandsEveryLineToTheLogCallbackAndDebugger) {
    // A static can be used in the lambda without a capture. It outlives the test, so it is cleared
    // before use.
    static std::string received;
    received.clear();
    LogCallback = [](const char* text) { received += text; };
    TConsole console;
    testing::internal::CaptureStdout();
    console.Output("one %s\n", "line");
    testing::internal::GetCapturedStdout();
    LogCallback = nullptr;
    EXPECT_EQ(received, "one line\n");
}

TEST(Console, DummyPrintsNothingAndSelectorClearSkipsTheDebugFile) {
    DebugOutputFile file;
    DummyConsole dummy;
    TConsole unselected(false);
    testing::internal::CaptureStdout();
    dummy.Output("silent\n");
    unselected.Output("visible\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "visible\n");
    EXPECT_EQ(file.Contents(), "");
}

TEST(Console, UnopenableDebugFileStillPrints) {
    char* previous = g_DebugOutputFile;
    char missing[] = "/nonexistent-dir/qx.log";
    g_DebugOutputFile = missing;
    TConsole console;
    testing::internal::CaptureStdout();
    console.Output("still here\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "still here\n");
    // The global must let go of the local array before that array goes out of scope.
    g_DebugOutputFile = previous;
}

TEST(ErrStreamConsole, AppendsAndGrowsPastItsFirstCapacity) {
    TErrStreamConsole console;
    EXPECT_EQ(console.GetCapacity(), 102400u);
    EXPECT_STREQ(console.GetText(), "");
    console.Output("%s=%d\n", "x", 1);
    console.Output("y");
    EXPECT_STREQ(console.GetText(), "x=1\ny");

    std::string chunk(10000, 'c');
    std::string expected = "x=1\ny";
    // Fifteen chunks of 10,000 on top of 5 characters make 150,005, so the starting capacity of
    // 102,400 is passed during the eleventh chunk, with earlier text to be kept.
    for (int i = 0; i < 15; ++i) {
        console.Output("%s", chunk.c_str());
        expected += chunk;
    }
    EXPECT_EQ(std::string(console.GetText()), expected);
    EXPECT_GT(console.GetCapacity(), expected.size() + 1);

    // One line is formatted into 16,384 bytes and cut beyond.
    TErrStreamConsole cut;
    std::string huge(20000, 'h');
    cut.Output("%s", huge.c_str());
    EXPECT_EQ(std::string(cut.GetText()), std::string(16383, 'h'));
}

TEST(IntToStringRadix, ConvertsInEveryRadixAndRefusesOthers) {
    struct Case {
        int value;
        int radix;
        const char* text;
    };
    const Case cases[] = {
        {-255, 16, "-ff"}, {0, 10, "0"},        {0, 2, "0"},          {255, 16, "ff"},
        {5, 2, "101"},     {-5, 2, "-101"},     {35, 36, "z"},        {36, 36, "10"},
        {123456, 10, "123456"}, {INT_MAX, 16, "7fffffff"}, {INT_MIN, 16, "-80000000"},
        {INT_MIN, 2, "-10000000000000000000000000000000"}, {INT_MIN, 10, "-2147483648"},
        {7, 1, ""},        {7, 37, ""},         {7, 0, ""},           {7, -10, ""},
    };
    for (const Case& c : cases) {
        // The old text shows that a refused radix still writes an empty string. The longest
        // result, INT_MIN in radix 2, takes a sign, 32 digits and a terminator: 34 of the 40
        // bytes.
        char buffer[40] = "garbage";
        EXPECT_EQ(IntToStringRadix(c.value, buffer, c.radix), buffer);
        EXPECT_STREQ(buffer, c.text) << c.value << " radix " << c.radix;
    }
}

}  // namespace
