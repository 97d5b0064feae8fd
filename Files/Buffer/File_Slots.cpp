/*
 * Keeps two separate tables of files that scripts address by number, one binary and one text. An
 * open picks the lowest free number, maps the script's name to a path, and fills the slot only
 * once it has a handle, so a failed open leaves the number free. Later calls look the slot up
 * again by number and check its state before touching the handle. Closing empties the slot and
 * makes its number available again. Text read as a string is kept in one buffer shared by all
 * files, so the next such read replaces it.
 */
#include "Files/Buffer/File_Slots.h"
#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/IO/LoadSaveFOpen.h"
#include "Platform/MemoryManager.h"
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A slot counts as taken by inUse and not by its handle, which can be null while the slot is in
// use. The path is kept so that FileBin_Rewrite can open the same file again.
struct BinarySlot {
    std::string path;
    LoadSaveFile* handle = nullptr;
    int32_t mode = 0;
    bool inUse = false;
};

enum TextState : int32_t { TEXT_CLOSED = 0, TEXT_READING = 1, TEXT_WRITING = 2 };

// The state alone decides whether the slot is free and which direction of access is allowed.
struct TextSlot {
    std::string path;
    LoadSaveFile* handle = nullptr;
    TextState state = TEXT_CLOSED;
};

// Index 0 is never used: scripts number files from 1.
BinarySlot g_Binary[FILE_SLOT_COUNT + 1];
TextSlot g_Text[FILE_SLOT_COUNT + 1];
// The text the last read answered.
std::string g_ReadText;

bool InRange(int32_t file) { return file >= 1 && file <= FILE_SLOT_COUNT; }

// Finds the lowest free number but does not reserve it: the caller must fill the slot itself, or
// the next call answers the same number. The predicate lets both tables share the search although
// they mark a free slot differently.
template <typename Slot, typename Free>
int32_t ChooseSlot(Slot (&slots)[FILE_SLOT_COUNT + 1], Free isFree) {
    for (int32_t i = 1; i <= FILE_SLOT_COUNT; ++i) {
        if (isFree(slots[i])) {
            slots[i].path.clear();
            return i;
        }
    }
    ErrorHook_Report("Cannot open another file (maximum exceeded).");
    return -1;
}

// "" for a name that maps to no file: empty, or leaving its root.
std::string SavePath(const char* name) {
    char mapped[LOADSAVE_PATH_SIZE];
    if (name == nullptr || name[0] == '\0' || LoadSave_GetSavePath(mapped, name) != 0) return "";
    return mapped;
}

std::string BundlePath(const char* name) {
    char mapped[LOADSAVE_PATH_SIZE];
    if (name == nullptr || name[0] == '\0' || LoadSave_GetBundlePath(mapped, name) != 0) return "";
    return mapped;
}

// Where a file to read lives: the save area first, then the bundle; "" when
// neither has it.
std::string ExistingPath(const char* name) {
    // The path is taken from the root that has the file, so a saved file hides a bundle file of
    // the same name.
    if (LoadSave_SaveFileExists(name)) return SavePath(name);
    if (LoadSave_BundleFileExists(name)) return BundlePath(name);
    return "";
}

// Answers null without reporting, so that each caller can word its own error.
BinarySlot* OpenBinary(int32_t file) {
    if (InRange(file) && g_Binary[file].inUse) return &g_Binary[file];
    return nullptr;
}

// A number out of range, a closed slot and a file open in the other direction all end in the same
// report, chosen by the direction asked for. Callers only need to test for null.
TextSlot* TextIn(int32_t file, TextState state) {
    if (InRange(file) && g_Text[file].state == state) return &g_Text[file];
    ErrorHook_Report(state == TEXT_READING ? "File is not opened for reading." : "File not opened for writing.");
    return nullptr;
}

// The failure line names the mapped path, or the script's name when the
// name maps to no file at all (a refused name).
int32_t OpenText(const std::string& path, const char* name, const char* mode, TextState state, int32_t slot) {
    LoadSaveFile* handle = path.empty() ? nullptr : LoadSaveFile_Open(path.c_str(), mode);
    if (handle != nullptr) {
        // Reached only with a handle, so the slot stays closed when the open fails.
        g_Text[slot] = TextSlot{path, handle, state};
        return slot;
    }
    g_RunnerConsole->Output("ERROR!!! :: Failed to open file: %s\n",
                            !path.empty() ? path.c_str() : name != nullptr ? name : "");
    return -1;
}

