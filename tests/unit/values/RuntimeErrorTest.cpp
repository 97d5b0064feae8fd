// The reporting path: suppression, showing before the code is loaded (fatal,
// pending room -400), the header forms, the dialog layout and the console.
#include <gtest/gtest.h>

#include <string>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/ErrorContext.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Support/Linux/PlatformBackends.h"
#include "Platform/MemoryManager.h"
#include "ValuesTestSupport.h"

namespace {
std::string Layout(const char* text) {
    char* laidOut = ErrorDialog_LayoutText(text);
    std::string s = laidOut;
    MemoryManager::Free(laidOut);
    return s;
}
const std::string kRule = "\r\n" + std::string(43, '_') + "\r\n";

int g_abortRoutineRuns = 0;
void CountAbortRoutine() { ++g_abortRoutineRuns; }
}  // namespace

TEST(RuntimeError, SuppressedReportsOnlyMarkTheError) {
    ErrorCapture errors;
    Error_SetLastText("previous");
    SuppressErrors = true;
    RuntimeError_Report("value %d", 3);
    EXPECT_TRUE(ErrorRaised);
    EXPECT_FALSE(Error_Occurred());
    EXPECT_STREQ(SharedString_Text(Error_LastText()), "previous");
    EXPECT_EQ(PendingRoom, -1);
}

TEST(RuntimeError, BeforeTheCodeLoadsAReportIsShownAndFatal) {
    ErrorCapture errors;
    Error_SetCodeLoaded(false);
    RuntimeError_Report("bad value %s at %d", "x", 7);
    EXPECT_TRUE(Error_Occurred());
    EXPECT_TRUE(FatalAbort);
    EXPECT_EQ(PendingRoom, -400);
    EXPECT_EQ(errors.Message(), "bad value x at 7");
    EXPECT_EQ(errors.Text().rfind("ERROR in action number 1\nof ", 0), 0u) << errors.Text();

    Error_SetLastText("kept");
    RuntimeError_Report("after the abort");  // a fatal abort silences later errors
    EXPECT_STREQ(SharedString_Text(Error_LastText()), "kept");
}

TEST(RuntimeError, OnceCodeIsLoadedErrorsAreRaisedAsScriptExceptions) {
    ErrorCapture errors;
    Error_SetCodeLoaded(true);
    std::string message, longMessage;
    try {
        RuntimeError_ReportText("100% sure");  // a ready text, not a format
        ADD_FAILURE() << "no exception";
    } catch (const ZZQXNException& e) {
        ASSERT_EQ(e.value.kind, static_cast<uint32_t>(KIND_OBJECT));
        message = SharedString_Text(e.value.obj->FindMember("message")->str);
        longMessage = SharedString_Text(e.value.obj->FindMember("longMessage")->str);
    }
    Error_SetCodeLoaded(false);
    EXPECT_EQ(message, "100% sure");
    EXPECT_EQ(longMessage.rfind("ERROR in action number 1\nof ", 0), 0u) << longMessage;
    EXPECT_FALSE(errors.Reported());  // raised, not shown
    EXPECT_EQ(PendingRoom, -1);
}

TEST(RuntimeError, LongMessagesAreCutAt1023Characters) {
    ErrorCapture errors;
    std::string longText(3000, 'm');
    RuntimeError_Report("%s", longText.c_str());
    EXPECT_EQ(errors.Message(), std::string(1023, 'm'));
}

TEST(RuntimeError, NonFatalShowKeepsTheGameRunning) {
    ErrorCapture errors;
    Error_Show("just a warning", false);
    EXPECT_FALSE(FatalAbort);
    EXPECT_EQ(PendingRoom, -1);
    EXPECT_EQ(errors.Text(), "just a warning");
}

