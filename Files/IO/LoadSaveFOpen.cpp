/*
 * Offers stdio-like handles on files held wholly in memory. Opening loads the content into the
 * handle's buffer, reads, writes and seeks then work on that buffer, and LoadSaveFile_Close stores
 * a writable handle's content under its path. Written data therefore reaches the file only at the
 * close. The functions that take a handle accept a null one.
 */
#include "Files/IO/LoadSaveFOpen.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/LoadSaveFOpenBuffer.h"
#include "Platform/MemoryManager.h"
#include <cctype>
#include <cstdlib>
#include <cstring>

struct LoadSaveFile {
    LoadSaveBuffer buffer;
    bool textMode;
    char* path;  // only for writable handles
    bool writable;
};

namespace {

// No constructor runs, and a handle from LoadSaveFile_FromBytes never has its path or flags set,
// so the memory has to come back zeroed.
LoadSaveFile* NewHandle() {
    return static_cast<LoadSaveFile*>(MemoryManager::Alloc(sizeof(LoadSaveFile), __FILE__, __LINE__, true));
}

bool HasLetter(const char* mode, char letter) { return std::strchr(mode, letter) != nullptr; }

// Characters a number parse may take; the parse never reads beyond them.
bool MayBeInNumber(uint8_t c) { return std::isalnum(c) || c == '.' || c == '+' || c == '-'; }

}  // namespace

// Modes with 'r' or 'a' load existing content; 'a', '+' or 'w' make the handle writable. A missing
// file thus gives null for "r" but an empty writable handle for "r+" or "a", while "w" starts
// empty without looking for old content.
LoadSaveFile* LoadSaveFile_Open(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    LoadSaveFile* file = nullptr;
    if (HasLetter(mode, 'r') || HasLetter(mode, 'a')) {
        uint32_t size = 0;
        uint8_t* data = LoadSave_ReadBundleFile(path, &size);
        // The save is tried only when the bundle yields nothing, so a bundled file hides a save of
        // the same path.
        if (data == nullptr) data = LoadSave_ReadSaveFile(path, &size);
        if (data != nullptr) {
            file = NewHandle();
            if (file != nullptr && !file->buffer.Load(data, size)) {
                MemoryManager::Free(file);
                file = nullptr;
            }
            // Text mode starts behind a UTF-8 byte order mark. The size test keeps the comparison
            // of three bytes inside the data.
            if (file != nullptr && HasLetter(mode, 't') && size > 2 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
                file->buffer.Seek(0, 3);
            }
            MemoryManager::Free(data);
        }
    }
    if (HasLetter(mode, 'a') || HasLetter(mode, '+') || HasLetter(mode, 'w')) {
        if (file == nullptr) {
            file = NewHandle();
            if (file == nullptr) return nullptr;
        } else if (HasLetter(mode, 'a')) {
            file->buffer.Seek(2, 0);
        }
        file->buffer.RaiseUsedToPosition();
        file->path = MemoryManager_StrDup(path);
        file->writable = true;
    }
    if (file != nullptr) file->textMode = HasLetter(mode, 't');
    return file;
}

LoadSaveFile* LoadSaveFile_FromBytes(const void* bytes, uint32_t size) {
    LoadSaveFile* file = NewHandle();
    if (file != nullptr && !file->buffer.Load(static_cast<const uint8_t*>(bytes), size)) {
        MemoryManager::Free(file);
        return nullptr;
    }
    return file;
}

// The handle is gone afterwards whether or not the write succeeded. False is also the answer for a
// read-only handle, so it does not by itself mean a failed write.
bool LoadSaveFile_Close(LoadSaveFile* file) {
    if (file == nullptr) return false;
    bool written = false;
    if (file->writable && file->path != nullptr) {
        // The length stored is used, not the size that the reading functions take as the end.
        written = LoadSave_WriteFile(file->path, file->buffer.data, static_cast<size_t>(file->buffer.used));
    }
    MemoryManager::Free(file->path);
    file->buffer.Release();
    MemoryManager::Free(file);
    return written;
}

int64_t LoadSaveFile_Tell(const LoadSaveFile* file) { return file != nullptr ? file->buffer.position : 0; }

int64_t LoadSaveFile_Seek(LoadSaveFile* file, int64_t offset, int origin) {
    return file != nullptr ? file->buffer.Seek(origin, offset) : 0;
}

// True as soon as the position reaches the end, unlike feof, which needs a read to fail first.
bool LoadSaveFile_Eof(const LoadSaveFile* file) { return file == nullptr || file->buffer.position >= file->buffer.size; }

