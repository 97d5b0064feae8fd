// The log keeps whole trailing lines within its limit, and the console line
// splits into words with quoted stretches kept whole.
#include "Files/Debug/DebugLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DebugLog, TrimDropsWholeLinesFromTheFront) {
    struct Case {
        std::string log;
        size_t limit;
        std::string kept;
    };
    const Case cases[] = {
        {"aaaa\nbbbb\ncccc\n", 15, "aaaa\nbbbb\ncccc\n"},   // at the limit: kept
        {"aaaa\nbbbb\ncccc\n", 12, "bbbb\ncccc\n"},
        {"aaaa\nbbbb\ncccc\n", 9, "cccc\n"},
        {"aaaa\r\nbbbb\r\ncc", 10, "bbbb\r\ncc"},           // CR LF is one line end
        {"aaaa\n\rbbbb\n\rcc", 10, "bbbb\n\rcc"},           // so is LF CR
        {"aaaa\n\nbbbb\n", 8, "\nbbbb\n"},                 // LF LF are two
        {"aaaaaaaaaaaaaaaa", 4, "aaaaaaaaaaaaaaaa"},       // no line end: nothing dropped
        {"aa\nbbbbbbbbbbbbbb", 4, "aa\nbbbbbbbbbbbbbb"},   // none far enough in
    };
    for (const Case& c : cases) {
        std::string log = c.log;
        DebugLog_Trim(log, c.limit);
        EXPECT_EQ(log, c.kept) << c.log;
    }
}

TEST(DebugLog, AppendKeepsWholeLinesPast10240Bytes) {
    DebugLog_Lock();
    DebugLog_Text().clear();
    DebugLog_Unlock();
    for (int i = 0; i < 2000; ++i) DebugLog_Append(("line " + std::to_string(i) + "\n").c_str());
    DebugLog_Lock();
    const std::string log = DebugLog_Text();
    DebugLog_Unlock();
    EXPECT_LT(log.size(), DEBUG_LOG_LIMIT);
    EXPECT_GT(log.size(), DEBUG_LOG_LIMIT - 16);
    EXPECT_EQ(log.rfind("line 1999\n"), log.size() - 10);
    EXPECT_EQ(log.compare(0, 5, "line "), 0) << "the log starts at a whole line";
}

TEST(DebugConsole, TokenizeSplitsOnBlanksOutsideQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"room_goto 3", {"room_goto", "3"}},
        {"  fps  ", {"fps"}},
        {"", {}},
        {"show_debug_message \"a b\"", {"show_debug_message", "\"a b\""}},
        {"f \"open quote here", {"f", "\"open quote here"}},
        {"a\tb\nc", {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        std::string buffer = c.line;
        std::vector<std::string> got;
        for (char* w : DebugConsole_Tokenize(buffer.data())) got.emplace_back(w);
        EXPECT_EQ(got, c.words) << c.line;
    }
}

}  // namespace
