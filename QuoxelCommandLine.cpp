#include "QuoxelCommandLine.h"
#include "Files/Base/Console.h"
#include "Files/Debug/Debug.h"
#include "Files/Option/Options.h"
#include "Files/Physics/Physics.h"
#include "Files/Run/Run.h"
#include "Platform/MemoryManager.h"
#include <cstdlib>
#include <cstring>
#include <string>

bool g_DebugMode = false;
bool g_ExtensionCallsDisabled = false;
bool g_InputRecording = false;
bool g_InputPlayback = false;
bool g_VMEnabled = true;
bool g_InAWindow = false;

bool g_PlatformStore = false;
bool g_IntelClear = false;
char* g_GameName = nullptr;
char* g_ExitGameName = nullptr;
char* g_InputFileName = nullptr;
char* g_MinidumpDir = nullptr;
char* g_DirOption = nullptr;
char* g_DebugPathOption = nullptr;
char* g_OutputFileName = nullptr;
char* g_MonitorOption = nullptr;
char* g_ProfileDumpFile = nullptr;
int g_ProfileDumpFrames = 0;

// Ends the first pass's command line; the last -game wins, so it names the game.
constexpr char kAppendedGameOption[] = "-game game.unx";

bool CommandLine_Join(int argc, const char* const* argv, char* block, size_t blockSize) {
    size_t length = 0;
    auto append = [&](const char* text, size_t count) {
        if (length + count >= blockSize) return false;
        memcpy(block + length, text, count);
        length += count;
        return true;
    };
    bool fits = blockSize > 0;
    for (int i = 1; fits && i < argc; ++i) {
        const char* argument = argv[i] ? argv[i] : "";
        size_t size = strlen(argument);
        bool quoted = strpbrk(argument, " \t") != nullptr;
        // A quote left open would carry the rest of the line, the appended
        // game option too, into this argument: an odd one is closed here.
        size_t quotes = 0;
        for (const char* q = argument; (q = strchr(q, '"')) != nullptr; ++q) ++quotes;
        const bool unbalanced = quotes % 2 != 0;
        fits = (!quoted || append("\"", 1)) && append(argument, size) && (!unbalanced || append("\"", 1)) &&
               (!quoted || append("\"", 1)) && append(" ", 1);
    }
    fits = fits && append(kAppendedGameOption, sizeof kAppendedGameOption - 1);
    if (blockSize > 0) block[fits ? length : 0] = '\0';
    return fits;
}

static void ReplaceText(char*& slot, const char* value) {
    MemoryManager::Free(slot);
    slot = MemoryManager_StrDup(value);
}

void CommandLine_ReleaseGameName() {
    MemoryManager::Free(g_GameName);
    g_GameName = nullptr;
}

namespace {

// Reads the tokens of one command line and records each in the parameter list.
class Tokenizer {
public:
    // A tokenizer that only looks (recording false) leaves the parameter list alone.
    Tokenizer(const char* text, bool recording) : m_p(text), m_recording(recording) {}

    // The next token, or null at the end of the text.
    const char* Next() {
        while (*m_p && IsSeparator(*m_p)) ++m_p;
        if (!*m_p) return nullptr;
        size_t length = 0;
        bool quoted = false;
        bool cut = false;
        for (; *m_p && (quoted || !IsSeparator(*m_p)); ++m_p) {
            if (*m_p == '"') {
                quoted = !quoted;
            } else if (length < kTokenBufferSize - 1) {
                m_token[length++] = *m_p;
            } else {
                cut = true;
            }
        }
        m_token[length] = '\0';
        if (m_recording) {
            if (cut) g_RunnerConsole->Output("Command line: a token longer than %zu bytes was cut\n", kTokenBufferSize - 1);
            Record();
        }
        return m_token;
    }

    // The value of a value option: the next token, or the empty text at the end.
    const char* Value() {
        const char* value = Next();
        return value ? value : "";
    }

private:
    static bool IsSeparator(char c) {
        unsigned char code = static_cast<unsigned char>(c);
        return code >= 1 && code <= 32;
    }

    void Record() {
        if (!Parameter_Add(m_token) && !m_listFullReported) {
            m_listFullReported = true;
            g_RunnerConsole->Output("Command line: more than %d tokens, the rest are not kept as parameters\n", kParameterListSize);
        }
    }