bool LoadSaveFile_Eoln(const LoadSaveFile* file) {
    // The end of the data counts as a line end, and testing it first keeps the index below in
    // range.
    if (LoadSaveFile_Eof(file)) return true;
    const uint8_t c = file->buffer.data[file->buffer.position];
    return c == '\r' || c == '\n';
}

int LoadSaveFile_GetC(LoadSaveFile* file) {
    if (file == nullptr) return -1;
    if (LoadSaveFile_Eof(file)) {
        // The position moves even at the end: with 3 bytes, the fourth call returns -1 and leaves
        // it at 4.
        ++file->buffer.position;
        return -1;
    }
    // Bytes come back signed: 0xE9 gives -23, and 0xFF gives -1 just as the end does, so callers
    // tell those two apart with LoadSaveFile_Eof before reading.
    return static_cast<int8_t>(file->buffer.data[file->buffer.position++]);
}

// Returns the characters the number took, without the white space skipped before it. For "
// 12.5abc" the run is "12.5abc", strtod takes 4 characters and the position ends at 6. When no
// number is found the result is 0 and out is untouched, but the white space stays skipped.
int LoadSaveFile_ReadReal(LoadSaveFile* file, double* out) {
    if (file == nullptr) return 0;
    LoadSaveBuffer& b = file->buffer;
    while (b.position < b.size && std::isspace(b.data[b.position])) ++b.position;
    int64_t run = 0;
    while (b.position + run < b.size && MayBeInNumber(b.data[b.position + run])) ++run;
    if (run == 0) return 0;
    // The parse works on a terminated copy, so it stops at the end of the
    // data even when the file has no terminator.
    char local[128];
    // A run of up to 127 characters fits the local array with its terminator; a longer one is
    // allocated and must be freed after the parse.
    char* text = run < static_cast<int64_t>(sizeof local)
                     ? local
                     : static_cast<char*>(MemoryManager::Alloc(static_cast<uint64_t>(run) + 1, __FILE__, __LINE__, false));
    if (text == nullptr) return 0;
    std::memcpy(text, b.data + b.position, static_cast<size_t>(run));
    text[run] = '\0';
    char* end = text;
    const double value = std::strtod(text, &end);
    const int consumed = static_cast<int>(end - text);
    if (text != local) MemoryManager::Free(text);
    if (consumed > 0 && out != nullptr) *out = value;
    b.position += consumed;
    return consumed;
}

// The pointer leads into the handle's own buffer, so it must not be freed or used after the close.
// size must not be null.
const uint8_t* LoadSaveFile_Bytes(const LoadSaveFile* file, int64_t* size) {
    *size = file != nullptr ? file->buffer.size : 0;
    return file != nullptr ? file->buffer.data : nullptr;
}

size_t LoadSaveFile_Read(void* destination, size_t size, size_t count, LoadSaveFile* file) {
    return file != nullptr ? file->buffer.ReadRaw(destination, size, count) : 0;
}

size_t LoadSaveFile_Write(const void* source, size_t size, size_t count, LoadSaveFile* file) {
    return file != nullptr ? file->buffer.WriteRaw(source, size, count) : 0;
}

// Writes each '\n' that lacks a '\r' before it as "\r\n" and leaves existing pairs alone:
// "a\nb\r\n" has one bare newline, so its 5 bytes become 6. The count returned includes the added
// characters.
size_t LoadSaveFile_WriteText(LoadSaveFile* file, const char* text) {
    if (file == nullptr || text == nullptr) return 0;
    const size_t length = std::strlen(text);
    size_t bare = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++bare;
    }
    // Nothing to change, so the text goes out without a copy.
    if (bare == 0) return LoadSaveFile_Write(text, 1, length, file);
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + bare + 1, __FILE__, __LINE__, false));
    if (copy == nullptr) return 0;
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) copy[out++] = '\r';
        copy[out++] = text[i];
    }
    const size_t written = LoadSaveFile_Write(copy, 1, out, file);
    MemoryManager::Free(copy);
    return written;
}

// The callback runs even when the file cannot be read, then with null and size 0. True means only
// that it was called.
bool LoadSave_ProcessBundleFile(const char* path, LoadSaveBundleCallback callback, void* user) {
    if (path == nullptr || callback == nullptr) return false;
    uint32_t size = 0;
    uint8_t* data = LoadSave_ReadBundleFile(path, &size);
    callback(data, data != nullptr ? size : 0, user);
    return true;
}
