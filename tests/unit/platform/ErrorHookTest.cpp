/*
 * Checks what the error hook does with a report: which function is installed at the start, which
 * text arrives, and where the text goes with no hook set. Capture stores each text in the shared
 * g_received, and CapturedReports installs it for one scope and then restores the earlier hook.
 */
#include "Files/Base/ErrorHook.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Support/Support_Base64.h"
#include "Platform/JobManager.h"
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_received;
// Building a std::string needs a non-null pointer, so the null text case relies on the hook being
// handed an empty string.
void Capture(const char* text) { g_received.push_back(text); }

// Installs the capturing hook for one test and puts back what was there.
class CapturedReports {
public:
    CapturedReports() : m_previous(ErrorHook_Installed()) {
        g_received.clear();
        ErrorHook_Install(Capture);
    }
    ~CapturedReports() { ErrorHook_Install(m_previous); }

private:
    ErrorHookFunction m_previous;
};

TEST(ErrorHook, TheRuntimeInstallsItsErrorReportBeforeAnyTestRuns) {
    EXPECT_EQ(ErrorHook_Installed(), &RuntimeError_ReportText);
}

TEST(ErrorHook, FoundationReportsReachTheInstalledHookWithTheirTexts) {
    struct Case {
        const char* what;
        std::function<void()> report;
        std::string text;
    };
    JobManager manager;
    manager.Init();
    const int32_t token = manager.NewTaskToken();
    manager.ReleaseTaskToken(token);
    // Four input bytes encode to 8 base64 characters (two groups of four), so 4 bytes of room must
    // fail and give the sizes in the expected text.
    char small[4];
    const Case cases[] = {
        {"formatted", [] { ErrorHook_Report("%s %d", "value", 7); }, "value 7"},
        {"ready text kept as it is", [] { ErrorHook_ReportText("100% sure"); }, "100% sure"},
        {"null text", [] { ErrorHook_ReportText(nullptr); }, ""},
        {"cut at 1,023 characters", [] { ErrorHook_Report("%s", std::string(2000, 'x').c_str()); },
         std::string(1023, 'x')},
        {"base64 into too small a buffer", [&] { Base64_Encode("abcd", 4, small, sizeof small); },
         "base64_encode:: error too small a buffer passed in to base64_encode, encoded size 8, buffer size 4\n"},
        {"release of a released token", [&] { manager.ReleaseTaskToken(token); },
         "JobManager::ReleaseTaskToken() - token " + std::to_string(token) + " doesn't exist\n"},
        {"acquire of a released token", [&] { manager.AcquireTaskToken(token); },
         "JobManager::AcquireTaskToken() - token " + std::to_string(token) + " doesn't exist\n"},
    };
    for (const Case& c : cases) {
        // A new capture per case empties g_received, so the count below covers this report alone.
        // The ASSERT stops before index 0 is read from an empty list.
        CapturedReports reports;
        c.report();
        ASSERT_EQ(g_received.size(), 1u) << c.what;
        EXPECT_EQ(g_received[0], c.text) << c.what;
    }
}

TEST(ErrorHook, ClearingTheHookSendsReportsToTheConsole) {
    CapturedReports reports;
    // The destructor of reports still puts the earlier hook back after this.
    ErrorHook_Install(nullptr);
    EXPECT_NE(ErrorHook_Installed(), &Capture);
    testing::internal::CaptureStdout();
    ErrorHook_Report("token %d doesn't exist\n", 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "token 3 doesn't exist\n");
    EXPECT_TRUE(g_received.empty());
}

}  // namespace
