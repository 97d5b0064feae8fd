// Finding, opening and binding native libraries: the name patterns, the
// table of resolved functions, external_define's binding and freeing, and
// the pre-graphics entry of the options file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Extension/Extension.h"
#include "Files/Extension/NativeFunctions.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Networking/Networking.h"
#include "Files/Support/Linux/NativeLibrary.h"
#include "Files/Support/Support_DSNative.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/MemoryManager.h"

namespace {

// The name patterns, each formatted with the file name cut at its last '.'.
constexpr const char* NAME_PATTERNS[] = {
    "%s.so",           "lib%s.so",           "%s_linux.so",       "lib%s_linux.so",
    "%s_arm.so",       "lib%s_arm.so",       "lib%s_linux_arm.so", "%s_armeabi-v7a.so",
    "lib%s_armeabi-v7a.so", "lib%s_linux_armeabi-v7a.so", "%s_arm64.so", "lib%s_arm64.so",
    "lib%s_linux_arm64.so", "%s_arm64-v8a.so", "lib%s_arm64-v8a.so", "lib%s_linux_arm64-v8a.so",
};
// The order of the array is the order of the search: SearchRound takes the first pattern that
// opens.
static_assert(sizeof NAME_PATTERNS / sizeof NAME_PATTERNS[0] == 16);

// A registered function with this text anywhere in its name is called during registration and
// handed the runner's callbacks.
constexpr const char* RUNNER_CALLBACKS_MARK = "RegisterCallbacks";
constexpr const char* PRE_GRAPHICS_LIST_SEPARATOR = "|";

// Owns its entries. The position is the native function index, so entries are only appended, and
// they go away only all together in Extension_ForgetDLLFunctions; until then indices and entry
// pointers stay valid.
std::vector<DLL_RFunction*> s_functions;

// stat follows symbolic links, so a link to a regular file counts, while a directory does not.
bool IsRegularFile(const char* path) {
    struct stat info;
    return path != nullptr && *path != '\0' && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// Text that is too long is cut and still ends in a zero; null becomes the empty string.
void CopyBounded(char* out, size_t size, const char* text) {
    if (size == 0) return;
    std::snprintf(out, size, "%s", text != nullptr ? text : "");
}

// The bundle path of a name when a regular file is there: the name as
// written (backslashes as slashes), then the bundle's usual lower-case form.
bool BundleLibraryPath(const char* name, char* out, size_t size) {
    if (name == nullptr || *name == '\0') return false;
    std::string plain = name;
    const char* working = LoadSave_GetWorkingDirectory();
    // A name may come as a full path under the working directory. With "/game/" as that directory,
    // "/game/libfoo.so" becomes "libfoo.so", which then fits behind the bundle prefix.
    if (working != nullptr && *working != '\0' && plain.compare(0, std::strlen(working), working) == 0)
        plain.erase(0, std::strlen(working));
    for (char& c : plain)
        if (c == '\\') c = '/';
    std::string candidate = std::string(LoadSave_GetBundlePrefix()) + plain;
    // A ".." anywhere in the name rules out this form. A path that does not fit the buffer is
    // refused instead of cut, since the cut path would name another file.
    if (plain.find("..") == std::string::npos && IsRegularFile(candidate.c_str()) && candidate.size() < size) {
        CopyBounded(out, size, candidate.c_str());
        return true;
    }
    char lowered[LOADSAVE_PATH_SIZE];
    // This form starts again from the name as given, not from the stripped one above.
    if (LoadSave_GetBundlePath(lowered, name) == 0 && IsRegularFile(lowered) && std::strlen(lowered) < size) {
        CopyBounded(out, size, lowered);
        return true;
    }
    return false;
}

// Path and symbol together are the key, both compared exactly. Entries whose library was freed are
// found too.
DLL_RFunction* FindEntry(const char* path, const char* name) {
    for (DLL_RFunction* entry : s_functions)
        if (std::strcmp(entry->libraryPath, path) == 0 && std::strcmp(entry->functionName, name) == 0) return entry;
    return nullptr;
}

// Only libraries with at least one registered function that have not been freed since can be found
// this way.
void* LoadedHandle(const char* path) {
    for (DLL_RFunction* entry : s_functions)
        if (entry->handle != nullptr && std::strcmp(entry->libraryPath, path) == 0) return entry->handle;
    return nullptr;
}

// A path the runner itself would refuse: one inside the save area, which
// the game and its downloads write.
bool InSaveArea(const char* path) {
    char* saveArea = LoadSave_SaveAreaPath();
    if (saveArea == nullptr) return false;
    // Resolving both paths first removes links and ".." steps, so the comparison is between real
    // locations. A path that does not exist resolves to null and counts as outside.
    char* real = realpath(path, nullptr);
    char* realArea = realpath(saveArea, nullptr);
    bool inside = false;
    if (real != nullptr && realArea != nullptr) {
        size_t length = std::strlen(realArea);
        // The character after the prefix must end a path part: with the area "/data/save",
        // "/data/save2/x.so" shares the prefix but is not inside.
        inside = std::strncmp(real, realArea, length) == 0 && (real[length] == '/' || real[length] == '\0');
    }
    // realpath allocates with malloc, so its results go to free, while the save area path goes
    // back to the memory manager.
    std::free(real);
    std::free(realArea);
    MemoryManager::Free(saveArea);
    return inside;
}

// One candidate: a library already open under that path, else the loader.
// The bundle round tries only candidates the bundle holds, the system round
// only the others, by the name as given.
void* TryCandidate(const char* name, bool bundleRound) {
    char mapped[NATIVE_PATH_SIZE];
    const bool inBundle = BundleLibraryPath(name, mapped, sizeof mapped);
    // Each candidate belongs to exactly one of the two rounds, so none is loaded twice in a
    // search.
    if (inBundle != bundleRound) return nullptr;
    if (!inBundle) CopyBounded(mapped, sizeof mapped, name);
    if (void* handle = LoadedHandle(mapped)) return handle;
    // A name without a slash is looked up by the loader in its own search path, not in the current
    // directory, so only names with a slash are checked against the save area.
    if (std::strchr(mapped, '/') != nullptr && InSaveArea(mapped)) return nullptr;
    return Extension_DLOpen(mapped);
}

void* SearchRound(const char* name, bool bundleRound) {
    if (void* handle = TryCandidate(name, bundleRound)) return handle;
    // Without a '.' there is no stem, and only the name itself is tried. "foo.dll" has the stem
    // "foo" and leads to "foo.so", "libfoo.so" and so on.
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr) return nullptr;
    std::string stem(name, dot);
    for (const char* pattern : NAME_PATTERNS) {
        char candidate[NATIVE_PATH_SIZE];
        int length = std::snprintf(candidate, sizeof candidate, pattern, stem.c_str());
        // A candidate that was cut short would name a different file, so it is skipped.
        if (length < 0 || static_cast<size_t>(length) >= sizeof candidate) continue;
        if (void* handle = TryCandidate(candidate, bundleRound)) return handle;
    }
    return nullptr;
}

std::string JoinFlags(int32_t count, const int32_t* types) {
    std::string joined;
    // The flags 1 and 0 become "1, 0". The cap of 17 keeps a larger count from reading past the
    // callers' arrays.
    for (int32_t i = 0; i < count && i < NATIVE_TYPE_FLAGS && types != nullptr; ++i) {
        if (i > 0) joined += ", ";
        joined += std::to_string(types[i]);
    }
    return joined;
}

using RunnerCallbacksEntry = void (*)(void (*)(int, int), int32_t (*)(int32_t, ...),
                                      bool (*)(int32_t, const char*, double), bool (*)(int32_t, const char*, const char*));

}  // namespace

