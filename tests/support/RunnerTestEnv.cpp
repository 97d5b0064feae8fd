/*
 * Registers a googletest environment whose SetUp fills in the runner's process-wide globals before
 * the first test runs; gtest owns and deletes the environment object.
 */
#include "RunnerTestEnv.h"

#include "Files/Base/Console.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MainThread.h"
#include "Quoxel.h"
#include "Files/Option/Options.h"

namespace {

class RunnerEnvironment : public ::testing::Environment {
public:
    explicit RunnerEnvironment(RunnerTestOptions options) : m_options(options) {}
    void SetUp() override {
        MarkMainThread();
        g_Headless = true;
        g_RunnerConsole = QuietConsole();
        g_TraceConsole = QuietConsole();
        Variable_BuiltIn_Init();
        if (m_options.cameraBuiltins) Camera_RegisterBuiltins();
    }

private:
    RunnerTestOptions m_options;
};

}  // namespace

tagIConsole* QuietConsole() {
    // Built on the first call, so a static initializer in another file can ask for it too; both
    // console globals share this one object.
    static DummyConsole quiet;
    return &quiet;
}

::testing::Environment* AddRunnerTestEnvironment(RunnerTestOptions options) {
    return ::testing::AddGlobalTestEnvironment(new RunnerEnvironment(options));
}
