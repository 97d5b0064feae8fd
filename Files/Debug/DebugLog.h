#pragma once
// The overlay's log: the tail of everything the runner console prints,
// at most 10,240 bytes, cut only at line ends. Any thread that prints
// appends under the log mutex; the log window reads under it too.
#include <cstddef>
#include <string>
#include <vector>

constexpr size_t DEBUG_LOG_LIMIT = 10240;

// The console's receiver of every formatted line.
void DebugLog_Append(const char* text);
// Drops whole lines from the front of `log` until fewer than `limit` bytes
// remain; when no line ends far enough in, nothing is dropped. A '\r' right
// after '\n', or a '\n' right after '\r', belongs to the same line end.
void DebugLog_Trim(std::string& log, size_t limit);
void DebugLog_Lock();
void DebugLog_Unlock();
// Valid between DebugLog_Lock and DebugLog_Unlock.
std::string& DebugLog_Text();

// Splits a console line into words in place: white space separates words
// except inside double quotes, which stay in the word; each word is ended
// by a zero byte written over its separator.
std::vector<char*> DebugConsole_Tokenize(char* line);