void Extension_MapLibraryPath(const char* name, char* out, size_t outSize) {
    if (!BundleLibraryPath(name, out, outSize)) CopyBounded(out, outSize, name);
}

void* Extension_OpenLibrary(const char* name, char* mapped, size_t mappedSize) {
    // The mapping is written before the empty-name test, so callers have a path to print even when
    // nothing opens. It stays the mapping of the given name when a pattern was what opened:
    // "foo.dll" outside the bundle remains "foo.dll" though libfoo.so was loaded.
    Extension_MapLibraryPath(name, mapped, mappedSize);
    if (name == nullptr || *name == '\0') return nullptr;
    // All patterns are tried in the bundle before the system is asked, so a bundled "libfoo.so"
    // wins over a system library with the exact name given.
    if (void* handle = SearchRound(name, true)) return handle;
    return SearchRound(name, false);
}

void* Extension_LoadLibrary(const char* name, char* mapped, size_t mappedSize) {
    void* handle = Extension_OpenLibrary(name, mapped, mappedSize);
    if (handle == nullptr) g_RunnerConsole->Output("dlopen(%s) failed with error: \"%s\"\n", mapped, Extension_DLError());
    return handle;
}

void Extension_ReportMissingFunction(const char* libraryPath, const char* name, int32_t count, const int32_t* types) {
    char message[512];
    std::snprintf(message, sizeof message, "Could not find function \"%s\" in \"%s\" with argument types [%s].\n",
                  name, libraryPath, JoinFlags(count, types).c_str());
    // The message goes through "%s" because a percent sign in a library or function name would
    // otherwise be read as a format.
    g_RunnerConsole->Output("%s", message);
}

