#pragma once
// Files that scripts open by number: up to 31 binary and, apart from them,
// 31 text files at a time. An open file lives in memory (a buffered file
// handle); its bytes reach the save area when it is closed. Misuse is a
// runtime error through the error hook; a file that cannot be opened is a
// log line and -1.
#include <cstddef>
#include <cstdint>

constexpr int32_t FILE_SLOT_COUNT = 31;

// Forgets every slot without closing anything (registration does this).
void File_ResetSlots();
// Shutdown: every binary and every text file still open is written back and
// closed, so nothing a game wrote is lost when it ends with files open.
void File_CloseAllSlots();

// Binary files. Modes: 0 read, 1 write (starts empty), anything else read
// and write.
int32_t FileBin_Open(const char* name, int32_t mode);
void FileBin_Rewrite(int32_t file);
// 1 when the content was written back, else 0.
int32_t FileBin_Close(int32_t file);
void FileBin_Seek(int32_t file, int64_t position);
int64_t FileBin_Position(int32_t file);
int64_t FileBin_Size(int32_t file);
int32_t FileBin_ReadByte(int32_t file);
void FileBin_WriteByte(int32_t file, int32_t byte);

// Text files. Null text in FileText_OpenFromString means the argument was
// not a string.
int32_t FileText_OpenRead(const char* name);
int32_t FileText_OpenFromString(const char* text);
int32_t FileText_OpenWrite(const char* name);
int32_t FileText_OpenAppend(const char* name);
int32_t FileText_Close(int32_t file);
// The read functions answer a text valid until the next read (null when the
// file is not open for reading, after the error was reported).
const char* FileText_ReadString(int32_t file);
// The next line with its line end, in place in the file's bytes: valid until
// the file is written or closed. False when the file is not open for reading.
bool FileText_ReadLine(int32_t file, const char** line, size_t* length);
double FileText_ReadReal(int32_t file);
int32_t FileText_Eof(int32_t file);
int32_t FileText_Eoln(int32_t file);
void FileText_WriteString(int32_t file, const char* text);
void FileText_WriteReal(int32_t file, double value);
void FileText_WriteLine(int32_t file);
