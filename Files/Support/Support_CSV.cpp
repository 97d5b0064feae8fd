#include "Files/Support/Support_CSV.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/MemoryManager.h"
#include <cstdint>
#include <cstring>

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// One walk over the text with the quote and row-boundary rules. With
// starts set, records where each row begins and cuts the rows apart by
// overwriting their line breaks with NUL; stops after maxRows rows.
int WalkRows(char* text, size_t length, char** starts, int maxRows) {
    bool inQuotes = false;
    bool atBoundary = true;
    int rows = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < length && text[i + 1] == '"') {
                    ++i;
                } else {
                    inQuotes = false;
                }
            }
            continue;
        }
        if (IsLineBreak(c)) {
            if (!atBoundary) {
                ++rows;
                atBoundary = true;
                if (starts != nullptr && rows == maxRows) {
                    text[i] = '\0';
                    return rows;
                }
            }
            if (starts != nullptr) text[i] = '\0';
            continue;
        }
        if (atBoundary) {
            if (starts != nullptr) starts[rows] = text + i;
            atBoundary = false;
        }
        if (c == '"') inQuotes = true;
    }
    if (!atBoundary) ++rows;
    return rows;
}

int CountColumns(const char* row) {
    int commas = 0;
    bool inQuotes = false;
    for (const char* p = row; *p; ++p) {
        if (inQuotes) {
            if (*p == '"') {
                if (p[1] == '"') {
                    ++p;
                } else {
                    inQuotes = false;
                }
            }
        } else if (*p == '"') {
            inQuotes = true;
        } else if (*p == ',') {
            ++commas;
        }
    }
    return commas + 1;
}

// Cuts one row into cells; cell is a scratch area as long as the row.
void EmitRow(const char* row, int rowIndex, int columns, char* cell, const CSVSink& sink) {
    int column = 0;
    size_t used = 0;
    bool inQuotes = false;
    for (const char* p = row;; ++p) {
        const char c = *p;
        if (c == '\0' || (!inQuotes && c == ',')) {
            cell[used] = '\0';
            if (column < columns) sink.cell(sink.user, column, rowIndex, cell);
            ++column;
            used = 0;
            if (c == '\0') return;
            continue;
        }
        if (inQuotes && c == '"') {
            if (p[1] == '"') {
                cell[used++] = '"';
                ++p;
            } else {
                inQuotes = false;
            }
        } else if (!inQuotes && c == '"') {
            inQuotes = true;
        } else {
            cell[used++] = c;
        }
    }
}

}  // namespace

bool CSV_Parse(const char* source, size_t length, const CSVSink& sink) {
    if (source == nullptr || sink.begin == nullptr || sink.cell == nullptr) return false;
    const void* nul = std::memchr(source, '\0', length);
    if (nul != nullptr) length = static_cast<size_t>(static_cast<const char*>(nul) - source);
    auto* text = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    if (text == nullptr) return false;
    std::memcpy(text, source, length);
    text[length] = '\0';

    bool loaded = false;
    const int rows = WalkRows(text, length, nullptr, 0);
    auto** starts = rows > 0 ? static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * static_cast<uint64_t>(rows), __FILE__, __LINE__, true)) : nullptr;
    auto* cell = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    if (starts != nullptr && cell != nullptr) {
        WalkRows(text, length, starts, rows);
        const int columns = CountColumns(starts[0]);
        if (sink.begin(sink.user, columns, rows)) {
            for (int r = 0; r < rows; ++r) EmitRow(starts[r], r, columns, cell, sink);
            loaded = true;
        }
    }
    MemoryManager::Free(cell);
    MemoryManager::Free(starts);
    MemoryManager::Free(text);
    return loaded;
}

bool CSV_ReadFile(const char* name, const CSVSink& sink) {
    uint32_t size = 0;
    uint8_t* data = nullptr;
    if (LoadSave_SaveFileExists(name)) {
        data = LoadSave_ReadSaveFile(name, &size);
    } else if (LoadSave_BundleFileExists(name)) {
        data = LoadSave_ReadBundleFile(name, &size);
    }
    if (data == nullptr) return false;
    const bool loaded = CSV_Parse(reinterpret_cast<const char*>(data), size, sink);
    MemoryManager::Free(data);
    return loaded;
}
