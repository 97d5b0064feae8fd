#pragma once
// The process set-up of test programs that drive the runner's globals: main
// thread, headless, quiet consoles and the built-in variables (instances need
// their slot count). A test program adds it once, from a namespace-scope
// initializer of one of its files, with the options its area needs.
#include <gtest/gtest.h>

#include "Files/Base/Console.h"

struct RunnerTestOptions {
    // The camera and view built-ins registered once for the whole program.
    bool cameraBuiltins = false;
};

::testing::Environment* AddRunnerTestEnvironment(RunnerTestOptions options = {});
// The console the runner prints to between tests: drops everything.
tagIConsole* QuietConsole();
