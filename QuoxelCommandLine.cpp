#include "QuoxelCommandLine.h"
#include "Files/Base/Console.h"
#include "Files/Debug/Debug.h"
#include "Files/Option/Options.h"
#include "Files/Physics/Physics.h"
#include "Files/Run/Run.h"
#include "Platform/MemoryManager.h"
#include <cstdlib>
#include <cstring>

bool g_DebugMode = false;
bool g_ExtensionCallsDisabled = false;
bool g_InputRecording = false;
bool g_InputPlayback = false;
bool g_VMEnabled = true;
bool g_AudioDisabled = false;
bool g_InAWindow = false;

bool g_PlatformStore = false;
bool g_IntelClear = false;
bool g_NetworkDebug = false;
bool g_Wallpaper = false;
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

bool CommandLine_Join(int argc, const char* const* argv, char* block, size_t blockSize) {
    static const char gameOption[] = "-game game.unx";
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
        fits = (!quoted || append("\"", 1)) && append(argument, size) && (!quoted || append("\"", 1)) && append(" ", 1);
    }
    fits = fits && append(gameOption, sizeof gameOption - 1);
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
    explicit Tokenizer(const char* text) : m_p(text) {}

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
        if (cut) g_RunnerConsole->Output("Command line: a token longer than %zu bytes was cut\n", kTokenBufferSize - 1);
        Record();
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

void ApplyOption(const char* option, Tokenizer& tokens) {
    auto is = [option](const char* name) { return strcmp(option, name) == 0; };
    if (is("-debug")) {
        if (g_GameName) return;
        g_DebugMode = true;
        DebugFlags = 0x40000002;
        DebugOverlayShown = 0x40000002;
        Physics_EnableAssertReporting();
    } else if (is("-trace")) {
        g_ScriptCallTrace = true;
    } else if (is("-vmtrace")) {
    } else if (is("-ext")) {
        g_ExtensionCallsDisabled = true;
    } else if (is("-noerrors")) {
        Option_ShowErrorDialog = false;
    } else if (is("-oldexec")) {
        g_VMEnabled = false;
    } else if (is("-noaudio")) {
        g_AudioDisabled = true;
    } else if (is("-inawindow")) {
        g_InAWindow = true;
    } else if (is("-minidump") || is("-fullminidump") || is("-outputdebugstring")) {
    } else if (is("-minidumpdir")) {
        ReplaceText(g_MinidumpDir, tokens.Value());
    } else if (is("-game")) {
        ReplaceText(g_GameName, tokens.Value());
    } else if (is("-exit")) {
        ReplaceText(g_ExitGameName, tokens.Value());
    } else if (is("-dir")) {
        ReplaceText(g_DirOption, tokens.Value());
    } else if (is("-zzdebugpath")) {
        ReplaceText(g_DebugPathOption, tokens.Value());
    } else if (is("-record")) {
        g_InputRecording = true;
        ReplaceText(g_InputFileName, tokens.Value());
    } else if (is("-steam")) {
        g_PlatformStore = true;
    } else if (is("-software")) {
    } else if (is("-intel")) {
        g_IntelClear = true;
    } else if (is("-audiodebug")) {
        DebugFlags |= 0x40000010;
    } else if (is("-networkdebug")) {
        g_NetworkDebug = true;
    } else if (is("-vanillaGFX")) {
    } else if (is("-playback")) {
        g_InputPlayback = true;
        ReplaceText(g_InputFileName, tokens.Value());
    } else if (is("-output")) {
        ReplaceText(g_OutputFileName, tokens.Value());
    } else if (is("-debugoutput")) {
        SetDebugOutput(tokens.Value());
    } else if (is("-headless")) {
        g_Headless = true;
    } else if (is("-profiledump")) {
        ReplaceText(g_ProfileDumpFile, tokens.Value());
        g_ProfileDumpFrames = atoi(tokens.Value());
    } else if (is("-sleepmargin")) {
        SleepMargin = atoi(tokens.Value());
    } else if (is("-wallpaper")) {
        g_Wallpaper = true;
    } else if (is("-monitor")) {
        ReplaceText(g_MonitorOption, tokens.Value());
    }
    // -multivb, -novb, -compresstextures, -manualvsync, -nodirectinput,
    // -runTest, -nosteamrestart and unknown tokens: only kept as parameters.
}

}  // namespace

void ParseCommandLine(const char* text) {
    ResetOptionFlags();
    if (!text || !*text) return;
    Parameter_Clear();
    Tokenizer tokens(text);
    while (const char* token = tokens.Next()) ApplyOption(token, tokens);
}
