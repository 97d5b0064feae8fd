// Extension packages loaded from games built with the builder, and native
// libraries built here with gcc: the package queries, the library search,
// registration, external_define and external_free, the pre-graphics entry and
// the initialisation and finalisation functions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Extension/Extension.h"
#include "Files/Extension/ExtensionPackages.h"
#include "Files/Extension/NativeFunctions.h"
#include "Files/Instance/ZZObjectBase.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/CaptureConsole.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/ValueMakers.h"

namespace {

namespace fs = std::filesystem;

// Builds one C source into shared libraries once for the suite, loads small games whose extension
// sections name them, and checks the package queries, the calls by function id and the external
// builtins. The C functions count their own runs in static variables and hand the counts out
// through getters, so a test can tell whether a hook or function ran. The counters last as long as
// a library stays mapped, so tests compare against an earlier reading or a lower bound. Every test
// runs inside the suite's temporary directory, with the libraries under its assets directory.
const char* COUNTING_C = R"(
#include <stddef.h>
typedef struct { double real; unsigned flags, kind; } Value;
static int inits, hooks, starts, finals;
static char pre[64];
void _Z21ZZExtensionInitialisePK17ZZRunnerInterfacem(void** t, unsigned long n) { if (t && n == 800) inits++; }
double init_count(void) { return inits; }
void pre_RegisterCallbacks_post(void* a, void* b, void* c, void* d) { if (a && b && c && d) hooks++; }
double hook_count(void) { return hooks; }
double five(double a, double b, double c, double d, double e) { return a * 10000 + b * 1000 + c * 100 + d * 10 + e; }
void kind_two(Value* result, void* self, void* other, int argc, Value* args)
    __asm__("_Z8kind_twoR6RValueP9CInstanceS2_iPS_");
void kind_two(Value* result, void* self, void* other, int argc, Value* args) {
    (void)self; (void)other; (void)args;
    result->real = argc; result->flags = 0; result->kind = 0;
}
void PreGraphicsInitialisation(const char* argument) {
    size_t i = 0;
    for (; argument && argument[i] && i + 1 < sizeof pre; ++i) pre[i] = argument[i];
    pre[i] = 0;
}
const char* pre_argument(void) { return pre; }
double start_fn(void) { return ++starts; }
double start_count(void) { return starts; }
double final_fn(void) { return ++finals; }
double final_count(void) { return finals; }
)";

// The fixture keeps one build directory for the whole suite and moves the working directory of the
// process there for each test, so relative library names resolve against it.
class Extensions : public LoadedGameTest {
protected:
    Extensions() : LoadedGameTest({.objects = true, .showErrors = true}) {}

