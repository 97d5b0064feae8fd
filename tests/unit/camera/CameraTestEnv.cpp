// The process set-up the camera tests share: main thread, headless, quiet
// consoles, the built-in variables (instances need their slot count) and
// the camera and view built-ins registered once.
#include <gtest/gtest.h>

#include "Files/Base/Console.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MainThread.h"
#include "Quoxel.h"
#include "QuoxelCommandLine.h"

namespace {

DummyConsole s_quiet;

class CameraEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        MarkMainThread();
        g_Headless = true;
        g_RunnerConsole = &s_quiet;
        g_TraceConsole = &s_quiet;
        Variable_BuiltIn_Init();
        Camera_RegisterBuiltins();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new CameraEnvironment);

}  // namespace
