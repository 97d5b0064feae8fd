#include "Files/Support/Support_IniParse.h"
#include "Platform/MemoryManager.h"
#include <cstring>

namespace {

bool IsBlank(char c) { return c == '\t' || c == '\r' || c == '\n' || c == ' '; }
bool IsCommentStart(char c) { return c == '#' || c == ';'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

char* CopyRange(const char* start, int length) {
    auto* copy = static_cast<char*>(MemoryManager::Alloc(static_cast<uint64_t>(length) + 1, __FILE__, __LINE__, true));
    if (copy != nullptr && length > 0) std::memcpy(copy, start, static_cast<size_t>(length));
    return copy;
}

}  // namespace

void IniScanner::SkipByteOrderMark() {
    if (size - position >= 3 && std::memcmp(text + position, "\xEF\xBB\xBF", 3) == 0) position += 3;
}

void IniScanner::Skip() {
    while (position < size) {
        const char c = text[position];
        if (IsCommentStart(c)) {
            while (position < size && !IsLineEnd(text[position])) ++position;
        } else if (IsBlank(c)) {
            if (c == '\n') ++line;
            ++position;
        } else {
            break;
        }
    }
}

char* IniScanner::ReadSectionHeader() {
    Skip();
    while (position < size && text[position] != '[') ++position;
    if (position >= size) return nullptr;
    const int start = position + 1;
    int end = start;
    while (end < size && text[end] != ']') ++end;
    if (end >= size) {
        position = size;
        return nullptr;
    }
    position = end + 1;
    return CopyRange(text + start, end - start);
}

bool IniScanner::ReadPair(char** key, char** value) {
    *key = nullptr;
    *value = nullptr;
    Skip();
    if (position >= size || text[position] == '[') return false;

    const int keyStart = position;
    while (position < size && text[position] != '=') ++position;
    if (position >= size) return false;
    int keyEnd = position;
    while (keyEnd > keyStart && (IsBlank(text[keyEnd - 1]) || IsCommentStart(text[keyEnd - 1]))) --keyEnd;
    ++position;

    // A key with nothing after '=' on its line stores nothing.
    const int lineBefore = line;
    Skip();
    if (line != lineBefore || position >= size) return false;

    int valueStart;
    int valueEnd;
    const char quote = text[position];
    if (quote == '"' || quote == '\'') {
        valueStart = ++position;
        while (position < size && text[position] != quote && !IsLineEnd(text[position])) ++position;
        valueEnd = position;
        while (position < size && !IsLineEnd(text[position])) ++position;
    } else {
        valueStart = position;
        while (position < size && !IsCommentStart(text[position]) && !IsLineEnd(text[position])) ++position;
        valueEnd = position;
        while (valueEnd > valueStart && (text[valueEnd - 1] == ' ' || text[valueEnd - 1] == '\t')) --valueEnd;
    }
    *key = CopyRange(text + keyStart, keyEnd - keyStart);
    *value = CopyRange(text + valueStart, valueEnd - valueStart);
    if (*key == nullptr || *value == nullptr) {
        MemoryManager::Free(*key);
        MemoryManager::Free(*value);
        *key = *value = nullptr;
        return false;
    }
    return true;
}
