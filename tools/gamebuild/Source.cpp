/*
 * Turns the text of a game source into sections of lines, and the tokens of those lines into
 * checked values. ParseSource strips comments, follows includes and collects sections in reading
 * order, leaving the lines inside them as text. Section handlers later ask a Line for its key and
 * values, which tokenizes it at that moment, and pass the tokens to the conversion functions.
 * Errors travel as exceptions, and Line::Fail and Section::Fail put the file and line number in
 * front of the message. File names are resolved against the directory of the source file that
 * mentions them.
 */
#include "tools/gamebuild/Source.h"

#include "tools/gamebuild/GameBuilder.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace gamebuild {

namespace {

// Counting '\r' as a blank lets files with CRLF line ends parse like the others, since getline
// removes just the '\n'.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Returns -1 for a character that is no hexadecimal digit, which Tokenize also uses to mean the
// text has ended.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The line up to its comment, trailing blanks removed.
std::string StripComment(const std::string& raw) {
    bool quoted = false;
    size_t end = raw.size();
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (quoted) {
            // Skips the escaped character, so that \" does not end the text and a later '#' inside
            // it is kept.
            if (c == '\\') ++i;
            else if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if ((c == '#' || c == ';') && (i == 0 || IsBlank(raw[i - 1]) || raw[i - 1] == ',')) {
            // A mark inside a word is kept: "a#b" stays whole, "a #b" becomes "a". Testing i == 0
            // first keeps raw[i - 1] within the string.
            end = i;
            break;
        }
    }
    while (end > 0 && IsBlank(raw[end - 1])) --end;
    return raw.substr(0, end);
}

// "src/game.txt" gives "src"; a bare file name gives ".".
std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Appends to out, which the whole chain of includes shares, so an included file's sections come
// before those of the file that includes it.
void ParseInto(const std::string& text, const std::string& fileName, std::vector<Section>& out, int depth,
               SourceFiles* files) {
    // The outermost file has depth 0, so 16 levels of includes are allowed. This also ends a file
    // that includes itself.
    if (depth > 16) throw Error(fileName + ": includes nest too deeply");
    if (files) files->texts[fileName] = text;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    // Points into out, whose elements can move when it grows. That holds up because it is set
    // again after each push_back here, and the recursive call below runs only while it is still
    // null.
    Section* current = nullptr;
    while (std::getline(in, raw)) {
        ++number;
        Line line{fileName, number, StripComment(raw)};
        size_t first = line.text.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        if (line.text[first] == '[') {
            // Takes the last ']' on the line, so a quoted argument may contain one.
            size_t close = line.text.rfind(']');
            if (close == std::string::npos || close < first) line.Fail("section header without ']'");
            std::vector<Token> tokens = Tokenize(line.text.substr(first + 1, close - first - 1));
            if (tokens.empty() || tokens[0].kind != Token::Kind::Word) line.Fail("section without a name");
            Section section;
            section.name = tokens[0].text;
            section.args.assign(tokens.begin() + 1, tokens.end());
            section.file = fileName;
            // The directory of the file that holds the section, so names in an included file are
            // relative to that file and not to the one including it.
            section.directory = DirectoryOf(fileName);
            section.number = number;
            out.push_back(std::move(section));
            current = &out.back();
            continue;
        }
        // After the first header every other line belongs to the current section, even one that
        // reads like an include. Its content is not checked here; that is left to the section's
        // handler.
        if (current) {
            current->lines.push_back(std::move(line));
            continue;
        }
        std::vector<Token> tokens = line.Tokens();
        if (tokens.size() == 2 && tokens[0].IsWord("include") && tokens[1].kind == Token::Kind::Text) {
            std::string path = JoinPath(DirectoryOf(fileName), tokens[1].text);
            ParseInto(ReadTextFile(path), path, out, depth + 1, files);
            continue;
        }
        line.Fail("expected a section header such as [header], or include \"file\"");
    }
}

} // namespace

// Commas separate just as blanks do, and '=' needs no blanks around it: size=1,2 gives the four
// words size, =, 1 and 2. Quoted texts become Text tokens, so a quoted "=" is not taken for the
// sign.
std::vector<Token> Tokenize(const std::string& text) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (IsBlank(c) || c == ',' || c == '\n') {
            ++i;
        } else if (c == '=') {
            tokens.push_back({Token::Kind::Word, "="});
            ++i;
        } else if (c == '"') {
            std::string value;
            ++i;
            for (;;) {
                if (i >= text.size()) throw Error("unterminated text (missing '\"')");
                char d = text[i++];
                if (d == '"') break;
                if (d != '\\') {
                    value += d;
                    continue;
                }
                if (i >= text.size()) throw Error("unterminated text (missing '\"')");
                char e = text[i++];
                switch (e) {
                case 'n': value += '\n'; break;
                case 'r': value += '\r'; break;
                case 't': value += '\t'; break;
                case '0': value += '\0'; break;
                // Reads exactly two digits, so \x414 is the character 0x41 followed by a plain
                // "4".
                case 'x': {
                    int hi = i < text.size() ? HexDigit(text[i]) : -1;
                    int lo = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
                    if (hi < 0 || lo < 0) throw Error("\\x needs two hexadecimal digits");
                    value += static_cast<char>(hi * 16 + lo);
                    i += 2;
                    break;
                }
                default: value += e; break;
                }
            }
            tokens.push_back({Token::Kind::Text, std::move(value)});
        } else {
            size_t start = i;
            // The branches above have taken every character that stops this loop, so a word has at
            // least one character and i moves on.
            while (i < text.size() && !IsBlank(text[i]) && text[i] != ',' && text[i] != '=' &&
                   text[i] != '"' && text[i] != '\n') {
                ++i;
            }
            tokens.push_back({Token::Kind::Word, text.substr(start, i - start)});
        }
    }
    return tokens;
}