bool IsLineEnd(uint8_t c) { return c == '\r' || c == '\n'; }

}  // namespace

void File_ResetSlots() {
    for (BinarySlot& slot : g_Binary) slot = BinarySlot{};
    for (TextSlot& slot : g_Text) slot = TextSlot{};
}

void File_CloseAllSlots() {
    for (BinarySlot& slot : g_Binary) {
        // A slot that was never opened, including the unused index 0, has a null handle and is
        // only reset.
        if (slot.handle != nullptr) LoadSaveFile_Close(slot.handle);
        slot = BinarySlot{};
    }
    for (TextSlot& slot : g_Text) {
        if (slot.handle != nullptr) LoadSaveFile_Close(slot.handle);
        slot = TextSlot{};
    }
}

int32_t FileBin_Open(const char* name, int32_t mode) {
    const int32_t file = ChooseSlot(g_Binary, [](const BinarySlot& s) { return !s.inUse; });
    if (file < 0) return -1;
    std::string path = ExistingPath(name);
    // A name found in neither root gets its save-area path, so that the write modes can create the
    // file there.
    if (path.empty()) path = SavePath(name);
    const char* letters = mode == 0 ? "rb" : mode == 1 ? "wb" : "rw";
    if (mode != 0) File_CreateParentDirectory(path.c_str());
    // An empty path, from a name that maps nowhere, is never opened and takes the same failure
    // route as an open that fails.
    LoadSaveFile* handle = path.empty() ? nullptr : LoadSaveFile_Open(path.c_str(), letters);
    if (handle == nullptr) {
        g_RunnerConsole->Output("Error opening binary file %s\n", name != nullptr ? name : "");
        return -1;
    }
    g_Binary[file] = BinarySlot{path, handle, mode, true};
    return file;
}

void FileBin_Rewrite(int32_t file) {
    BinarySlot* slot = OpenBinary(file);
    if (slot == nullptr) {
        ErrorHook_Report("Trying to rewrite unopened file.");
        return;
    }
    LoadSaveFile_Close(slot->handle);
    slot->handle = LoadSaveFile_Open(slot->path.c_str(), "wb+");
    LoadSaveFile_Seek(slot->handle, 0, 0);
    // From here the file counts as opened for writing whatever mode it had: FileBin_WriteByte
    // accepts it and FileBin_ReadByte reports an error.
    slot->mode = 1;
}

int32_t FileBin_Close(int32_t file) {
    BinarySlot* slot = OpenBinary(file);
    if (slot == nullptr) {
        ErrorHook_Report("Trying to close unopened file.");
        return 0;
    }
    // The result is taken before the slot is emptied, and the slot is emptied either way, so the
    // number is free again even when 0 is answered.
    const bool written = LoadSaveFile_Close(slot->handle);
    *slot = BinarySlot{};
    return written ? 1 : 0;
}

namespace {
// The handle is tested as well as inUse because FileBin_Rewrite stores whatever its reopening
// gave, which leaves a slot in use with a null handle when that failed.
BinarySlot* OpenedOrReport(int32_t file) {
    BinarySlot* slot = OpenBinary(file);
    if (slot == nullptr || slot->handle == nullptr) {
        ErrorHook_Report("File is not opened.");
        return nullptr;
    }
    return slot;
}
}  // namespace

void FileBin_Seek(int32_t file, int64_t position) {
    if (BinarySlot* slot = OpenedOrReport(file)) LoadSaveFile_Seek(slot->handle, position, 0);
}

int64_t FileBin_Position(int32_t file) {
    BinarySlot* slot = OpenedOrReport(file);
    return slot != nullptr ? LoadSaveFile_Tell(slot->handle) : 0;
}

int64_t FileBin_Size(int32_t file) {
    BinarySlot* slot = OpenedOrReport(file);
    if (slot == nullptr) return 0;
    int64_t size = 0;
    // Called only for the size it stores; the pointer to the bytes is not needed.
    LoadSaveFile_Bytes(slot->handle, &size);
    return size;
}

