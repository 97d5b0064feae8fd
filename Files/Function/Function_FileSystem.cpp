// The file-system, file-name, parameter and environment built-ins.
#include "Files/Buffer/File_Names.h"
#include "Files/Buffer/File_System.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_File.h"
#include "Files/Option/ParameterList.h"
#include "Files/Support/Linux/OSInfo.h"
#include "Platform/MemoryManager.h"

namespace {

// Exposes file and directory operations, file searches, file-name parsing, program parameters and
// environment variables to scripts. Most handlers are thin: they fetch the arguments, call one
// function and store a number or a string. ReturnString takes a std::string, which must not be
// built from a null pointer, so handlers that may get null swap in an empty string first. It
// assigns through c_str(), so text after an embedded zero byte is dropped.
void ReturnString(RValue& result, const std::string& text) { RValue_AssignString(&result, text.c_str()); }

void F_FileExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, FileSystem_Exists(Arg_GetString(args, 0)));
}

void F_FileDelete(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, FileSystem_Delete(Arg_GetString(args, 0)));
}

void F_FileRename(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, FileSystem_Rename(Arg_GetString(args, 0), Arg_GetString(args, 1)));
}

void F_FileCopy(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, FileSystem_Copy(Arg_GetString(args, 0), Arg_GetString(args, 1)));
}

void F_DirectoryExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Directory_Exists(Arg_GetString(args, 0)));
}

void F_DirectoryCreate(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Directory_Create(Arg_GetString(args, 0)));
}

// Unlike directory_create, this gives the script no answer; directory_exists can be called
// afterwards to see the outcome.
void F_DirectoryDestroy(RValue&, CInstance*, CInstance*, int, RValue* args) { Directory_Destroy(Arg_GetString(args, 0)); }

// No file on this platform has attribute bits.
void F_FileAttributes(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Both arguments are fetched and their values dropped, so the result is 0 for a missing file
    // too.
    Arg_GetString(args, 0);
    Arg_GetInt32(args, 1);
    RValue_InitReal(&result, 0);
}

void F_FileFindFirst(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* mask = Arg_GetString(args, 0);
    // The second argument is fetched but has no effect on the search; the mask alone decides what
    // is found.
    Arg_GetReal(args, 1);
    ReturnString(result, FileFind_First(mask));
}

// Takes no handle, so it continues the search that FileFind_First began. That state is shared, so
// scripts can't tell two searches apart by anything they pass.
void F_FileFindNext(RValue& result, CInstance*, CInstance*, int, RValue*) { ReturnString(result, FileFind_Next()); }

void F_FileFindClose(RValue&, CInstance*, CInstance*, int, RValue*) { FileFind_Close(); }

void F_FilenameName(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ReturnString(result, FileName_Name(Arg_GetString(args, 0)));
}

void F_FilenamePath(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ReturnString(result, FileName_Path(Arg_GetString(args, 0)));
}

void F_FilenameDir(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ReturnString(result, FileName_Dir(Arg_GetString(args, 0)));
}

// This platform has no drive letters: the name is its own drive part.
void F_FilenameDrive(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // The returned pointer becomes a temporary std::string, which lives until the call ends.
    ReturnString(result, Arg_GetString(args, 0));
}

void F_FilenameExt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ReturnString(result, FileName_Ext(Arg_GetString(args, 0)));
}

// Argument 0 is the name and argument 1 the new extension; the script's own string is not changed,
// as the new name comes back as the result.
void F_FilenameChangeExt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ReturnString(result, FileName_ChangeExt(Arg_GetString(args, 0), Arg_GetString(args, 1)));
}

void F_ParameterCount(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitReal(&result, Parameter_Count()); }

void F_ParameterString(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* token = Parameter_Get(Arg_GetInt32(args, 0));
    // An index without a parameter gives null, which becomes an empty string. A script can't tell
    // that from a parameter that is itself empty.
    ReturnString(result, token != nullptr ? token : "");
}

// A variable that isn't set and one set to nothing both come back as an empty string.
void F_EnvironmentGetVariable(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    char* value = OS_GetEnvironmentVariable(Arg_GetString(args, 0));
    ReturnString(result, value != nullptr ? value : "");
    // The buffer belongs to this function, and is freed only after ReturnString has made its copy.
    // This line also runs when value is null.
    MemoryManager::Free(value);
}

// As the handlers don't check how many arguments came, each count must match what its handler
// reads. file_attributes and file_find_first count 2 although the second value goes unused.
constexpr BuiltinTableEntry kSystemBuiltins[] = {
    {"file_exists", F_FileExists, 1},
    {"file_delete", F_FileDelete, 1},
    {"file_rename", F_FileRename, 2},
    {"file_copy", F_FileCopy, 2},
    {"directory_exists", F_DirectoryExists, 1},
    {"directory_create", F_DirectoryCreate, 1},
    {"directory_destroy", F_DirectoryDestroy, 1},
    {"file_attributes", F_FileAttributes, 2},
    {"file_find_first", F_FileFindFirst, 2},
    {"file_find_next", F_FileFindNext, 0},
    {"file_find_close", F_FileFindClose, 0},
    {"filename_name", F_FilenameName, 1},
    {"filename_path", F_FilenamePath, 1},
    {"filename_dir", F_FilenameDir, 1},
    {"filename_drive", F_FilenameDrive, 1},
    {"filename_ext", F_FilenameExt, 1},
    {"filename_change_ext", F_FilenameChangeExt, 2},
    {"parameter_count", F_ParameterCount, 0},
    {"parameter_string", F_ParameterString, 1},
    {"environment_get_variable", F_EnvironmentGetVariable, 1},
};

}  // namespace

void File_RegisterSystemBuiltins() { Builtin_RegisterTable(kSystemBuiltins); }
