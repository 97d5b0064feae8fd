#pragma once
// The native side of extensions: libraries found and opened, their
// functions resolved and kept in one table whose index is the native
// function index (what external_define answers), and the per-id tables that
// turn an extension function id of the game file into that index.
//
// Library names map into the bundle first and otherwise go to the system
// loader's own search; never into the save area, which scripts and
// downloads can write.
#include <cstddef>
#include <cstdint>

#include "Files/Extension/NativeCallShapes.h"

constexpr int32_t NATIVE_KIND_BUILTIN = 2;  // the built-in routine's signature
constexpr int32_t NATIVE_TYPE_FLAGS = 17;
constexpr size_t NATIVE_PATH_SIZE = 1024;

struct DLL_RFunction {
    char* libraryPath;   // owned: the mapping of the name the caller gave
    void* handle;        // null once the library was freed
    char* functionName;  // owned: the symbol as requested
    void* entry;
    int32_t callKind;    // 0 and 1 plain, 2 built-in signature
    int32_t argCount;
    int32_t argTypes[NATIVE_TYPE_FLAGS];  // 1 text, 0 real
    int32_t returnsString;
    NativeCaller caller;  // the plain shape of the declaration; null when none fits
};

// The whole library search for a name: the name itself, then the 16 name
// patterns of its stem, in the bundle first and then through the system
// search. mapped receives the mapping of the name as given.
void* Extension_OpenLibrary(const char* name, char* mapped, size_t mappedSize);
// Opens as above, or prints the loader's failure and gives null.
void* Extension_LoadLibrary(const char* name, char* mapped, size_t mappedSize);
// The bundle path of a library name when a regular file is there, else the
// name as given.
void Extension_MapLibraryPath(const char* name, char* out, size_t outSize);
// Resolves and enters a function (see the table above); its index, or -1.
int32_t Extension_RegisterDLLFunction(void* handle, const char* libraryPath, const char* name, int32_t kind,
                                      int32_t count, const int32_t* types, bool returnsString);
// Null for an index outside the table.
DLL_RFunction* Extension_GetDLLFunction(int32_t index);
int32_t Extension_DLLFunctionCount();
// "Could not find function ..." with the flags of the first count arguments.
void Extension_ReportMissingFunction(const char* libraryPath, const char* name, int32_t count, const int32_t* types);
// Opens a library and calls one text-taking entry of it: 0, or -1 when the
// library or the entry is missing (both reported).
int32_t Extension_CallLibraryFunction(const char* library, const char* function, const char* argument);

// Opens every native library the package table names and registers their
// functions, then hands each library the runner interface table.
void Extension_LoadNativeLibraries();
// The native function index of an extension function id whose call kind is
// 0 (a function of a native library file), else -1 (no library function,
// an id outside the tables, or a failed registration).
int32_t Extension_NativeIndexOfId(int32_t id);
// Whether the id is inside the per-id tables with call kind 0.
bool Extension_IdIsNative(int32_t id);

// Forgets the packages and the per-id tables along with the game file they
// came from (the bound functions and their libraries stay).
void Extension_ForgetGameTables();
// Forgets every table entry (closing nothing: libraries stay loaded) and
// the per-id tables, for tests that load several games in one process.
void Extension_ResetNativeTables();
void Extension_ForgetDLLFunctions();