int32_t Extension_RegisterDLLFunction(void* handle, const char* libraryPath, const char* name, int32_t kind,
                                      int32_t count, const int32_t* types, bool returnsString) {
    // A null handle ends here with -1, so callers can pass on the result of a failed load without
    // testing it.
    if (handle == nullptr || libraryPath == nullptr || name == nullptr) return -1;
    // Registering the same path and symbol again reuses the entry and its index, and the new
    // declaration replaces the old one for everyone who holds that index.
    DLL_RFunction* entry = FindEntry(libraryPath, name);
    if (entry == nullptr) {
        // The lookup receives the kind by pointer and can change it, so the tests below and the
        // entry use this copy and not the caller's kind.
        int callKind = kind;
        void* address = Extension_DLSym(handle, name, &callKind);
        // A function with the built-in signature gets its arguments as one array, so the limits on
        // parameter count and mix do not concern it.
        if (callKind != NATIVE_KIND_BUILTIN) {
            if (count > NATIVE_MAX_ARGS) {
                g_RunnerConsole->Output("ERROR :: Extension function %s has too many parameters (limit 16) - has %d\n",
                                        name, count);
                return -1;
            }
            bool anyText = false;
            // The count was tested first, so this loop reads at most 16 flags.
            for (int32_t i = 0; i < count && types != nullptr; ++i) anyText = anyText || types[i] != 0;
            if (count > NATIVE_MAX_MIXED_ARGS && anyText) {
                g_RunnerConsole->Output(
                    "ERROR :: Extension function %s has more than 4 parameters and they are not all numbers\n", name);
                return -1;
            }
        }
        if (address == nullptr) {
            // Passing null types makes a missing symbol silent; LoadFile does so when it looks for
            // the initialise function, which a library need not have.
            if (types != nullptr) Extension_ReportMissingFunction(libraryPath, name, count, types);
            return -1;
        }
        entry = new DLL_RFunction{};
        // The entry keeps its own copies, since the path usually sits in a buffer on the caller's
        // stack.
        entry->libraryPath = MemoryManager_StrDup(libraryPath);
        entry->functionName = MemoryManager_StrDup(name);
        entry->handle = handle;
        entry->entry = address;
        entry->callKind = callKind;
        s_functions.push_back(entry);
    }
    entry->argCount = count;
    // Flags past the count are set to 0, so a reused entry keeps nothing from a longer earlier
    // declaration.
    for (int32_t i = 0; i < NATIVE_TYPE_FLAGS; ++i) entry->argTypes[i] = types != nullptr && i < count ? types[i] : 0;
    entry->returnsString = returnsString ? 1 : 0;
    // This may be null for a built-in signature with many arguments, which does no harm: CallEntry
    // branches on the call kind before it looks at the caller.
    entry->caller = NativeShape_Caller(count, entry->argTypes, returnsString);
    // The callbacks are handed over on every registration, also a repeated one, and before the
    // index is returned. The handle is tested because the entry address is no longer usable once
    // the library was freed.
    if (std::strstr(name, RUNNER_CALLBACKS_MARK) != nullptr && entry->handle != nullptr)
        reinterpret_cast<RunnerCallbacksEntry>(entry->entry)(Async_PostEvent, DS_CreateMapWithPairs, DS_MapAddReal,
                                                             DS_MapAddString);
    // A reused entry can sit anywhere in the table, so its index is searched for rather than taken
    // from the end.
    for (size_t i = 0; i < s_functions.size(); ++i)
        if (s_functions[i] == entry) return static_cast<int32_t>(i);
    return -1;
}

