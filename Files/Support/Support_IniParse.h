#pragma once
// The ini text scanner: turns raw text into sections and pairs for IniFile.

struct IniScanner {
    const char* text;
    int size;
    int position;
    int line;  // line breaks passed

    // Each answers a new memory-manager text, or null when there is none.
    char* ReadSectionHeader();
    // *key and *value are set together; false when no pair was read (the
    // position has still moved on unless it is at the end or at '[').
    bool ReadPair(char** key, char** value);
    bool AtEnd() const { return position >= size; }
    bool At(char c) const { return position < size && text[position] == c; }
    void SkipByteOrderMark();
    void Skip();
};
