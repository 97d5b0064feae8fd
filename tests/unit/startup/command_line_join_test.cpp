/*
 * Tests how CommandLine_Join turns an argument array into one line of text ending in the game
 * option, and how it refuses a line too long for the block. Both tests go through one helper,
 * which supplies the program name, the block and the flag that tells whether the text fitted.
 */
#include "QuoxelCommandLine.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct JoinCase {
    std::vector<std::string> arguments;  // after the program name
    const char* joined;
};

std::string Join(const std::vector<std::string>& arguments, size_t blockSize, bool* fits) {
    std::vector<const char*> argv = {"Quoxel"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    // Filled with x, so that text left in the block by the join shows up in the comparison.
    std::string block(blockSize, 'x');
    *fits = CommandLine_Join(static_cast<int>(argv.size()), argv.data(), block.data(), blockSize);
    // Copies up to the first zero byte; a refused join therefore reads as empty text.
    return block.c_str();
}

TEST(CommandLineJoin, QuotesArgumentsWithBlanksAndAppendsTheGame) {
    const JoinCase cases[] = {
        {{}, "-game game.unx"},
        {{"-debug"}, "-debug -game game.unx"},
        {{"a b", "c"}, "\"a b\" c -game game.unx"},
        {{"tab\there"}, "\"tab\there\" -game game.unx"},
        {{"say\"hi\""}, "say\"hi\" -game game.unx"},
        // An odd quote is closed, so that the game option stays an option.
        {{"say\"hi"}, "say\"hi\" -game game.unx"},
        {{"a \"b"}, "\"a \"b\"\" -game game.unx"},
        {{""}, " -game game.unx"},
        {{"-game", "mine.unx"}, "-game mine.unx -game game.unx"},
        {{"caf\xc3\xa9"}, "caf\xc3\xa9 -game game.unx"},
    };
    for (const JoinCase& c : cases) {
        bool fits = false;
        EXPECT_EQ(Join(c.arguments, kCommandLineBlockSize, &fits), c.joined);
        EXPECT_TRUE(fits);
    }
}

TEST(CommandLineJoin, RefusesTextThatDoesNotFitTheBlock) {
    const std::string tail = " -game game.unx";
    // Exactly filling the block, terminator included, still fits.
    std::string longest(kCommandLineBlockSize - 1 - tail.size(), 'a');
    bool fits = false;
    EXPECT_EQ(Join({longest}, kCommandLineBlockSize, &fits), longest + tail);
    EXPECT_TRUE(fits);

    EXPECT_EQ(Join({longest + "a"}, kCommandLineBlockSize, &fits), "");
    EXPECT_FALSE(fits);

    // Quotes count: a blank makes the argument two bytes longer.
    std::string spaced(kCommandLineBlockSize - 2 - tail.size(), 'a');
    // This argument is one byte shorter than the longest that fits, so its two quotes put it one
    // byte over.
    spaced[0] = ' ';
    EXPECT_EQ(Join({spaced}, kCommandLineBlockSize, &fits), "");
    EXPECT_FALSE(fits);

    std::vector<std::string> many(3000, "abc");
    EXPECT_EQ(Join(many, kCommandLineBlockSize, &fits), "");
    EXPECT_FALSE(fits);
    // Even without arguments, "-game game.unx" needs 14 bytes and a terminator.
    EXPECT_EQ(Join({}, 8, &fits), "");
    EXPECT_FALSE(fits);
}

}  // namespace
