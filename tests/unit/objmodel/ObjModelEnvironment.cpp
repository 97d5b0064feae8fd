// Runs every object-model test on a thread marked as the main thread, with
// the internal built-ins registered, as the runner's start-up does.
#include <gtest/gtest.h>

#include "Files/Code/Builtin.h"
#include "Files/Code/JSBuiltins.h"
#include "Quoxel.h"
#include "Files/Option/Options.h"

namespace {
class ObjModelEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        MarkMainThread();
        // Reports go to the console and error_last, never to a dialog.
        g_Headless = true;
        JSRuntime_RegisterBuiltins();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ObjModelEnvironment);
}  // namespace
