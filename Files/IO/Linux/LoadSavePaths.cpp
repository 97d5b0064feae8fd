/*
 * Maps the paths that scripts name to real paths and holds the settings that decide the result:
 * project name, sandbox switch, working directory and cached save prefix. Both mappings normalise
 * a Scratch copy and pass it to JoinInside, which puts the root in front; with the sandbox off,
 * the save mapping skips that step. The project name must be set before a save prefix can be made,
 * and until then sandboxed save paths come out without one. The statics have no locking.
 */
#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveCaches.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/IO/Linux/LoadSavePathList.h"
#include "Files/IO/Linux/LoadSaveSandbox.h"
#include "Platform/MemoryManager.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kBundlePrefix[] = "assets/";

char* s_projectName = nullptr;
bool s_sandboxEnabled = true;
char* s_workingDirectory = nullptr;
char* s_savePrefix = nullptr;

bool StartsWith(const char* text, const char* prefix) {
    // A null or empty prefix matches nothing, so an unset working directory or a missing save
    // prefix is never stripped.
    return prefix != nullptr && prefix[0] != '\0' && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Only ASCII letters change; every other byte (UTF-8 sequences included)
// is kept as it is.
void LowerAscii(char* text) {
    for (; *text; ++text) {
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
    }
}

void Replace(char* text, char from, char to) {
    for (; *text; ++text) {
        if (*text == from) *text = to;
    }
}

int Fail(char* out, size_t outSize) {
    if (outSize > 0) out[0] = '\0';
    return -1;
}

// out = root + relative, where relative (already in its final letters) may
// not climb above root.
int JoinInside(char* out, size_t outSize, const char* root, char* relative) {
    // Resolved before the join, so that ".." segments cannot consume parts of root.
    if (!LoadSave_ResolveDots(relative)) return Fail(out, outSize);
    size_t used = 0;
    if (outSize == 0) return -1;
    out[0] = '\0';
    if (!LoadSave_Append(out, outSize, &used, root) || !LoadSave_Append(out, outSize, &used, relative)) {
        return Fail(out, outSize);
    }
    return 0;
}

// A working copy of the part of a path that is appended to a root.
struct Scratch {
    char text[LOADSAVE_PATH_SIZE];
    bool Set(const char* source) {
        const size_t n = std::strlen(source);
        // Too long a path is refused, not cut: 2055 bytes fit with the terminator, 2056 do not.
        if (n >= sizeof text) return false;
        std::memcpy(text, source, n + 1);
        return true;
    }
};

// "HOME/.config/<project>//" in a new block, or null while HOME or a usable
// project name is missing.
char* ComposeSavePrefix() {
    const char* home = std::getenv("HOME");
    const char* name = s_projectName;
    if (home == nullptr || !LoadSave_IsUsableDirectoryName(name)) return nullptr;
    // The 35 extra bytes cover the 12 that the format adds with its terminator: "/home/u" and
    // "game" need 23 of the 46 allocated.
    const size_t size = std::strlen(name) + std::strlen(home) + 35;
    auto* prefix = static_cast<char*>(MemoryManager::Alloc(size, __FILE__, __LINE__, true));
    if (prefix != nullptr) std::snprintf(prefix, size, "%s/.config/%s//", home, name);
    return prefix;
}

}  // namespace

void LoadSave_SetProjectName(const char* name) {
    // The old name is freed first, so name must not be the pointer that LoadSave_GetProjectName
    // gave.
    MemoryManager::Free(s_projectName);
    s_projectName = MemoryManager_StrDup(name);
}

const char* LoadSave_GetProjectName() { return s_projectName != nullptr ? s_projectName : ""; }

bool LoadSave_IsUsableDirectoryName(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return std::strpbrk(name, "/\\") == nullptr;
}

void LoadSave_SetSandboxEnabled(bool enabled) {
    // Logged on a change from on to off; repeating the same setting stays silent.
    if (!enabled && s_sandboxEnabled) {
        g_RunnerConsole->Output("File sandbox switched off by the game's options: file names are used as given\n");
    }
    s_sandboxEnabled = enabled;
}

bool LoadSave_IsSandboxEnabled() { return s_sandboxEnabled; }

