// The zip archive built-ins and load_csv.
#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/ZZZipFile.h"
#include "Files/Buffer/Zip_Unzip.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_File.h"
#include "Files/Support/Support_CSV.h"

namespace {

void F_ZipUnzip(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Unzip_ToDirectory(Arg_GetString(args, 0), Arg_GetString(args, 1)));
}

void F_ZipUnzipAsync(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, UnzipAsync_Start(Arg_GetString(args, 0), Arg_GetString(args, 1)));
}

void F_ZipCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    int32_t level = argc >= 1 ? Arg_GetInt32(args, 0) : 0;
    if (level < 0 || level > 9) {
        g_RunnerConsole->Output(
            "zip_create() - compression level must be between 0 and 9 but specified value was %d - reverting to default\n",
            level);
        level = 0;
    }
    result.obj = new ZZZipFile(level);
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

void F_ZipAddFile(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 3, -1, "zip_add_file() - wrong number of arguments passed to function")) return;
    ZZZipFile* zip = ZipFile_Of(&args[0]);
    if (zip == nullptr) {
        RuntimeError_Report("zip_add_file() - first argument should be zip file object");
    } else if (!RValue_IsString(&args[1])) {
        RuntimeError_Report("zip_add_file() - second argument should be path to destination location in zip file");
    } else if (!RValue_IsString(&args[2])) {
        RuntimeError_Report("zip_add_file() - third argument should be path to source file");
    } else {
        const int32_t level = argc >= 4 ? Arg_GetInt32(args, 3) : 0;
        RValue_InitReal(&result, ZipFile_Add(zip, Arg_GetString(args, 1), Arg_GetString(args, 2), level));
    }
}

void F_ZipSave(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (AsyncGroup_IsOpen()) {
        RuntimeError_Report("zip_save() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
        return;
    }
    if (!Arg_CheckCount(argc, 2, 2, "zip_save() - wrong number of arguments passed to function")) return;
    ZZZipFile* zip = ZipFile_Of(&args[0]);
    if (zip == nullptr) {
        RuntimeError_Report("zip_save() - first argument should be zip file object");
    } else if (!RValue_IsString(&args[1])) {
        RuntimeError_Report("zip_save() - second argument should be output path");
    } else {
        RValue_InitReal(&result, ZipFile_Save(zip, Arg_GetString(args, 1)));
    }
}

void F_LoadCsv(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!RValue_IsString(&args[0])) {
        RuntimeError_Report("load_csv - parameter should be a filename");
        return;
    }
    RValue_InitReal(&result, CSV_Load(Arg_GetString(args, 0)));
}

constexpr BuiltinTableEntry kZipBuiltins[] = {
    {"zip_unzip", F_ZipUnzip, 2},
    {"zip_unzip_async", F_ZipUnzipAsync, 2},
    {"zip_create", F_ZipCreate, -1},
    {"zip_add_file", F_ZipAddFile, 3},
    {"zip_save", F_ZipSave, 2},
    {"load_csv", F_LoadCsv, 1},
};

}  // namespace

void File_RegisterZipBuiltins() { Builtin_RegisterTable(kZipBuiltins); }
