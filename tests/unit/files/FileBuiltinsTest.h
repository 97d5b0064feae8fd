#pragma once
// The file built-ins as scripts call them, over the throw-away save area and
// bundle of FilesTest, with the log and runtime errors captured.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FilesTestEnv.h"
#include "tests/support/CaptureConsole.h"
#include "tests/unit/values/ValuesTestSupport.h"

class FileBuiltinsTest : public FilesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Calls a registered built-in by name with CurrentBuiltin set, as the VM
    // does. The result stays the fixture's (freed when the test ends).
    RValue Call(const char* name, std::vector<RValue> args);
    // A string argument, freed when the test ends.
    RValue Str(const char* text);
    double CallReal(const char* name, std::vector<RValue> args);
    // A string result's text; "<kind N>" for other kinds.
    std::string CallText(const char* name, std::vector<RValue> args);
    // The log written since the last call.
    std::string TakeLog();
    std::string SaveFile(const std::string& name) { return ReadWholeFile(savePrefix + name); }
    bool SaveFileExists(const std::string& name);
    void WriteBundle(const std::string& name, const std::string& bytes) { WriteRootFile("work/assets/" + name, bytes); }
    void WriteSave(const std::string& name, const std::string& bytes);
    // Runs a Python program (python3 -c) with the save area's path as its
    // one argument; the shell's status, 0 when it succeeded.
    int RunPythonOnSaveArea(const std::string& program);
    // Runs body in a copy of the process made by fork, which then waits for
    // the old files' second names to go (they go in the background) and
    // hands what it told to told: the copy's exit status (the bits body
    // returned, 0 when all went well), or -1 when it did not exit.
    int RunInForkedCopy(const std::function<int()>& body, std::string* told);

    ErrorCapture errors;

private:
    std::string m_log;
    std::optional<RunnerConsoleCapture> m_console;
    std::vector<RValue> m_owned;
};
