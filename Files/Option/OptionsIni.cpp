// "options.ini" beside the game: the window title, pre-graphics libraries,
// orientations and the debugging keys of section "Linux".
#include "Files/Base/Console.h"
#include "Files/Option/Options.h"
#include "Files/Support/Support_IniFile.h"
#include "Platform/MemoryManager.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

char* Options_DisplayName = nullptr;
bool Options_Orientations[4] = {};
char* Options_DebugIP = nullptr;
int Options_DebugPort = 0;
bool Options_Debug = false;
bool Options_Trace = false;

namespace {

const char kSection[] = "Linux";

// The text belongs to the ini file, so whoever keeps it makes a copy. Null means the key is
// missing.
const char* Value(IniFile* ini, const char* section, const char* key) {
    const IniKey* found = ini->FindKey(section, key);
    return found ? found->value : nullptr;
}

// The old text is freed before the new one is copied, so text must not point into the slot's own
// string.
void ReplaceText(char** slot, const char* text) {
    MemoryManager::Free(*slot);
    *slot = MemoryManager_StrDup(text);
}

// Looks at every section, not just "Linux", and calls the runner once for each that names
// libraries.
void RunPreGraphicsInits(IniFile* ini, bool fromBundle, PreGraphicsInitRunner runPreGraphicsInit) {
    for (int i = 0; i < ini->GetSectionCount(); ++i) {
        const IniSection* section = ini->GetSection(i);
        const char* libraries = Value(ini, section->name, "PreGraphicsInitFile");
        if (!libraries) continue;
        if (!fromBundle) {
            g_RunnerConsole->Output("options.ini outside the bundle: PreGraphicsInitFile of [%s] ignored\n", section->name);
            // Goes on to the next section, so each ignored key gets its own message.
            continue;
        }
        const char* argument = Value(ini, section->name, "PreGraphicsInitArg");
        // A missing argument is passed as an empty string, so the runner never gets null for it.
        runPreGraphicsInit(libraries, "PreGraphicsInitialisation", argument ? argument : "");
    }
}

// "True", "False" or an integer (nonzero = allowed); a missing key keeps the
// current permission.
void ReadOrientation(IniFile* ini, const char* key, bool* allowed) {
    const char* text = Value(ini, kSection, key);
    if (!text) return;
    // The words must match exactly. "1" allows the orientation; "true" falls through to atoi,
    // which gives 0, and disallows it.
    if (std::strcmp(text, "True") == 0) *allowed = true;
    else if (std::strcmp(text, "False") == 0) *allowed = false;
    else *allowed = std::atoi(text) != 0;
}

// A host, or a host, ':' and a decimal port; without a port the previous
// one stays.
void ReadDebugIP(const char* text) {
    // Works on a copy, because the colon is overwritten to cut the host off.
    char* host = MemoryManager_StrDup(text);
    if (!host) return;
    // The last colon separates the port: "host:6502" gives "host" and 6502.
    if (char* colon = std::strrchr(host, ':')) {
        *colon = '\0';
        // strtol sets errno on overflow but doesn't clear it on success.
        errno = 0;
        char* end = nullptr;
        const long port = std::strtol(colon + 1, &end, 10);
        // Refuses an empty port ("host:"), trailing characters ("host:80x") and numbers outside 0
        // to 65535. The host is still taken over below.
        if (end == colon + 1 || *end != '\0' || errno == ERANGE || port < 0 || port > 65535) {
            g_RunnerConsole->Output("options.ini: debugIP port \"%s\" is not a port number; port unchanged\n", colon + 1);
        } else {
            Options_DebugPort = static_cast<int>(port);
        }
    }
    MemoryManager::Free(Options_DebugIP);
    // The copy passes to Options_DebugIP, which owns it until the next debugIP is read.
    Options_DebugIP = host;
    g_RunnerConsole->Output("debugIP=%s Port=%d\n", Options_DebugIP, Options_DebugPort);
}

} // namespace

void Options_ReadLinuxKeys(IniFile* ini, bool fromBundle, PreGraphicsInitRunner runPreGraphicsInit) {
    if (!ini) return;
    if (const char* name = Value(ini, kSection, "DisplayName")) {
        ReplaceText(&Options_DisplayName, name);
        g_RunnerConsole->Output("INI DisplayName=%s\n", name);
    }
    RunPreGraphicsInits(ini, fromBundle, runPreGraphicsInit);
}

void ReadOptionsIni(IniFile* ini, bool fromBundle, PreGraphicsInitRunner runPreGraphicsInit) {
    // Cleared before the null test, so flags of an earlier file don't outlast it; the other values
    // keep theirs when the file or a key is missing.
    Options_Debug = false;
    Options_Trace = false;
    if (!ini) return;
    Options_ReadLinuxKeys(ini, fromBundle, runPreGraphicsInit);
    ReadOrientation(ini, "OrientLandscape", &Options_Orientations[0]);
    ReadOrientation(ini, "OrientPortrait", &Options_Orientations[1]);
    ReadOrientation(ini, "OrientLandscapeFlipped", &Options_Orientations[2]);
    ReadOrientation(ini, "OrientPortraitFlipped", &Options_Orientations[3]);
    Options_Debug = ini->ReadInt(kSection, "Debug", 0) != 0;
    Options_Trace = ini->ReadInt(kSection, "Trace", 0) != 0;
    if (const char* address = Value(ini, kSection, "debugIP")) ReadDebugIP(address);
}

const char* Options_GetDisplayName() { return Options_DisplayName; }
