// Every registered built-in called through the one call path on a loaded
// empty game: with no argument, and with one argument of each kind a script
// may pass by mistake (undefined, a number, a string, a struct, handles that
// name nothing). Each call must return; a clear error through the runtime's
// reporter is expected and captured. Run under the sanitizers, a read past
// the pushed arguments or a bad handle followed fails the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Instance/CInstance.h"
#include "Files/Networking/Networking.h"
#include "Files/Run/Run.h"
#include "Files/Variable/Variable_Global.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/RunnerTestEnv.h"

namespace {

const auto* const g_environment = AddRunnerTestEnvironment();

// Built-ins a unit test cannot call, with the reason.
const std::map<std::string, const char*> SKIPPED = {
    {"screen_save", "reads the back buffer through GL, which a unit test has no context for"},
    {"draw_getpixel", "reads the back buffer through GL, which a unit test has no context for"},
    {"draw_getpixel_ext", "reads the back buffer through GL, which a unit test has no context for"},
    {"url_open", "starts the desktop's opener on a file the calls leave behind (tests/unit/osservices runs it under a BROWSER of its own)"},
    {"url_open_ext", "starts the desktop's opener, as url_open"},
    {"url_open_full", "starts the desktop's opener, as url_open"},
};

struct ArgumentCase {
    const char* what;
    // Makes the argument (a value the caller owns); none for the call without arguments.
    std::function<void(RValue*)> make;
};

class ShortCallTableTest : public LoadedGameTest {
protected:
    ShortCallTableTest() : LoadedGameTest({.objects = true, .rooms = true, .showErrors = true}) {}

    // Files the built-ins write land in a directory of the test's own.
    void SetUp() override {
        char pattern[] = "/tmp/quoxel-builtins-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_oldDirectory = std::filesystem::current_path().string();
        std::filesystem::create_directories(m_root + "/home");
        ASSERT_EQ(0, chdir(m_root.c_str()));
        setenv("HOME", (m_root + "/home").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_root + "/cache").c_str(), 1);
        LoadSave_ForgetCachedPaths();
    }
    void TearDown() override {
        // Files and sockets the calls left open are closed as shutdown closes them.
        FileText_CloseAll();
        Network_FreeAllSockets();
        LoadedGameTest::TearDown();
        EXPECT_EQ(0, chdir(m_oldDirectory.c_str()));
        std::filesystem::remove_all(m_root);
        LoadSave_ForgetCachedPaths();
    }

    // Calls the built-in with the arguments (the call owns copies), the
    // game's global object as self and other, and forgets what it reported.
    static void Call(BuiltinFunctionEntry* entry, std::vector<RValue> args) {
        auto* global = reinterpret_cast<CInstance*>(GlobalObject);
        RValue result;
        RValue_InitUndefined(&result);
        // Struct arguments live on through the call as ones on the VM's stack do.
        int32_t rooted = 0;
        for (RValue& arg : args) {
            if (!RValue_IsObject(&arg)) continue;
            GCTempRoots_Push(arg.obj);
            ++rooted;
        }
        Builtin_Call(entry, result, global, global, static_cast<int>(args.size()), args.empty() ? nullptr : args.data());
        GCTempRoots_Pop(rooted);
        EXPECT_EQ(CurrentBuiltin, nullptr);
        RValue_Free(&result);
        for (RValue& arg : args) RValue_Free(&arg);
        FatalAbort = false;
        ErrorRaised = false;
        Error_SetOccurred(false);
        Error_SetLastText(nullptr);
        PendingRoom = PENDING_ROOM_NONE;
    }

private:
    std::string m_root;
    std::string m_oldDirectory;
};

// A handle that named a list once: made and destroyed through the built-ins.
double FreedListHandle() {
    RValue list = CallBuiltinNamed("ds_list_create", {});
    RValue copy;
    RValue_CopyInto(&copy, &list);
    CallBuiltinNamed("ds_list_destroy", 1, &copy);
    double index = RValue_ToReal(&list);
    RValue_Free(&copy);
    RValue_Free(&list);
    return index;
}

TEST_F(ShortCallTableTest, EveryBuiltinReturnsFromShortAndOddCalls) {
    ASSERT_TRUE(Load(""));
    ASSERT_GE(Builtin_FindId("ds_list_create"), 0);
    const double freed = FreedListHandle();
    const std::vector<ArgumentCase> cases = {
        {"undefined", RValue_InitUndefined},
        {"a number", [](RValue* v) { RValue_InitReal(v, 1); }},
        {"a string", [](RValue* v) { RValue_InitString(v, "quoxel"); }},
        {"a struct", RValue_NewStruct},
        {"-1", [](RValue* v) { RValue_InitReal(v, -1); }},
        {"a handle beyond every table", [](RValue* v) { RValue_InitReal(v, 100000); }},
        {"a destroyed list", [freed](RValue* v) { RValue_InitReal(v, freed); }},
    };
    int32_t called = 0;
    for (int32_t id = 0; id < Builtin_Count(); ++id) {
        BuiltinFunctionEntry* entry = Builtin_Entry(id);
        const char* name = Builtin_GetName(entry);
        if (SKIPPED.count(name) != 0) continue;
        SCOPED_TRACE(name);
        Call(entry, {});
        for (const ArgumentCase& c : cases) {
            SCOPED_TRACE(c.what);
            RValue arg;
            arg.flags = 0;
            c.make(&arg);
            Call(entry, {arg});
        }
        ++called;
    }
    // Every built-in but the skipped ones was called, and each skipped one exists.
    for (const auto& [name, reason] : SKIPPED) EXPECT_GE(Builtin_FindId(name.c_str()), 0) << name << ": " << reason;
    EXPECT_EQ(called, Builtin_Count() - static_cast<int32_t>(SKIPPED.size()));
}

// The odd values in every position at once: a full call (three arguments for
// a built-in that takes any number) where no argument is what the built-in
// expects. Numbers are left out: a size or count in every position would
// only measure how much memory a test may ask for.
TEST_F(ShortCallTableTest, EveryBuiltinReturnsWhenNoArgumentIsRight) {
    ASSERT_TRUE(Load(""));
    const double freed = FreedListHandle();
    const std::vector<ArgumentCase> cases = {
        {"undefined", RValue_InitUndefined},
        {"a string", [](RValue* v) { RValue_InitString(v, "quoxel"); }},
        {"a struct", RValue_NewStruct},
        {"a destroyed list", [freed](RValue* v) { RValue_InitReal(v, freed); }},
    };
    for (int32_t id = 0; id < Builtin_Count(); ++id) {
        BuiltinFunctionEntry* entry = Builtin_Entry(id);
        const char* name = Builtin_GetName(entry);
        if (SKIPPED.count(name) != 0) continue;
        SCOPED_TRACE(name);
        const int32_t count = entry->argCount < 0 ? 3 : entry->argCount;
        if (count == 0) continue;
        for (const ArgumentCase& c : cases) {
            SCOPED_TRACE(c.what);
            std::vector<RValue> args(static_cast<size_t>(count));
            for (RValue& arg : args) {
                arg.flags = 0;
                c.make(&arg);
            }
            Call(entry, args);
        }
    }
}

}  // namespace