void SetDefaultAssetsDir() {
    if (s_workingDirectory == nullptr) s_workingDirectory = MemoryManager_StrDup(kBundlePrefix);
}

const char* LoadSave_GetWorkingDirectory() { return s_workingDirectory; }

const char* LoadSave_GetBundlePrefix() { return kBundlePrefix; }

const char* GetSavePrePend() {
    // The cached prefix outlives a later change of project name or HOME, until
    // LoadSave_ForgetSavePrefix frees it.
    if (s_savePrefix != nullptr) return s_savePrefix;
    const char* name = s_projectName;
    // This "" is not cached, so a later call tries again once the name is set.
    if (std::getenv("HOME") == nullptr || name == nullptr || name[0] == '\0') return "";
    if (!LoadSave_IsUsableDirectoryName(name)) {
        g_RunnerConsole->Output("Project name \"%s\" cannot name a directory; no save area\n", name);
        return "";
    }
    char* prefix = ComposeSavePrefix();
    if (prefix == nullptr) return "";
    File_CreateDirectory(prefix);
    g_RunnerConsole->Output("SavePrePend %s \n", prefix);
    s_savePrefix = prefix;
    return s_savePrefix;
}

char* LoadSave_SaveAreaPath() { return s_savePrefix != nullptr ? MemoryManager_StrDup(s_savePrefix) : ComposeSavePrefix(); }

void LoadSave_ForgetSavePrefix() {
    MemoryManager::Free(s_savePrefix);
    s_savePrefix = nullptr;
}

void LoadSave_ForgetCachedPaths() {
    LoadSave_ForgetExecutablePath();
    LoadSave_ForgetSavePrefix();
    LoadSave_ForgetCacheDirectory();
}

int LoadSave_GetSavePath(char* out, size_t outSize, const char* path) {
    if (path == nullptr) return Fail(out, outSize);
    Scratch scratch;
    if (!scratch.Set(path)) return Fail(out, outSize);
    Replace(scratch.text, '\\', '/');
    // Without the sandbox the path keeps its case and its dots and gets no root; only backslashes
    // change.
    if (!s_sandboxEnabled) {
        size_t used = 0;
        if (outSize == 0) return -1;
        out[0] = '\0';
        return LoadSave_Append(out, outSize, &used, scratch.text) ? 0 : Fail(out, outSize);
    }

    const char* prefix = GetSavePrePend();
    const char* relative = scratch.text;
    // Matched on the original path but cut from scratch; the offset fits because Replace keeps the
    // length. With the working directory set, "assets/Save/A.ini" ends up as "save/a.ini" under
    // the save prefix.
    if (StartsWith(path, s_workingDirectory)) {
        relative = scratch.text + std::strlen(s_workingDirectory);
    } else if (StartsWith(path, prefix)) {
        relative = scratch.text + std::strlen(prefix);
    } else if (PathList_Contains(g_WriteAllowList, scratch.text)) {
        // Admitted as it is, in the resolved form that the list checked.
        return JoinInside(out, outSize, "", scratch.text);
    }
    char* tail = const_cast<char*>(relative);
    // Only the tail is lowered, since HOME and the project name inside prefix must keep their
    // case.
    LowerAscii(tail);
    // With no save prefix the path lives under the working directory, so it
    // may not be absolute either.
    if (prefix[0] == '\0') {
        while (*tail == '/') ++tail;
    }
    return JoinInside(out, outSize, prefix, tail);
}

int LoadSave_GetBundlePath(char* out, size_t outSize, const char* path) {
    if (path == nullptr) return Fail(out, outSize);
    // Stripped first, so a path that already names the bundle does not get "assets/" twice: once
    // the working directory is set, "assets/My Hero.PNG" and "My Hero.PNG" both give
    // "assets/my_hero.png".
    if (StartsWith(path, s_workingDirectory)) path += std::strlen(s_workingDirectory);
    Scratch scratch;
    if (!scratch.Set(path)) return Fail(out, outSize);
    Replace(scratch.text, ' ', '_');
    Replace(scratch.text, '\\', '/');
    LowerAscii(scratch.text);
    return JoinInside(out, outSize, kBundlePrefix, scratch.text);
}