int32_t FileBin_ReadByte(int32_t file) {
    BinarySlot* slot = OpenedOrReport(file);
    if (slot == nullptr) return 0;
    // A file opened only for writing and the end of the file give the same error and a 0, so the
    // value alone does not tell a failure from a real zero byte.
    if ((slot->mode != 0 && slot->mode != 2) || LoadSaveFile_Eof(slot->handle)) {
        ErrorHook_Report("Error reading byte.");
        return 0;
    }
    return LoadSaveFile_GetC(slot->handle) & 0xFF;
}

void FileBin_WriteByte(int32_t file, int32_t byte) {
    BinarySlot* slot = OpenedOrReport(file);
    // Writing to a file opened for reading is dropped silently, while an unopened file has already
    // been reported by the lookup.
    if (slot == nullptr || (slot->mode != 1 && slot->mode != 2)) return;
    // Only the low eight bits are stored: 256 becomes 0 and -1 becomes 255.
    const uint8_t low = static_cast<uint8_t>(byte);
    LoadSaveFile_Write(&low, 1, 1, slot->handle);
}

int32_t FileText_OpenRead(const char* name) {
    const int32_t file = ChooseSlot(g_Text, [](const TextSlot& s) { return s.state == TEXT_CLOSED; });
    if (file < 0) return -1;
    const std::string path = ExistingPath(name);
    if (path.empty()) {
        g_RunnerConsole->Output("ERROR!!! :: Failed to open file: %s\n", name != nullptr ? name : "");
        return -1;
    }
    return OpenText(path, name, "rt", TEXT_READING, file);
}

int32_t FileText_OpenFromString(const char* text) {
    const int32_t file = ChooseSlot(g_Text, [](const TextSlot& s) { return s.state == TEXT_CLOSED; });
    if (file < 0) return -1;
    if (text == nullptr) {
        g_RunnerConsole->Output("ERROR!!! :: wrong type for filename\n");
        return -1;
    }
    LoadSaveFile* handle = LoadSaveFile_FromBytes(text, static_cast<uint32_t>(std::strlen(text)));
    if (handle == nullptr) return -1;
    // The path is only a label here, since the content comes from the given text and not from a
    // file.
    g_Text[file] = TextSlot{"FileFromString", handle, TEXT_READING};
    return file;
}

int32_t FileText_OpenWrite(const char* name) {
    const int32_t file = ChooseSlot(g_Text, [](const TextSlot& s) { return s.state == TEXT_CLOSED; });
    if (file < 0) return -1;
    const std::string path = SavePath(name);
    // Missing folders are made first, so that a name such as "logs/a.txt" can be opened before
    // "logs" exists.
    File_CreateParentDirectory(path.c_str());
    return OpenText(path, name, "w", TEXT_WRITING, file);
}

int32_t FileText_OpenAppend(const char* name) {
    const int32_t file = ChooseSlot(g_Text, [](const TextSlot& s) { return s.state == TEXT_CLOSED; });
    if (file < 0) return -1;
    const std::string path = SavePath(name);
    // The copy is made only while the save area has no such file; copying again later would
    // overwrite what earlier appends had added.
    if (!LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name)) {
        // Appending to a bundle file starts from a save-area copy of it.
        uint32_t size = 0;
        if (uint8_t* bytes = LoadSave_ReadBundleFile(name, &size)) {
            LoadSave_WriteFile(name, bytes, size);
            MemoryManager::Free(bytes);
        }
    }
    File_CreateParentDirectory(path.c_str());
    return OpenText(path, name, "a+", TEXT_WRITING, file);
}

int32_t FileText_Close(int32_t file) {
    if (!InRange(file)) {
        ErrorHook_Report("Trying to close text file that has not been opened.");
        return 0;
    }
    TextSlot& slot = g_Text[file];
    // The state test comes first so that a closed slot's null handle is never passed on. Closing a
    // number that is in range but not open answers 0 without an error, unlike a number out of
    // range.
    const bool written = slot.state != TEXT_CLOSED && LoadSaveFile_Close(slot.handle);
    slot = TextSlot{};
    return written ? 1 : 0;
}