    static void SetUpTestSuite() {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        s_dir = fs::temp_directory_path() / ("quoxel-ext-unit." + std::to_string(getpid()));
        fs::create_directories(s_dir / "assets");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the source before gcc reads it.
        std::ofstream(s_dir / "counting.c") << COUNTING_C;
        // Three files from one source: each is mapped separately with its own static variables, so
        // freeing libfree.so or writing the text buffer in libpre.so does not disturb the counters
        // in libcount.so.
        for (const char* name : {"libcount.so", "libfree.so", "libpre.so"}) {
            // The single quotes keep a temporary path with spaces in it as one shell word.
            const std::string command = "gcc -shared -fPIC -o '" + (s_dir / "assets" / name).string() + "' '" +
                                        (s_dir / "counting.c").string() + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    void SetUp() override {
        // Saved before the change, because TearDown needs the old directory to go back to.
        m_previous = fs::current_path();
        fs::current_path(s_dir);
    }
    void TearDown() override {
        // The base class cleans up while the working directory is still the suite's; only then
        // does the process leave it, which also has to happen before the suite removes the
        // directory.
        LoadedGameTest::TearDown();
        fs::current_path(m_previous);
    }

    // Calls the extension function of that id with no arguments.
    double CallId(int32_t id, int argc = 0, RValue* args = nullptr) {
        RValue result;
        RValue_InitUndefined(&result);
        Extension_CallFunction(nullptr, nullptr, id, argc, args, &result);
        // -999 marks a result that is not a number, such as the undefined set above when no
        // function was called. The counters start at zero and only grow, so they cannot be
        // mistaken for it. The number is taken out before the value is freed.
        const double value = RValue_IsNumber(&result) ? result.real : -999;
        RValue_Free(&result);
        return value;
    }

    static fs::path s_dir;
    fs::path m_previous;
};
fs::path Extensions::s_dir;

// ---- The package table and its queries ----

TEST_F(Extensions, PackagesAnswerTheirQueries) {
    std::string types;
    // Twenty types with the one string at index 16, the first position past the sixteen that are
    // kept; the check on ArgType(16) below depends on this place.
    for (int i = 0; i < 20; ++i) types += i == 16 ? " string" : " real";
    ASSERT_TRUE(Load(std::string(R"(
[extension First]
version = "1.2"
file = "code.qxn"
function = shared id 3
function = negative id -4
function = twenty id 9 args)") + types + R"(
option = "flag" bool "true"
option = "Flag" bool "True"
option = "speed" real "0.1"
option = "name" string "Quoxel"
option = "name" string "later"
[extension none]
[extension Second]
file = "more.qxn"
function = shared id 7
function = negative id 5
function = unsized id 11 count -3
function = unsized id 11 count 2
)"));
    // The section "none" takes up index 1 as a null entry, so it counts, and Second sits at index
    // 2. Code that walks the table has to test each entry for null.
    EXPECT_EQ(ExtensionPackages_Count(), 3);
    EXPECT_EQ(ExtensionPackages_Get(1), nullptr);
    EXPECT_EQ(Extension_FindFunctionId("shared"), 3);    // the first package wins
    EXPECT_EQ(Extension_FindFunctionId("negative"), 5);  // a negative id does not end the search
    EXPECT_EQ(Extension_FindFunctionId("missing"), -1);
    // The count is kept in full even though types are stored for just the first sixteen arguments.
    EXPECT_EQ(Extension_GetFunctionArgCount(9), 20);
    // Id 11 is declared twice, with counts -3 and 2. The answer 2 shows that the search passes
    // over a negative count and goes on to the next function of that id.
    EXPECT_EQ(Extension_GetFunctionArgCount(11), 2);
    // No function has id 12, and -100 is the answer for that.
    EXPECT_EQ(Extension_GetFunctionArgCount(12), -100);
    const CExtensionFunction* twenty = ExtensionPackages_Get(0)->files[0]->functions[2];
    EXPECT_EQ(twenty->ArgType(15), EXTENSION_TYPE_REAL);
    EXPECT_EQ(twenty->ArgType(16), EXTENSION_TYPE_REAL);  // the 17th type is not kept
    EXPECT_EQ(Extension_FindPackage("Second"), 2);
    // Package names are matched with their case.
    EXPECT_EQ(Extension_FindPackage("second"), -1);

    // A row with text compares the string, a row of undefined kind checks the kind alone, and the
    // others compare real. The two bool rows show that "True" reads as 1 while "true" reads as 0.
    struct OptionCase {
        const char* option;
        uint32_t kind;
        double real;
        const char* text;
    } cases[] = {
        {"flag", KIND_BOOL, 0.0, nullptr},
        {"Flag", KIND_BOOL, 1.0, nullptr},
        {"speed", KIND_NUMBER, static_cast<double>(0.1f), nullptr},
        {"name", KIND_STRING, 0, "Quoxel"},  // the first of two names
        {"none", KIND_UNDEFINED, 0, nullptr},
    };
    for (const OptionCase& c : cases) {
        RValue value;
        RValue_InitUndefined(&value);
        Extension_GetOptionValue(0, c.option, &value);
        EXPECT_EQ(RValue_Kind(&value), c.kind) << c.option;
        if (c.text) {
            EXPECT_STREQ(SharedString_Text(value.str), c.text) << c.option;
        } else if (c.kind != KIND_UNDEFINED) {
            // Exact comparison works here because a real option goes through float precision, and
            // the expected 0.1f is widened to double in the same way.
            EXPECT_EQ(value.real, c.real) << c.option;
        }
        RValue_Free(&value);
    }
    // Pins the widened float to its exact decimal expansion, which differs from the double 0.1
    // from the ninth decimal on.
    EXPECT_EQ(static_cast<double>(0.1f), 0.100000001490116119384765625);

    RValue options;
    RValue_InitUndefined(&options);
    Extension_GetOptions(0, &options);
    ASSERT_TRUE(RValue_IsObject(&options));
    // The object has one member per name, so a duplicate ends differently here than in the lookup
    // above: that gave "Quoxel", this gives "later".
    const RValue* name = options.obj->FindMember("name");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(SharedString_Text(name->str), "later");  // the later option of the name wins
    RValue_Free(&options);

    // Every query leaves undefined for an index outside the table.
    for (int32_t index : {-1, 3, 1000}) {
        // The table loaded above has indices 0 to 2, so 3 is the first one past its end; -1 covers
        // the other side.
        RValue value;
        RValue_InitUndefined(&value);
        Extension_GetVersion(index, &value);
        Extension_GetOptionCount(index, &value);
        Extension_GetOptionNames(index, &value);
        Extension_GetOptions(index, &value);
        Extension_GetOptionValue(index, "flag", &value);
        EXPECT_TRUE(RValue_IsUndefined(&value)) << index;
    }
}

TEST_F(Extensions, EveryFieldOfTheSectionReachesTheLoader) {
    // Fields of the same type that sit side by side get different values, such as on_start and
    // on_end or 21 and 12, so a loader that swaps two of them fails a check below.
    ASSERT_TRUE(Load(std::string(R"(
[extension Fields]
version = "3.1"
tag = "Maker"
text = "kept"
file = "fields.qxn" init "on_start" final "on_end" kind 4
function = script_name "symbol_name" id 21 calling 12 returns string args string real string
option = "volume" real "0.5"
)")));
    const CExtensionPackage* package = ExtensionPackages_Get(0);
    ASSERT_NE(package, nullptr);
    EXPECT_STREQ(package->name, "Fields");
    EXPECT_STREQ(package->version, "3.1");
    EXPECT_STREQ(package->tag, "Maker");
    EXPECT_STREQ(package->fourth, "kept");
    ASSERT_EQ(package->files.size(), 1u);
    const CExtensionFile* file = package->files[0];
    EXPECT_STREQ(file->fileName, "fields.qxn");
    EXPECT_STREQ(file->initFunction, "on_start");  // written after the finalisation name
    EXPECT_STREQ(file->finalFunction, "on_end");
    EXPECT_EQ(file->kind, 4);
    ASSERT_EQ(file->functions.size(), 1u);
    const CExtensionFunction* function = file->functions[0];
    EXPECT_STREQ(function->name, "script_name");
    EXPECT_STREQ(function->externalName, "symbol_name");  // after the result type
    EXPECT_EQ(function->id, 21);                          // before the calling kind
    EXPECT_EQ(function->callingKind, 12);
    EXPECT_EQ(function->returnType, EXTENSION_TYPE_STRING);
    // Derived from the three types listed after args, as the section gives no count of its own.
    EXPECT_EQ(function->argCount, 3);
    EXPECT_EQ(function->ArgType(0), EXTENSION_TYPE_STRING);
    EXPECT_EQ(function->ArgType(1), EXTENSION_TYPE_REAL);
    EXPECT_EQ(function->ArgType(2), EXTENSION_TYPE_STRING);
    ASSERT_EQ(package->options.size(), 1u);
    EXPECT_STREQ(package->options[0]->name, "volume");
    // The package holds the option's text still encoded; Extension_GetOptionValue is where it
    // becomes a number, as the speed option in the test above shows.
    EXPECT_STREQ(package->options[0]->value, "MC41");  // base64 of "0.5"
    EXPECT_EQ(package->options[0]->kind, 1);
}

// ---- Libraries ----

TEST_F(Extensions, TwoFilesShareOneLibraryAndEachIsInitialised) {
    ASSERT_TRUE(Load(std::string(R"(
[extension Count]
file = "count.dll"
function = init_count id 1
function = pre_RegisterCallbacks_post id 2 args real real real real
function = hook_count id 3
function = five id 4 args real real real real real
function = five_text "five_mixed" id 5 args real real string real real
function = kind_two id 6 returns string args string string string string string string string
file = "libcount.so"
function = init_count id 7
)")));
    // Each of the two files triggers the library's initialise function, so the shared counter is
    // at least 2. It can be higher when the library is still mapped from an earlier test.
    const double inits = CallId(1);
    EXPECT_GE(inits, 2);
    // Id 7 belongs to the second file but reads the same static counter, which would differ if the
    // library had been mapped twice.
    EXPECT_EQ(CallId(7), inits);
    // An id leads to a function in two steps: first to its index in the native table, then to the
    // entry at that index.
    const DLL_RFunction* first = Extension_GetDLLFunction(Extension_NativeIndexOfId(1));
    const DLL_RFunction* second = Extension_GetDLLFunction(Extension_NativeIndexOfId(7));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->handle, second->handle);
    EXPECT_STREQ(first->libraryPath, "count.dll");  // the mapping of the name as given
    EXPECT_GE(CallId(3), 1);                        // the callbacks hook ran at registration

    RValue args[5] = {Real(1), Real(2), Real(3), Real(4), Real(5)};
    // The C function gives each argument its own decimal place, 1*10000 + 2*1000 + 3*100 + 4*10 +
    // 5, so a swapped or lost argument changes the result.
    EXPECT_EQ(CallId(4, 5, args), 12345);
    // Five parameters with a string among them are refused at registration, so the id gets no
    // native index. The message names the external symbol, five_mixed, and not the script name
    // five_text.
    EXPECT_EQ(Extension_NativeIndexOfId(5), -1);
    EXPECT_NE(output.find("ERROR :: Extension function five_mixed has more than 4 parameters and they are not all "
                          "numbers\n"),
              std::string::npos);
    // This one is declared with more than four strings yet is registered, because the library
    // exports it under the mangled name of the builtin signature, which takes an argument count
    // and an array.
    const DLL_RFunction* builtin = Extension_GetDLLFunction(Extension_NativeIndexOfId(6));
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(builtin->callKind, NATIVE_KIND_BUILTIN);
    EXPECT_EQ(CallId(6, 2, args), 2);  // the array as given, whatever was declared
}

TEST_F(Extensions, IdsOutsideThePerIdTablesCallNothing) {
    ASSERT_TRUE(Load(std::string(R"(
[extension Odd]
file = "libcount.so"
function = five id -3 args real real real real real
function = init_count id 2000000
function = hook_count id 2
)")));
    RValue args[5] = {Real(1), Real(2), Real(3), Real(4), Real(5)};
    // -3 and 2000000 are declared in the section but lie outside the tables, while 3 and -1 are
    // not declared at all. All four must end the same way: false, an untouched result and no
    // native index.
    for (int32_t id : {-3, 2000000, 3, -1}) {
        RValue result;
        RValue_InitUndefined(&result);
        EXPECT_FALSE(Extension_CallFunction(nullptr, nullptr, id, 5, args, &result)) << id;
        EXPECT_TRUE(RValue_IsUndefined(&result)) << id;
        EXPECT_EQ(Extension_NativeIndexOfId(id), -1) << id;
    }
    // A failed call would give -999 here, so any count from zero up proves that the function ran.
    EXPECT_GE(CallId(2), 0);  // the sound id beside them still calls
}

TEST_F(Extensions, FreedLibraryKeepsItsIndexAndAnswersZero) {
    ASSERT_TRUE(Load(std::string("[init]\n")));
    // Defines five() with result type 0, five arguments and a type 0 for each. It is called twice,
    // before and after the library is freed, so both definitions are identical.
    auto define = [] {
        RValue args[10] = {Str("libfree.so"), Str("five"), Real(0), Real(0), Real(5),
                           Real(0),           Real(0),     Real(0), Real(0), Real(0)};
        RValue id = CallBuiltinNamed("external_define", 10, args);
        for (RValue& a : args) RValue_Free(&a);
        return id.real;
    };
    auto call = [](double id) {
        RValue args[6] = {Real(id), Real(1), Real(2), Real(3), Real(4), Real(5)};
        RValue result = CallBuiltinNamed("external_call", 6, args);
        return result.real;
    };
    const double id = define();
    ASSERT_GE(id, 0);
    EXPECT_EQ(call(id), 12345);
    RValue name = Str("libfree.so");
    CallBuiltinNamed("external_free", 1, &name);
    RValue_Free(&name);
    // The id remains usable after the free: the call answers 0 instead of jumping into an unmapped
    // library.
    EXPECT_EQ(call(id), 0);
    EXPECT_EQ(define(), id);  // the old entry, its handle still null
    // Defining the function again finds the old entry and does not open the library again, so the
    // call still gives 0 and not 12345.
    EXPECT_EQ(call(id), 0);
}

TEST_F(Extensions, PreGraphicsListCallsTheFirstLibraryTheBundleHolds) {
    ASSERT_TRUE(Load(std::string("[init]\n")));
    std::string printed;
    RunnerConsoleCapture capture(&printed);
    // No nothere.so was built, so the search moves on to the second name in the list, which is
    // separated by '|'.
    Extension_RunPreGraphicsInit("nothere.so|libpre.so", "PreGraphicsInitialisation", "hello");
    RValue args[2] = {Str("libpre.so"), Str("pre_argument")};
    RValue defineArgs[5] = {args[0], args[1], Real(0), Real(1), Real(0)};
    // Result type 1 asks for a string and the last 0 means no arguments. The getter reads the
    // static buffer that the pre-graphics function filled, so it has to reach the same mapping of
    // the library.
    RValue id = CallBuiltinNamed("external_define", 5, defineArgs);
    RValue callArgs[1] = {Real(id.real)};
    RValue text = CallBuiltinNamed("external_call", 1, callArgs);
    EXPECT_STREQ(SharedString_Text(text.str), "hello");
    RValue_Free(&text);
    // The two strings are released once, through args; defineArgs repeats them and is not freed.
    for (RValue& a : args) RValue_Free(&a);
    // Neither file exists, and the message quotes the whole list as it was passed.
    Extension_RunPreGraphicsInit("a.so|b.so", "PreGraphicsInitialisation", "");
    EXPECT_NE(printed.find("Failed to initialized extension, tried files: a.so|b.so.\n"), std::string::npos);
}

// ---- Initialisation and finalisation ----

TEST_F(Extensions, InitialisationPrefersTheScriptAndReportsAMissingName) {
    // start_fn exists both as a script and as a native function, while final_fn has no script, so
    // one load covers the preferred path and the fallback.
    ASSERT_TRUE(Load(std::string(R"(
[extension Start]
file = "libcount.so" init "start_fn" final "final_fn"
function = start_fn id 1
function = start_count id 2
function = final_fn id 3
function = final_count id 4
[script start_fn]
    push.s "script start"
    conv.s.v
    call.i show_debug_message 1
    popz.v
    push.i.e 0
    conv.i.v
    ret.v
)")));
    // Baselines, because libcount.so may carry counts from earlier tests in the same process.
    const double starts = CallId(2), finals = CallId(4);
    // Cleared so that the text found below can only come from the init call.
    output.clear();
    EXPECT_TRUE(Extension_CallInitFunctions());
    EXPECT_NE(output.find("script start"), std::string::npos);
    EXPECT_EQ(CallId(2), starts);  // the native function of that name did not run
    EXPECT_TRUE(Extension_CallFinalFunctions());
    // With no script called final_fn, the native function runs, and runs once.
    EXPECT_EQ(CallId(4), finals + 1);

    ASSERT_TRUE(Load(std::string(R"(
[extension Start]
file = "libcount.so" init "no_such_start"
function = start_fn id 1
)")));
    // The name matches neither a script nor a declared function, so the call reports failure and
    // the error message carries the name.
    EXPECT_FALSE(Extension_CallInitFunctions());
    EXPECT_NE(LastErrorMessage().find("Could not locate initialization function no_such_start"), std::string::npos)
        << LastErrorMessage();
}

}  // namespace