std::vector<Token> Line::Tokens() const {
    try {
        return Tokenize(text);
    } catch (const Error& e) {
        // Tokenize knows no position, so its message is thrown again with the file and line
        // number. Fail does not return, hence no return value here.
        Fail(e.what());
    }
}

std::string Line::Key() const {
    std::vector<Token> tokens = Tokens();
    if (tokens.empty() || tokens[0].kind != Token::Kind::Word || tokens[0].text == "=") {
        Fail("expected a name at the start of the line");
    }
    return tokens[0].text;
}

// The '=' is optional: attributes "a" "b" and attributes = "a", "b" give the same two values. A
// key alone, or a key with just '=', gives an empty list.
std::vector<Token> Line::Values() const {
    std::vector<Token> tokens = Tokens();
    size_t first = 1;
    if (tokens.size() > 1 && tokens[1].IsWord("=")) first = 2;
    if (tokens.size() <= first) return {};
    return {tokens.begin() + static_cast<long>(first), tokens.end()};
}

void Line::Fail(const std::string& message) const {
    throw Error(file + ":" + std::to_string(number) + ": " + message);
}

void Section::Fail(const std::string& message) const {
    throw Error(file + ":" + std::to_string(number) + ": [" + name + "] " + message);
}

// Both limits are inclusive. Base 0 lets the prefix choose the notation: 0x10 is 16, 010 is 8 and
// 10 is 10.
int64_t ToInt(const Token& token, const Line& line, int64_t min, int64_t max) {
    if (token.kind != Token::Kind::Word) line.Fail("expected a number, not a text");
    const std::string& s = token.text;
    // The strto functions set errno on overflow but do not clear it, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    bool negative = !s.empty() && s[0] == '-';
    int64_t value = 0;
    bool inRange = true;
    if (negative) {
        value = std::strtoll(s.c_str(), &end, 0);
    } else {
        unsigned long long u = std::strtoull(s.c_str(), &end, 0);
        // Needed because the cast would turn a huge value negative: 0xFFFFFFFFFFFFFFFF would
        // become -1 and pass a range that starts at INT32_MIN.
        inRange = u <= static_cast<unsigned long long>(INT64_MAX);
        value = static_cast<int64_t>(u);
    }
    // end must have reached the terminator, which refuses "12abc". This comes before the range
    // test, so a malformed word is reported as no number.
    if (s.empty() || *end != '\0') line.Fail("\"" + s + "\" is not a number");
    if (errno == ERANGE || !inRange || value < min || value > max) {
        line.Fail("number " + s + " is out of range [" + std::to_string(min) + ", " + std::to_string(max) + "]");
    }
    return value;
}

uint64_t ToU64(const Token& token, const Line& line) {
    if (token.kind != Token::Kind::Word) line.Fail("expected a number, not a text");
    const std::string& s = token.text;
    // Negative numbers are accepted and wrap to their two's complement bits: -1 gives
    // 0xFFFFFFFFFFFFFFFF.
    if (!s.empty() && s[0] == '-') return static_cast<uint64_t>(ToInt(token, line, INT64_MIN, 0));
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(s.c_str(), &end, 0);
    if (s.empty() || *end != '\0' || errno == ERANGE) line.Fail("\"" + s + "\" is not a number");
    return value;
}

double ToDouble(const Token& token, const Line& line) {
    if (token.kind != Token::Kind::Word) line.Fail("expected a number, not a text");
    char* end = nullptr;
    double value = std::strtod(token.text.c_str(), &end);
    if (token.text.empty() || *end != '\0') line.Fail("\"" + token.text + "\" is not a number");
    return value;
}

// The words are matched exactly, in lower case and unquoted: on is accepted, while On and a quoted
// "on" fail.
bool ToBool(const Token& token, const Line& line) {
    const std::string& s = token.text;
    if (token.kind == Token::Kind::Word) {
        if (s == "1" || s == "true" || s == "on" || s == "yes") return true;
        if (s == "0" || s == "false" || s == "off" || s == "no") return false;
    }
    line.Fail("expected on/off, true/false, yes/no or 1/0, not \"" + s + "\"");
}

Token SingleValue(const Line& line) {
    std::vector<Token> values = line.Values();
    if (values.size() != 1) line.Fail("expected exactly one value");
    return values[0];
}

std::vector<Section> ParseSource(const std::string& text, const std::string& fileName, SourceFiles* files) {
    std::vector<Section> sections;
    ParseInto(text, fileName, sections, 0, files);
    return sections;
}

// Reads in binary, so line ends stay as they are in the file; ParseInto deals with a '\r' itself.
std::string ReadTextFile(const std::string& path) {
    std::vector<uint8_t> bytes = ReadBinaryFile(path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> ReadBinaryFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("cannot read " + path);
    // Stream buffer iterators copy each byte, blanks included. An empty file gives an empty
    // vector, not an error.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "src" and "a.txt" give "src/a.txt", while "/a.txt" is returned unchanged.
std::string JoinPath(const std::string& directory, const std::string& name) {
    if (name.empty() || name[0] == '/' || directory.empty()) return name;
    return directory + "/" + name;
}

} // namespace gamebuild