// Reads up to the next '\r' or '\n' and leaves the position on it. With "ab\ncd" the first call
// gives "ab" and stops at 2; a second call gives "" and stays at 2, until FileText_ReadLine moves
// past the line end.
const char* FileText_ReadString(int32_t file) {
    TextSlot* slot = TextIn(file, TEXT_READING);
    if (slot == nullptr) return nullptr;
    int64_t size = 0;
    const uint8_t* bytes = LoadSaveFile_Bytes(slot->handle, &size);
    const int64_t start = LoadSaveFile_Tell(slot->handle);
    // The start may already lie beyond the size, because reads at the end move the position past
    // it; the lengths below are clamped for that case.
    int64_t end = start;
    while (end < size && !IsLineEnd(bytes[end])) ++end;
    g_ReadText.assign(reinterpret_cast<const char*>(bytes) + (start < size ? start : size),
                      static_cast<size_t>(end > start ? end - start : 0));
    // The line end stays unread; at the end of the text the failed read
    // still moves one past it.
    LoadSaveFile_Seek(slot->handle, end < size ? end : (start > size ? start : size) + 1, 0);
    return g_ReadText.c_str();
}

bool FileText_ReadLine(int32_t file, const char** line, size_t* length) {
    TextSlot* slot = TextIn(file, TEXT_READING);
    if (slot == nullptr) return false;
    int64_t size = 0;
    const uint8_t* bytes = LoadSaveFile_Bytes(slot->handle, &size);
    const int64_t start = LoadSaveFile_Tell(slot->handle);
    *line = "";
    *length = 0;
    // At the end the call still succeeds, with length 0. A blank line has at least its '\n' and so
    // a length of 1 or more, which lets the caller tell the two apart.
    if (start >= size) {
        LoadSaveFile_Seek(slot->handle, start + 1, 0);
        return true;
    }
    // Only '\n' ends a line here, so a '\r' before it stays in the line. With "ab\ncd" the feed is
    // at 2, end is 3 and the length 3; the next call runs to the size and gives the 2 bytes "cd".
    const void* feed = std::memchr(bytes + start, '\n', static_cast<size_t>(size - start));
    const int64_t end = feed != nullptr ? static_cast<const uint8_t*>(feed) - bytes + 1 : size;
    *line = reinterpret_cast<const char*>(bytes) + start;
    *length = static_cast<size_t>(end - start);
    LoadSaveFile_Seek(slot->handle, end, 0);
    return true;
}

double FileText_ReadReal(int32_t file) {
    TextSlot* slot = TextIn(file, TEXT_READING);
    double value = 0;
    // Without an open file the value stays at its initial 0.
    if (slot != nullptr) LoadSaveFile_ReadReal(slot->handle, &value);
    return value;
}

int32_t FileText_Eof(int32_t file) {
    TextSlot* slot = TextIn(file, TEXT_READING);
    // A 0 means either that the end is not reached or that the file is not open for reading; only
    // the reported error tells them apart.
    return slot != nullptr && LoadSaveFile_Eof(slot->handle) ? 1 : 0;
}

int32_t FileText_Eoln(int32_t file) {
    TextSlot* slot = TextIn(file, TEXT_READING);
    return slot != nullptr && LoadSaveFile_Eoln(slot->handle) ? 1 : 0;
}

void FileText_WriteString(int32_t file, const char* text) {
    if (TextSlot* slot = TextIn(file, TEXT_WRITING)) LoadSaveFile_WriteText(slot->handle, text);
}

void FileText_WriteReal(int32_t file, double value) {
    TextSlot* slot = TextIn(file, TEXT_WRITING);
    if (slot == nullptr) return;
    char text[64];
    // %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5 " and 1234567 gives
    // "1.23457e+06 ". The trailing space keeps numbers written one after another from running
    // together, and 64 bytes hold any such text.
    std::snprintf(text, sizeof text, "%g ", value);
    LoadSaveFile_WriteText(slot->handle, text);
}

void FileText_WriteLine(int32_t file) {
    if (TextSlot* slot = TextIn(file, TEXT_WRITING)) LoadSaveFile_WriteText(slot->handle, "\n");
}
