/*
 * Runs file built-ins by name against a temporary save area and bundle and gathers their results,
 * log lines and errors. The built-in tables are filled once for the whole program, before the
 * first test. Each test then gets its own directories and log capture, and the values made through
 * Call and Str are held in one list until the teardown frees them. Work that needs a process of
 * its own runs in a forked child, which sends its log back through a pipe.
 */
#include "FileBuiltinsTest.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/SharedString.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveRetiredFiles.h"
#include "Quoxel.h"
#include "tests/support/BuiltinCalls.h"

namespace {
class FileBuiltinsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        MarkMainThread();
        InitFileFunctions();
        InitDataStructureFunctions();
        InitBufferFunctions();
    }
};
// The variable exists so that registration happens during static initialisation, before the tests
// run. GoogleTest takes ownership of the environment and deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new FileBuiltinsEnvironment);
}  // namespace

void FileBuiltinsTest::SetUp() {
    FilesTest::SetUp();
    m_console.emplace(&m_log);
    GetSavePrePend();  // the save area exists from the start, as in a game
    // Drops what creating the save area may have logged, so a test's first TakeLog starts from its
    // own calls.
    m_log.clear();
    errors.Reset();
}

void FileBuiltinsTest::TearDown() {
    // Open text files are closed while the console capture and the directories still exist; the
    // base teardown goes last.
    FileText_CloseAll();
    for (RValue& value : m_owned) RValue_Free(&value);
    m_owned.clear();
    m_console.reset();
    FilesTest::TearDown();
}

RValue FileBuiltinsTest::Call(const char* name, std::vector<RValue> args) {
    RValue result = CallBuiltinNamed(name, static_cast<int>(args.size()), args.data());
    // The list keeps the same value that is returned, so a caller must not free it as well.
    m_owned.push_back(result);
    return result;
}

RValue FileBuiltinsTest::Str(const char* text) {
    RValue v;
    v.flags = 0;
    RValue_InitString(&v, text);
    m_owned.push_back(v);
    return v;
}

double FileBuiltinsTest::CallReal(const char* name, std::vector<RValue> args) {
    RValue r = Call(name, std::move(args));
    // -999999 stands for a result that is not a number, so a test can't use it as an expected
    // value.
    return RValue_Kind(&r) == KIND_NUMBER ? r.real : -999999;
}

std::string FileBuiltinsTest::CallText(const char* name, std::vector<RValue> args) {
    RValue r = Call(name, std::move(args));
    return RValue_IsString(&r) ? SharedString_Text(r.str) : "<kind " + std::to_string(RValue_Kind(&r)) + ">";
}

std::string FileBuiltinsTest::TakeLog() {
    std::string text;
    text.swap(m_log);
    return text;
}

int FileBuiltinsTest::RunPythonOnSaveArea(const std::string& program) {
    // The program sits inside single quotes for the shell, so it must not contain one. A failing
    // exit code comes back as a wait status: 1 reads as 256.
    return std::system(("python3 -c '" + program + "' '" + savePrefix + "'").c_str());
}

int FileBuiltinsTest::RunInForkedCopy(const std::function<int()>& body, std::string* told) {
    told->clear();
    int ends[2];
    if (pipe(ends) != 0) return -1;
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return -1;
    }
    if (child == 0) {
        close(ends[0]);
        int status = body();
        File_WaitForRetiredRemoved();
        // The child's log is its own copy, so the parent learns of these lines only through the
        // pipe. It is taken after the wait so that lines logged until then are included.
        const std::string log = TakeLog();
        for (size_t sent = 0; sent < log.size();) {
            const ssize_t n = write(ends[1], log.data() + sent, log.size() - sent);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // Marks a log that could not be sent in full; body should leave this bit unused so
                // the two stay apart.
                status |= 0x40;
                break;
            }
            sent += static_cast<size_t>(n);
        }
        // _exit skips exit handlers and static destructors, which belong to the parent's test run.
        _exit(status);
    }
    // The parent must drop its write end, or read would never report the end of the data. Reading
    // comes before waitpid because a child with more log than the pipe holds would block, each
    // waiting for the other.
    close(ends[1]);
    char piece[4096];
    for (;;) {
        const ssize_t n = read(ends[0], piece, sizeof piece);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        told->append(piece, static_cast<size_t>(n));
    }
    close(ends[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool FileBuiltinsTest::SaveFileExists(const std::string& name) {
    struct stat info;
    // True for a directory as well as a file.
    return stat((savePrefix + name).c_str(), &info) == 0;
}

void FileBuiltinsTest::WriteSave(const std::string& name, const std::string& bytes) {
    // A failed ASSERT leaves only this helper; the calling test is marked failed but goes on.
    ASSERT_TRUE(LoadSave_WriteFile(name.c_str(), bytes.data(), bytes.size()));
}
