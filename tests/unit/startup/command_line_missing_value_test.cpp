// A value option at the end of the user's arguments would take the
// "-game" that the joining appends as its value; the check finds it in the
// joined text, reading tokens as the parse does.
#include "QuoxelCommandLine.h"
#include <gtest/gtest.h>
#include <string>

namespace {

struct MissingCase {
    const char* joined;
    const char* option;  // null: nothing missing
};

TEST(CommandLineMissingValue, FindsTheValueOptionThatWouldTakeTheAppendedGame) {
    const MissingCase cases[] = {
        {"-sleepmargin -game game.unx", "-sleepmargin"},
        {"-output -game game.unx", "-output"},
        {"-record -game game.unx", "-record"},
        {"-headless -noaudio -game -game game.unx", "-game"},
        {"-debug -exit -game game.unx", "-exit"},
        // Two values: one given is still one short.
        {"-profiledump -game game.unx", "-profiledump"},
        {"-profiledump prof.txt -game game.unx", "-profiledump"},
        {"-profiledump prof.txt 30 -game game.unx", nullptr},
        {"-sleepmargin 4 -output out.log -game game.unx", nullptr},
        {"-output \"my log.txt\" -game game.unx", nullptr},
        // An empty quoted value is a value.
        {"-monitor \"\" -game game.unx", nullptr},
        // A value is whatever token follows, an option's name included.
        {"-output -headless -game game.unx", nullptr},
        // Options are matched exactly, case and all.
        {"-SleepMargin -game game.unx", nullptr},
        {"-nosuchoption -game game.unx", nullptr},
        {"-game game.unx", nullptr},
        {"", nullptr},
        // A restart command line has nothing appended: its end is its own.
        {"-game \"next.unx\" -exit \"back.unx\"", nullptr},
        {"-game \"next.unx\" -exit", "-exit"},
    };
    for (const MissingCase& c : cases) {
        const MissingOptionValue missing = CommandLine_FindMissingValue(c.joined);
        EXPECT_EQ(missing.option ? std::string(missing.option) : "(none)", c.option ? c.option : "(none)") << c.joined;
        EXPECT_EQ(missing.values != nullptr, c.option != nullptr) << c.joined;
    }
}

TEST(CommandLineMissingValue, LeavesTheParameterListAlone) {
    ParseCommandLine("a b c");
    CommandLine_FindMissingValue("-x y -sleepmargin -game game.unx");
    ASSERT_EQ(Parameter_Count(), 3);
    EXPECT_STREQ(Parameter_Get(2), "c");
}

}  // namespace