    const char* m_p;
    bool m_recording;
    char m_token[kTokenBufferSize];
    bool m_listFullReported = false;
};

void ResetOptionFlags() {
    g_DebugMode = false;
    g_ExtensionCallsDisabled = false;
    g_InputRecording = false;
    g_InputPlayback = false;
    g_VMEnabled = true;
    g_AudioDisabled = false;
    g_InAWindow = false;
    DebugFlags = 0;
}

void SetDebugOutput(const char* file) {
    ReplaceText(g_DebugOutputFile, file);
    Console_EnableTrace(true);
}

// One option: its name, how many tokens after it are its values, what those
// values are (for the message when they are missing), and what it does.
struct OptionRow {
    const char* name;
    int valueCount;
    const char* values;
    void (*apply)(const char* const* values);
};

void Ignore(const char* const*) {}

// In the order in which options are compared; the first match applies.
constexpr OptionRow kOptions[] = {
    {"-debug", 0, nullptr,
     [](const char* const*) {
         if (g_GameName) return;
         g_DebugMode = true;
         DebugFlags = 0x40000002;
         DebugOverlayShown = 0x40000002;
         Physics_EnableAssertReporting();
     }},
    {"-trace", 0, nullptr, [](const char* const*) { Options_SetScriptCallTrace(true); }},
    {"-vmtrace", 0, nullptr, Ignore},
    {"-ext", 0, nullptr, [](const char* const*) { g_ExtensionCallsDisabled = true; }},
    {"-noerrors", 0, nullptr, [](const char* const*) { Option_ShowErrorDialog = false; }},
    {"-oldexec", 0, nullptr, [](const char* const*) { g_VMEnabled = false; }},
    {"-noaudio", 0, nullptr, [](const char* const*) { g_AudioDisabled = true; }},
    {"-inawindow", 0, nullptr, [](const char* const*) { g_InAWindow = true; }},
    {"-minidump", 0, nullptr, Ignore},
    {"-fullminidump", 0, nullptr, Ignore},
    {"-outputdebugstring", 0, nullptr, Ignore},
    {"-minidumpdir", 1, "a directory", [](const char* const* v) { ReplaceText(g_MinidumpDir, v[0]); }},
    {"-game", 1, "a game file", [](const char* const* v) { ReplaceText(g_GameName, v[0]); }},
    {"-exit", 1, "a game file", [](const char* const* v) { ReplaceText(g_ExitGameName, v[0]); }},
    {"-dir", 1, "a directory", [](const char* const* v) { ReplaceText(g_DirOption, v[0]); }},
    {"-zzdebugpath", 1, "a path", [](const char* const* v) { ReplaceText(g_DebugPathOption, v[0]); }},
    {"-record", 1, "a file name",
     [](const char* const* v) {
         g_InputRecording = true;
         ReplaceText(g_InputFileName, v[0]);
     }},
    {"-steam", 0, nullptr, [](const char* const*) { g_PlatformStore = true; }},
    {"-software", 0, nullptr, Ignore},
    {"-intel", 0, nullptr, [](const char* const*) { g_IntelClear = true; }},
    {"-audiodebug", 0, nullptr, [](const char* const*) { DebugFlags |= 0x40000010; }},
    {"-networkdebug", 0, nullptr, [](const char* const*) { g_NetworkDebug = true; }},
    {"-vanillaGFX", 0, nullptr, Ignore},
    {"-playback", 1, "a file name",
     [](const char* const* v) {
         g_InputPlayback = true;
         ReplaceText(g_InputFileName, v[0]);
     }},
    {"-output", 1, "a file name", [](const char* const* v) { ReplaceText(g_OutputFileName, v[0]); }},
    {"-debugoutput", 1, "a file name", [](const char* const* v) { SetDebugOutput(v[0]); }},
    {"-headless", 0, nullptr, [](const char* const*) { g_Headless = true; }},
    {"-profiledump", 2, "a file name and a frame count",
     [](const char* const* v) {
         ReplaceText(g_ProfileDumpFile, v[0]);
         g_ProfileDumpFrames = atoi(v[1]);
     }},
    {"-sleepmargin", 1, "a number", [](const char* const* v) { SleepMargin = atoi(v[0]); }},
    {"-wallpaper", 0, nullptr, [](const char* const*) { g_Wallpaper = true; }},
    {"-monitor", 1, "a monitor (span, main or a number)", [](const char* const* v) { ReplaceText(g_MonitorOption, v[0]); }},
    // -multivb, -novb, -compresstextures, -manualvsync, -nodirectinput,
    // -runTest, -nosteamrestart and unknown tokens: only kept as parameters.
};

constexpr int kMostValues = 2;

const OptionRow* FindOption(const char* token) {
    for (const OptionRow& row : kOptions) {
        if (strcmp(token, row.name) == 0) return &row;
    }
    return nullptr;
}

void ApplyOption(const char* option, Tokenizer& tokens) {
    const OptionRow* row = FindOption(option);
    if (!row) return;
    // Each value is copied: the tokenizer reuses its buffer for the next one.
    std::string values[kMostValues];
    const char* texts[kMostValues] = {};
    for (int i = 0; i < row->valueCount; ++i) {
        values[i] = tokens.Value();
        texts[i] = values[i].c_str();
    }
    row->apply(texts);
}

}  // namespace

void ParseCommandLine(const char* text) {
    ResetOptionFlags();
    if (!text || !*text) return;
    Parameter_Clear();
    Tokenizer tokens(text, true);
    while (const char* token = tokens.Next()) ApplyOption(token, tokens);
}

MissingOptionValue CommandLine_FindMissingValue(const char* joined) {
    std::string own = joined ? joined : "";
    const size_t appended = sizeof kAppendedGameOption - 1;
    if (own.size() >= appended && own.compare(own.size() - appended, appended, kAppendedGameOption) == 0)
        own.resize(own.size() - appended);
    Tokenizer tokens(own.c_str(), false);
    while (const char* token = tokens.Next()) {
        const OptionRow* row = FindOption(token);
        if (!row) continue;
        for (int i = 0; i < row->valueCount; ++i) {
            if (!tokens.Next()) return {row->name, row->values};
        }
    }
    return {};
}