DLL_RFunction* Extension_GetDLLFunction(int32_t index) {
    if (index < 0 || index >= Extension_DLLFunctionCount()) return nullptr;
    return s_functions[index];
}

int32_t Extension_DLLFunctionCount() { return static_cast<int32_t>(s_functions.size()); }

int32_t Extension_DefineExternal(const char* library, const char* function, int32_t callingConvention,
                                 int32_t argCount, const bool* argIsString, bool resultIsString) {
    char mapped[NATIVE_PATH_SIZE];
    void* handle = Extension_LoadLibrary(library, mapped, sizeof mapped);
    int32_t types[NATIVE_TYPE_FLAGS] = {};
    // The array has 17 flags, so a larger count fills only those; the full count is still passed
    // on, and a plain function with more than 16 parameters is then refused.
    for (int32_t i = 0; i < argCount && i < NATIVE_TYPE_FLAGS && argIsString != nullptr; ++i)
        types[i] = argIsString[i] ? 1 : 0;
    return Extension_RegisterDLLFunction(handle, mapped, function, callingConvention, argCount, types, resultIsString);
}

// The name goes through the same mapping as at loading, because that mapping is what the entries
// store.
void Extension_FreeLibrary(const char* library) {
    char mapped[NATIVE_PATH_SIZE];
    Extension_MapLibraryPath(library, mapped, sizeof mapped);
    bool closed = false;
    for (DLL_RFunction* entry : s_functions) {
        if (entry->handle == nullptr || std::strcmp(entry->libraryPath, mapped) != 0) continue;
        // Several entries can share one library, so it is closed once and then marked as gone in
        // each of them. The entries stay in the table to keep later indices in place; the null
        // handle stops CallEntry from calling into them.
        if (!closed) Extension_DLClose(entry->handle);
        closed = true;
        entry->handle = nullptr;
    }
}

// Nothing is entered in the function table, and the library stays open after the call.
int32_t Extension_CallLibraryFunction(const char* library, const char* function, const char* argument) {
    char mapped[NATIVE_PATH_SIZE];
    void* handle = Extension_LoadLibrary(library, mapped, sizeof mapped);
    if (handle == nullptr) return -1;
    int kind = 0;
    void* entry = Extension_DLSym(handle, function, &kind);
    if (entry == nullptr) {
        const int32_t textType = 1;
        Extension_ReportMissingFunction(mapped, function, 1, &textType);
        return -1;
    }
    // The entry receives the empty string in place of a null argument.
    reinterpret_cast<void (*)(const char*)>(entry)(argument != nullptr ? argument : "");
    return 0;
}

void Extension_RunPreGraphicsInit(const char* libraryList, const char* function, const char* argument) {
    if (libraryList == nullptr) return;
    std::string list = libraryList;
    size_t start = 0;
    // The last piece has no bar after it, so bar becomes the list size and start ends one past it,
    // which stops the loop. "a.so||b.so" gives "a.so", an empty piece that is skipped, and "b.so".
    while (start <= list.size()) {
        size_t bar = list.find(PRE_GRAPHICS_LIST_SEPARATOR, start);
        if (bar == std::string::npos) bar = list.size();
        std::string piece = list.substr(start, bar - start);
        start = bar + 1;
        if (piece.empty()) continue;
        // Only what the game shipped with: the save area is written by
        // scripts and downloads.
        if (!LoadSave_BundleFileExists(piece.c_str())) continue;
        // The first piece found in the bundle settles the matter, even when its library or entry
        // fails to load; that failure is reported by the call itself. The message below appears
        // only when no piece was in the bundle.
        Extension_CallLibraryFunction(piece.c_str(), function, argument);
        return;
    }
    g_RunnerConsole->Output("Failed to initialized extension, tried files: %s.\n", libraryList);
}

// Every pointer given out by Extension_GetDLLFunction is dead after this, so the per-id tables
// that hold such pointers must be emptied as well; Extension_ResetNativeTables does that first.
void Extension_ForgetDLLFunctions() {
    for (DLL_RFunction* entry : s_functions) {
        MemoryManager::Free(entry->libraryPath);
        MemoryManager::Free(entry->functionName);
        delete entry;
    }
    s_functions.clear();
}
