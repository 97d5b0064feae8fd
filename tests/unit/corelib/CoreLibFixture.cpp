// The fixture of the core library tests: the core built-ins registered as
// the start-up registers them, on a thread marked as the main thread.
#include "CoreLibCalls.h"

#include "Files/Code/Code_Method.h"
#include "Files/Code/VM_Compare.h"
#include "Files/Function/CoreLibrary.h"
#include "Platform/MainThread.h"

namespace {
class CoreLibEnvironment : public ::testing::Environment {
public:
    void SetUp() override { MarkMainThread(); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new CoreLibEnvironment);
}  // namespace

void CoreLibTest::SetUp() {
    Builtin_FreeTable();
    Method_ResetCaches();
    InitMathFunctions();
    g_MathEpsilon = 1e-05;
    CurrentArrayOwner = 0xC0DE;
    ArrayIndexError = ArrayIndexErrorRecord{false, 0, 0};
}

void CoreLibTest::TearDown() {
    Builtin_FreeTable();
    g_MathEpsilon = 1e-05;
    CurrentArrayOwner = 0;
}
