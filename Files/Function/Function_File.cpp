// The binary and text file built-ins, and the registration of every file
// built-in.
#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/File_Slots.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_File.h"
#include "Platform/MemoryManager.h"
#include <cstring>

namespace {

// Puts the binary and text file functions within reach of scripts. Each handler reads its
// arguments, calls one FileBin or FileText function and stores the answer in result. No file state
// is kept here: the number an open call returns is what the script passes back as the first
// argument of later calls. ReturnText leaves result as the caller set it when there is no text.
// InitFileFunctions clears the slots and then registers this table along with the ini, system, zip
// and http ones.
void ReturnText(RValue& result, const char* text) {
    if (text != nullptr) RValue_AssignString(&result, text);
}

void F_FileBinOpen(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, FileBin_Open(Arg_GetString(args, 0), Arg_GetInt32(args, 1)));
}

void F_FileBinRewrite(RValue&, CInstance*, CInstance*, int, RValue* args) { FileBin_Rewrite(Arg_GetInt32(args, 0)); }

void F_FileBinClose(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, FileBin_Close(Arg_GetInt32(args, 0)));
}

// Sets no result, like the other handlers whose result parameter is unnamed; the script gets
// whatever the caller put there beforehand.
void F_FileBinSeek(RValue&, CInstance*, CInstance*, int, RValue* args) {
    FileBin_Seek(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

void F_FileBinPosition(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Script numbers are doubles, which hold whole numbers exactly up to 9007199254740992 (2 to
    // the power 53), so ordinary file offsets lose nothing in the cast.
    RValue_InitReal(&result, static_cast<double>(FileBin_Position(Arg_GetInt32(args, 0))));
}

void F_FileBinSize(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, static_cast<double>(FileBin_Size(Arg_GetInt32(args, 0))));
}

void F_FileBinReadByte(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, FileBin_ReadByte(Arg_GetInt32(args, 0)));
}

void F_FileBinWriteByte(RValue&, CInstance*, CInstance*, int, RValue* args) {
    FileBin_WriteByte(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

void F_FileTextOpenRead(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, FileText_OpenRead(Arg_GetString(args, 0)));
}

// A number is not turned into text here: passing 5 hands over a null pointer, not the text "5".
// FileText_OpenFromString therefore has to accept null.
void F_FileTextOpenFromString(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Only a string value is text to read; anything else is a misuse.
    RValue_InitReal(&result, FileText_OpenFromString(RValue_IsString(&args[0]) ? Arg_GetString(args, 0) : nullptr));
}

void F_FileTextOpenWrite(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, FileText_OpenWrite(Arg_GetString(args, 0)));
}

void F_FileTextOpenAppend(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, FileText_OpenAppend(Arg_GetString(args, 0)));
}

void F_FileTextClose(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, FileText_Close(Arg_GetInt32(args, 0)));
}

// A null from the read leaves result untouched, which differs from an empty string, since that is
// assigned.
void F_FileTextReadString(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ReturnText(result, FileText_ReadString(Arg_GetInt32(args, 0)));
}

void F_FileTextReadReal(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, FileText_ReadReal(Arg_GetInt32(args, 0)));
}

// One copy of the line, straight from the file's bytes into the string.
void F_FileTextReadLine(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* line = nullptr;
    size_t length = 0;
    // On failure the result is left as it was. On success line is used together with length, as
    // the bytes are not taken to end in a zero.
    if (!FileText_ReadLine(Arg_GetInt32(args, 0), &line, &length)) return;
    // One byte more than the line for the closing zero: a line of 3 bytes takes 4, and text[3]
    // ends it.
    auto* text = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    if (text == nullptr) return;
    std::memcpy(text, line, length);
    text[length] = '\0';
    // The old result is released only now, after the last step that can fail, so an early return
    // leaves it whole.
    RValue_Free(&result);
    // The string takes over the buffer, so text must not be freed here. The length passed leaves
    // out the closing zero.
    result.str = SharedString_Adopt(text, static_cast<uint32_t>(length));
    result.kind = KIND_STRING;
}

void F_FileTextEof(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, FileText_Eof(Arg_GetInt32(args, 0)));
}

void F_FileTextEoln(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, FileText_Eoln(Arg_GetInt32(args, 0)));
}

void F_FileTextWriteString(RValue&, CInstance*, CInstance*, int, RValue* args) {
    FileText_WriteString(Arg_GetInt32(args, 0), Arg_GetString(args, 1));
}

// The number goes on as a double; turning it into text is left to FileText_WriteReal.
void F_FileTextWriteReal(RValue&, CInstance*, CInstance*, int, RValue* args) {
    FileText_WriteReal(Arg_GetInt32(args, 0), Arg_GetReal(args, 1));
}

void F_FileTextWriteLine(RValue&, CInstance*, CInstance*, int, RValue* args) { FileText_WriteLine(Arg_GetInt32(args, 0)); }

// The handlers ignore their argument count, so a count here must cover the highest index its
// handler reads: file_bin_seek reads args[0] and args[1] and has 2.
constexpr BuiltinTableEntry kSlotBuiltins[] = {
    {"file_bin_open", F_FileBinOpen, 2},
    {"file_bin_rewrite", F_FileBinRewrite, 1},
    {"file_bin_close", F_FileBinClose, 1},
    {"file_bin_seek", F_FileBinSeek, 2},
    {"file_bin_position", F_FileBinPosition, 1},
    {"file_bin_size", F_FileBinSize, 1},
    {"file_bin_read_byte", F_FileBinReadByte, 1},
    {"file_bin_write_byte", F_FileBinWriteByte, 2},
    {"file_text_open_read", F_FileTextOpenRead, 1},
    {"file_text_open_from_string", F_FileTextOpenFromString, 1},
    {"file_text_open_write", F_FileTextOpenWrite, 1},
    {"file_text_open_append", F_FileTextOpenAppend, 1},
    {"file_text_close", F_FileTextClose, 1},
    {"file_text_read_string", F_FileTextReadString, 1},
    {"file_text_read_real", F_FileTextReadReal, 1},
    {"file_text_readln", F_FileTextReadLine, 1},
    {"file_text_eof", F_FileTextEof, 1},
    {"file_text_eoln", F_FileTextEoln, 1},
    {"file_text_write_string", F_FileTextWriteString, 2},
    {"file_text_write_real", F_FileTextWriteReal, 2},
    {"file_text_writeln", F_FileTextWriteLine, 1},
};

}  // namespace

void File_RegisterSlotBuiltins() { Builtin_RegisterTable(kSlotBuiltins); }

// The slots are reset before any built-in that uses them is registered. Keep the order of the
// calls, which Function_File.h also states.
void InitFileFunctions() {
    File_ResetSlots();
    File_RegisterSlotBuiltins();
    File_RegisterIniBuiltins();
    File_RegisterSystemBuiltins();
    File_RegisterZipBuiltins();
    File_RegisterHttpBuiltins();
}
