#pragma once
// The overlay console's commands: a line's first word names a function, a
// script or a built-in variable; functions run through script_execute with
// the global object as self and other, the remaining words parsed into
// arguments. Name completion and the command history of the console line.
#include <cstdint>
#include <string>
#include <vector>

struct RValue;

// One word as an argument: a quoted text without its quotes, "global", an
// asset's name, true/false, a number in the script's syntax, else the word
// itself as a string. The out value is treated as empty.
void DebugConsole_ParseArgument(RValue* out, const char* word);
// Runs a tokenized line and, unless quiet, prints its text (the result, the
// variable's value or the error) and a line end through the runner console.
// The printed text is returned too.
std::string DebugConsole_Execute(int count, char** words, bool quiet);

// The names a console word completes to: built-in functions (but those whose
// first or second character is '@'), built-in variables, scripts and the
// game's blank-free strings, each containing the word; those starting with
// it first, shorter first, then by bytes.
class CompletionList {
public:
    // Rebuilds only for a word of 2 characters or more whose length differs
    // from the last build's; true when it rebuilt into a non-empty list.
    bool Build(const char* word, int length);
    void Reset() { m_builtLength = -1; m_names.clear(); }
    const std::vector<const char*>& Names() const { return m_names; }

private:
    int m_builtLength = -1;
    std::vector<const char*> m_names;
};
bool CompletionList_Compare(const char* word, int length, const char* a, const char* b);

// The commands entered, oldest first, and a cursor for Up and Down.
class ConsoleHistory {
public:
    void Add(const char* command) { m_entries.emplace_back(command); }
    // Up from no cursor or from the oldest entry goes to the newest; Down
    // from no cursor goes to the newest and from the newest to the oldest.
    // Null with an empty history.
    const char* Move(bool up);
    void ResetCursor() { m_cursor = -1; }
    size_t Size() const { return m_entries.size(); }

private:
    std::vector<std::string> m_entries;
    int64_t m_cursor = -1;
};
