#pragma once
// The text form of a game source: sections introduced by "[name args...]",
// each followed by its lines. '#' or ';' at the start of a token (outside a
// quoted text) starts a comment that runs to the end of the line.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gamebuild {

struct Token {
    enum class Kind { Word, Text };
    Kind kind;
    std::string text;   // a Text token holds the decoded characters
    bool IsWord(const char* word) const { return kind == Kind::Word && text == word; }
};

// Splits a line into tokens: quoted texts ("..." with the escapes \" \\ \n
// \r \t \0 and \xHH), '=' as a token of its own, and words separated by
// blanks or commas. Throws Error on an unterminated quote.
std::vector<Token> Tokenize(const std::string& text);

struct Line {
    std::string file;
    int number = 0;
    std::string text;   // the line without its comment and trailing blanks

    std::vector<Token> Tokens() const;
    // First token, which must be a word.
    std::string Key() const;
    // The tokens after the key and an optional '='.
    std::vector<Token> Values() const;
    [[noreturn]] void Fail(const std::string& message) const;
};

struct Section {
    std::string name;
    std::vector<Token> args;   // the tokens after the name inside the brackets
    std::string file;
    std::string directory;     // of the source file, for relative file names
    int number = 0;
    std::vector<Line> lines;   // non-empty lines only
    [[noreturn]] void Fail(const std::string& message) const;
};

// Value conversions; each reports through line.Fail.
int64_t ToInt(const Token& token, const Line& line, int64_t min, int64_t max);
uint64_t ToU64(const Token& token, const Line& line);
double ToDouble(const Token& token, const Line& line);
bool ToBool(const Token& token, const Line& line);
// Exactly one value; fails otherwise.
Token SingleValue(const Line& line);

// The whole text of every source file read, by the name its lines carry
// (Line::file): what the debug-information file quotes for a line.
struct SourceFiles {
    std::map<std::string, std::string> texts;
};

// Splits a whole source text into sections. Lines before the first section
// are top-level directives (only `include "file"`), resolved here. When
// `files` is given it receives the text of the source and of every include.
std::vector<Section> ParseSource(const std::string& text, const std::string& fileName,
                                 SourceFiles* files = nullptr);

std::string ReadTextFile(const std::string& path);
std::vector<uint8_t> ReadBinaryFile(const std::string& path);
// `name` relative to `directory` unless it is absolute.
std::string JoinPath(const std::string& directory, const std::string& name);

} // namespace gamebuild