// The routine the driver installs (the audio shutdown) runs once, on the
// fatal error only; the errors silenced after the abort do not run it again.
TEST(RuntimeError, OnlyAFatalErrorRunsTheInstalledAbortRoutine) {
    ErrorCapture errors;
    g_abortRoutineRuns = 0;
    Platform_InstallFatalAbort(CountAbortRoutine);
    Error_Show("just a warning", false);
    EXPECT_EQ(g_abortRoutineRuns, 0);
    Error_Show("the end", true);
    EXPECT_EQ(g_abortRoutineRuns, 1);
    Error_Show("after the abort", true);
    EXPECT_EQ(g_abortRoutineRuns, 1);
    Platform_InstallFatalAbort(nullptr);
}

// A subsystem reports through the hook the runtime installed. Shown before
// the code is loaded, its error is fatal: the rest of the frame sees the
// abort pending at once, and the end of the frame ends the game.
TEST(RuntimeError, AFatalErrorFromASubsystemEndsTheGameAtTheEndOfTheFrame) {
    ErrorCapture errors;
    GameRunning = true;
    EXPECT_EQ(Buffer_WriteBytes(-1, "x", 1), -1);
    EXPECT_EQ(errors.Message(), "Illegal Buffer Index -1");
    EXPECT_TRUE(FatalAbort);
    EXPECT_EQ(PendingRoom, -400);
    EXPECT_TRUE(GameRunning);
    EXPECT_TRUE(Run_HandlePendingRoom());
    EXPECT_FALSE(GameRunning);
}

TEST(ErrorHeader, EventTimelineAndRoomForms) {
    char header[512];
    ErrorEventContext event{7, 3, 1, 0, "Step Event", "obj_player", "tl_intro", "rm_start"};
    Error_FormatHeader(header, sizeof header, event, 2, "msg");
    EXPECT_STREQ(header, "ERROR in action number 2\nof Step Event for object obj_player:\nmsg");
    event.eventType = 100000;
    event.eventNumber = 5;
    Error_FormatHeader(header, sizeof header, event, 1, "msg");
    EXPECT_STREQ(header, "ERROR in action number 1\nat time step5 of time line tl_intro:\nmsg");
    event.eventType = -2;
    Error_FormatHeader(header, sizeof header, event, 1, "msg");
    EXPECT_STREQ(header, "FATAL ERROR in Room Creation Code for room rm_start\n\n\nmsg\n");
    // A global script outside any event is named by its code, not as the
    // Create Event of an object that does not exist.
    event = ErrorEventContext{0, 0, -1, 0, "Create Event", "<undefined>", "", "rm_start", "qxn_GlobalScript_setup"};
    Error_FormatHeader(header, sizeof header, event, 1, "msg");
    EXPECT_STREQ(header, "ERROR in qxn_GlobalScript_setup:\nmsg");
}

TEST(ErrorHeader, ActionNumberFromObjectEventScriptNames) {
    EXPECT_EQ(Error_ActionFromScriptName("qxn_Object_obj_player_Step_2", 1), 2);
    EXPECT_EQ(Error_ActionFromScriptName("qxn_Object_obj_player_Create_0", 5), 0);
    EXPECT_EQ(Error_ActionFromScriptName("qxn_Objectless", 5), 0);
    EXPECT_EQ(Error_ActionFromScriptName("qxn_Script_move", 5), 5);
    EXPECT_EQ(Error_ActionFromScriptName(nullptr, 5), 5);
}

TEST(ErrorDialogLayout, RuleLineBreaksAndTabs) {
    EXPECT_EQ(Layout("a\n\nb"), kRule + "a\r\nb");
    EXPECT_EQ(Layout("a\r\nb\n\rc\r\rd"), kRule + "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(Layout("a\n\n\nb"), kRule + "a\r\n\r\nb");
    EXPECT_EQ(Layout("x\ty"), kRule + "x       y");
    EXPECT_EQ(Layout("last\n"), kRule + "last");
    EXPECT_EQ(Layout(""), kRule);
    std::string tabs(100, '\t');  // seven spaces each would pass 2 x length + 256: the layout is cut
    std::string laidOut = Layout(tabs.c_str());
    EXPECT_EQ(laidOut.size(), 2 * tabs.size() + 256 - 1);
}

TEST(ErrorDialog, AFatalErrorCannotBeIgnored) {
    EXPECT_TRUE(ErrorDialog_Show("fatal", false));
}
