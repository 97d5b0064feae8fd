// String built-ins. Script strings are zero-terminated UTF-8; positions given
// to and returned by scripts count characters from 1 (the byte built-ins
// count bytes). Searches compare bytes at character starts only, never inside
// a character. Results are built in one growing text and stored once.
#include "Files/Function/Function_String.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_StringStep.h"
#include "Files/Support/Support_UTF8.h"

// Script-callable string functions that work directly on raw byte pointers. An F_ function reads
// its arguments with the Arg_ getters, steps whole characters to turn a script position into a
// pointer, and hands its answer back through result. Text that is cut, filtered or rebuilt passes
// through the helpers in the unnamed namespace and ends in String_SetResult, where this length
// test runs before the assignment, so an oversized text is reported and result keeps its previous
// value. F_StringForeach differs: it gives no result and calls script code for its effect. Nothing
// here keeps state between calls.
bool String_FitsOrReport(uint64_t length) {
    if (length <= g_StringLengthLimit) return true;
    RuntimeError_Report("%s :: the result would be %llu bytes long, more than a string can hold",
                        Builtin_GetName(CurrentBuiltin), static_cast<unsigned long long>(length));
    return false;
}

void String_SetResult(RValue& result, const std::string& text) {
    if (String_FitsOrReport(text.size())) RValue_AssignString(&result, text.c_str());
}

namespace {
void SetText(RValue& result, const std::string& text) { String_SetResult(result, text); }
// The slice is copied into a std::string first because the setter below needs a terminated text,
// while a slice from the middle of an argument is followed by more of that argument.
void SetBytes(RValue& result, const char* bytes, size_t length) { SetText(result, std::string(bytes, length)); }
void SetNumber(RValue& result, double v) { RValue_InitReal(&result, v); }

// Takes a decoded code point, not a byte, so callers must decode first. Zero-width characters such
// as U+200B and U+FEFF count as space too. Zero is not in the set, so a terminator never counts as
// trimmable.
bool IsTrimSpace(int c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || c == 0x180E ||
           (c >= 0x2000 && c <= 0x200D) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x2060 ||
           c == 0x3000 || c == 0xFEFF;
}

// Characters of str (with all their bytes) whose first byte passes the test.
template <typename Test>
void KeepCharacters(RValue& result, const char* str, Test test) {
    std::string out;
    out.reserve(std::strlen(str));
    for (const char* p = str; *p != 0;) {
        const char* next = String_NextChar(p);
        // The test sees the lead byte alone, but the decision covers the whole character: a
        // three-byte character is kept or dropped with all three bytes, never split.
        if (test(static_cast<unsigned char>(*p))) out.append(p, static_cast<size_t>(next - p));
        p = next;
    }
    SetText(result, out);
}

// Decodes, maps and re-encodes one code point at a time. A mapped character may take a different
// number of bytes than its source, so the reserved size is only a starting guess and the text may
// grow past it.
template <typename Map>
void MapCase(RValue& result, const char* str, Map map) {
    std::string out;
    out.reserve(std::strlen(str));
    char encoded[4];
    for (const char* p = str; *p != 0;) {
        int c = UTF8_Decode(&p);
        // The buffer holds no terminator; the byte count returned by the encoder says how much of
        // it to append.
        out.append(encoded, static_cast<size_t>(UTF8_EncodeToBuffer(encoded, map(c))));
    }
    SetText(result, out);
}

// The first occurrence of sub (m bytes) at a character start at or after p,
// or null. Characters whose lead byte differs from sub's are passed over
// without comparing.
const char* FindAtCharStart(const char* p, const char* end, const char* sub, size_t m) {
    // Reading sub[0] as the lead byte requires a non-empty sub; Replace returns early for an empty
    // one and so never gets here with it.
    const unsigned char first = static_cast<unsigned char>(sub[0]);
    // The remaining length is checked before each comparison, so memcmp never reads beyond end.
    while (p < end && static_cast<size_t>(end - p) >= m) {
        unsigned char lead = static_cast<unsigned char>(*p);
        if (lead == first && std::memcmp(p, sub, m) == 0) return p;
        // A byte below 0x80 is a complete character, so plain ASCII text advances without the
        // call.
        p = lead < 0x80 ? p + 1 : String_NextChar(p);
    }
    return nullptr;
}

// Copies the stretches between hits and puts the replacement in place of each hit. Scanning stays
// on the original text and resumes after the matched bytes, so inserted text is never searched
// again and hits never overlap: replacing all "aa" in "aaa" with "b" gives "ba".
void Replace(RValue& result, RValue* args, bool all) {
    const char* str = Arg_GetString(args, 0);
    const char* sub = Arg_GetString(args, 1);
    const char* replacement = Arg_GetString(args, 2);
    size_t n = std::strlen(str), m = std::strlen(sub);
    // An empty substring matches nothing here: the subject comes back unchanged.
    if (m == 0) {
        RValue_AssignString(&result, str);
        return;
    }
    size_t r = std::strlen(replacement);
    std::string out;
    out.reserve(n);
    const char* end = str + n;
    // Marks the first input byte not yet written to out. After the loop everything from here to
    // end is still owed, which is the whole text when there was no hit.
    const char* copied = str;
    for (const char* hit = FindAtCharStart(str, end, sub, m); hit != nullptr;
         hit = FindAtCharStart(hit + m, end, sub, m)) {
        out.append(copied, static_cast<size_t>(hit - copied));
        out.append(replacement, r);
        copied = hit + m;
        if (!all) break;
    }
    out.append(copied, static_cast<size_t>(end - copied));
    SetText(result, out);
}

// The position (counted from 1 at `base`) of the last match of sub at or
// before character p, searching backward; 0 when none.
int64_t LastMatchFrom(const char* str, const char* p, int64_t position, const char* sub, size_t m) {
    for (;;) {
        // The substring may be longer than what is left after p. strncmp stops at the terminator,
        // so such a place simply fails to match. In "banana" with "an", position 6 compares "a"
        // and fails, 5 compares "na" and fails, 4 matches.
        if (std::strncmp(p, sub, m) == 0) return position;
        // Checked before stepping back, so p never moves in front of the first character.
        if (p == str) return 0;
        p = String_PrevChar(str, p);
        --position;
    }
}

// The trim built-ins share their argument checks; false when refused.
bool TrimArguments(int argc, RValue* args, const char* countMessage, const char* itemsMessage,
                   RValueArray** list) {
    *list = nullptr;
    if (argc != 1 && argc != 2) {
        RuntimeError_Report("%s", countMessage);
        return false;
    }
    // With one argument the list stays null, which TrimmedStart and TrimmedEnd read as "trim
    // whitespace".
    if (argc == 1) return true;
    RValueArray* record = Arg_GetArray(args, 1, false);
    if (!record) return false;
    // Every item is checked before any trimming starts, because the trimming loops read the str
    // member of the items without looking at their kind again.
    for (int32_t i = 0; i < record->length; ++i) {
        if (!RValue_IsString(&record->items[i])) {
            RuntimeError_Report("%s", itemsMessage);
            return false;
        }
    }
    *list = record;
    return true;
}

// Start of what is left after removing leading whitespace or listed strings.
const char* TrimmedStart(const char* begin, const char* end, RValueArray* list) {
    const char* p = begin;
    if (!list) {
        while (p < end && *p != 0) {
            const char* next = p;
            // Decoding moves next, not p, so the first character that is not whitespace stays in
            // the text.
            if (!IsTrimSpace(UTF8_Decode(&next))) break;
            p = next;
        }
        return p;
    }
    // Each removal restarts the list from its first item, and the loop ends after a full pass
    // without a match. Order matters: with the items "a" and "ab", the text "abc" loses "a" and
    // leaves "bc", which neither item matches.
    for (bool removed = true; removed;) {
        removed = false;
        for (int32_t i = 0; i < list->length && !removed; ++i) {
            const char* item = SharedString_Text(list->items[i].str);
            size_t m = std::strlen(item);
            // An empty item would match forever without moving p, so it is skipped. The length
            // test comes before memcmp to keep the comparison inside the text.
            if (m == 0 || m > static_cast<size_t>(end - p) || std::memcmp(p, item, m) != 0) continue;
            p += m;
            removed = true;
        }
    }
    return p;
}

// End (exclusive) of what is left after removing trailing whitespace or
// listed strings from [begin, end).
const char* TrimmedEnd(const char* begin, const char* end, RValueArray* list) {
    if (!list) {
        // UTF-8 is decoded forward, so the scan runs over the whole range and remembers the end of
        // the last character that is not whitespace. For "a b " it moves to 1, then to 3, and the
        // final space leaves it at 3. A range of whitespace alone returns begin.
        const char* last = begin;
        for (const char* p = begin; p < end && *p != 0;) {
            int c = UTF8_Decode(&p);
            if (!IsTrimSpace(c)) last = p;
        }
        return last;
    }
    const char* e = end;
    for (bool removed = true; removed;) {
        removed = false;
        for (int32_t i = 0; i < list->length && !removed; ++i) {
            const char* item = SharedString_Text(list->items[i].str);
            size_t m = std::strlen(item);
            // Measured against begin, which may already have been moved forward by the start trim,
            // so the end can never cross it.
            if (m == 0 || m > static_cast<size_t>(e - begin) || std::memcmp(e - m, item, m) != 0) continue;
            e -= m;
            removed = true;
        }
    }
    return e;
}

enum class TrimSide { Start, End, Both };

void Trim(RValue& result, int argc, RValue* args, TrimSide side, const char* countMessage, const char* itemsMessage) {
    RValueArray* list;
    if (!TrimArguments(argc, args, countMessage, itemsMessage, &list)) return;
    const char* str = Arg_GetString(args, 0);
    const char* begin = str;
    const char* end = str + std::strlen(str);
    // The start is trimmed first and the end is then searched only in what is left. A text made up
    // entirely of whitespace therefore ends with begin equal to end and gives an empty result.
    if (side != TrimSide::End) begin = TrimmedStart(begin, end, list);
    if (side != TrimSide::Start) end = TrimmedEnd(begin, end, list);
    SetBytes(result, begin, static_cast<size_t>(end - begin));
}

// Calls the callback with (character, position); false once it has thrown.
bool CallForCharacter(CInstance* self, CInstance* other, const RValue* callable, const char* bytes, size_t length,
                      int64_t position) {
    RValue callArgs[2];
    RValue_InitString(&callArgs[0], std::string(bytes, length).c_str());
    callArgs[0].flags = 0;
    RValue_InitReal(&callArgs[1], static_cast<double>(position));
    RValue ignored;
    // Given a valid value before the call, because it is passed as the place for the callback's
    // return value and released afterwards whatever happened.
    RValue_InitUndefined(&ignored);
    Method_CallWithSelfOther(self, other, &ignored, callable, 2, callArgs);
    RValue_Free(&ignored);
    // Both releases come before the check for a pending throw, so a callback that throws does not
    // leak its character string. The position is a plain number and needs no release.
    RValue_Free(&callArgs[0]);
    return !JS_ThrowPending();
}
}  // namespace

void F_StringLength(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* str = Arg_GetString(args, 0);
    SetNumber(result, static_cast<double>(String_CharCount(str, std::strlen(str))));
}

void F_StringByteLength(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetNumber(result, static_cast<double>(std::strlen(Arg_GetString(args, 0))));
}

void F_Chr(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    uint32_t code = Arg_GetUint32(args, 0);
    // Zeroed and one byte longer than the longest UTF-8 sequence, so the text stays terminated for
    // any encoded length. Code 0 skips the encoder and gives the empty string.
    char encoded[5] = {};
    if (code != 0) UTF8_EncodeToBuffer(encoded, static_cast<int>(code));
    RValue_AssignString(&result, encoded);
}

void F_AnsiChar(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Makes one raw byte, not a UTF-8 character, from the low eight bits of the code: 321 becomes
    // 65, "A". A multiple of 256 becomes the terminator and gives the empty string.
    char text[2] = {static_cast<char>(Arg_GetUint32(args, 0) & 0xFF), 0};
    RValue_AssignString(&result, text);
}

void F_Ord(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* str = Arg_GetString(args, 0);
    SetNumber(result, UTF8_Decode(&str));
}

void F_StringCharAt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* str = Arg_GetString(args, 0);
    int32_t index = Arg_GetInt32(args, 1);
    // An index of 1 or less, negative ones included, means the first character.
    const char* p = String_SkipChars(str, index <= 1 ? 0 : int64_t(index) - 1);
    SetBytes(result, p, static_cast<size_t>(String_NextChar(p) - p));
}

// -1 when the string ends before index - 1 characters are stepped over, 0 at
// the position just after the last character.
void F_StringOrdAt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* str = Arg_GetString(args, 0);
    int32_t index = Arg_GetInt32(args, 1);
    const char* p = str;
    for (int64_t i = 1; i < index; ++i) {
        if (*p == 0) {
            SetNumber(result, -1.0);
            return;
        }
        p = String_NextChar(p);
    }
    SetNumber(result, UTF8_Decode(&p));
}

// The index is clamped into the string.
void F_StringByteAt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* str = Arg_GetString(args, 0);
    int64_t index = Arg_GetInt32(args, 1);
    int64_t n = static_cast<int64_t>(std::strlen(str));
    if (n == 0) {
        SetNumber(result, 0.0);
        return;
    }
    int64_t at = (index < 1 ? 1 : (index > n ? n : index)) - 1;
    // Read as unsigned so that bytes from 0x80 up come back as 128 to 255 instead of negative
    // numbers.
    SetNumber(result, static_cast<unsigned char>(str[at]));
}

void F_StringSetByteAt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Works on a copy, so the argument's own text is not altered by the write below.
    std::string text = Arg_GetString(args, 0);
    int32_t index = Arg_GetInt32(args, 1);
    uint32_t byte = Arg_GetUint32(args, 2);
    // Unlike the byte read above, the index is not clamped: 0, negative values and anything past
    // the last byte are reported and result is left alone.
    if (index < 1 || static_cast<size_t>(index) > text.size()) {
        RuntimeError_Report("string_set_byte_at : index beyond end of string");
        return;
    }
    text[static_cast<size_t>(index) - 1] = static_cast<char>(byte & 0xFF);
    RValue_AssignString(&result, text.c_str());  // a zero byte ends the text there
}

void F_StringPos(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* sub = Arg_GetString(args, 0);
    const char* str = Arg_GetString(args, 1);
    size_t m = std::strlen(sub), n = std::strlen(str);
    int64_t position = 1;
    // m <= n must be tested first, since n - m is unsigned and would wrap to a huge number
    // otherwise. The bound is in bytes while position counts characters, so both advance together,
    // one whole character per step. An empty substring matches at once and gives 1.
    for (const char* p = str; m <= n && static_cast<size_t>(p - str) <= n - m; p = String_NextChar(p), ++position) {
        if (std::strncmp(p, sub, m) == 0) {
            SetNumber(result, static_cast<double>(position));
            return;
        }
        if (*p == 0) break;
    }
    SetNumber(result, 0.0);
}

void F_StringPosExt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* sub = Arg_GetString(args, 0);
    const char* str = Arg_GetString(args, 1);
    int32_t start = Arg_GetInt32(args, 2);
    // Sets the "not found" answer up front, which also makes result a real number; a later hit
    // then only has to overwrite its real member.
    SetNumber(result, 0.0);
    if (start < 0) return;
    size_t m = std::strlen(sub), n = std::strlen(str);
    int64_t stepped;
    // A start of 0 or 1 skips nothing. Positions are counted on from the characters actually
    // stepped over, not from the requested start, so they stay right if the text is shorter. For
    // "an" in "banana" from 3, two characters are skipped, position 3 fails and 4 is returned.
    const char* p = String_SkipChars(str, start <= 1 ? 0 : int64_t(start) - 1, &stepped);
    for (int64_t position = stepped + 1; m <= n && static_cast<size_t>(p - str) <= n - m; ++position) {
        if (std::strncmp(p, sub, m) == 0) {
            result.real = static_cast<double>(position);
            return;
        }
        if (*p == 0) break;
        p = String_NextChar(p);
    }
}

void F_StringLastPos(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* sub = Arg_GetString(args, 0);
    const char* str = Arg_GetString(args, 1);
    size_t m = std::strlen(sub), n = std::strlen(str);
    SetNumber(result, 0.0);
    // An empty text has no last character to step back to, so it answers 0 even for an empty
    // substring.
    if (n < m || n == 0) return;
    // The backward search begins at the last character, whose position equals the character count,
    // so pointer and number start out in agreement.
    const char* last = String_PrevChar(str, str + n);
    result.real = static_cast<double>(LastMatchFrom(str, last, String_CharCount(str, n), sub, m));
}

void F_StringLastPosExt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* sub = Arg_GetString(args, 0);
    const char* str = Arg_GetString(args, 1);
    int32_t start = Arg_GetInt32(args, 2);
    size_t m = std::strlen(sub), n = std::strlen(str);
    SetNumber(result, 0.0);
    if (start < 0 || n < m || n == 0) return;
    int64_t stepped;
    const char* p = String_SkipChars(str, start <= 1 ? 0 : int64_t(start) - 1, &stepped);
    // The start limits where a match may begin, not where it ends: "an" in "banana" from 4 gives 4
    // although the match reaches into position 5.
    result.real = static_cast<double>(LastMatchFrom(str, p, stepped + 1, sub, m));
}

void F_StringCopy(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* str = Arg_GetString(args, 0);
    int32_t index = Arg_GetInt32(args, 1);
    int32_t count = Arg_GetInt32(args, 2);
    if (count < 0) {
        RValue_AssignString(&result, "");
        return;
    }
    // An index below 1 is raised to the first character without shortening the count: copying 2
    // from index -1 of "hello" gives "he".
    const char* from = String_SkipChars(str, index <= 1 ? 0 : int64_t(index) - 1);
    const char* to = String_SkipChars(from, count);
    SetBytes(result, from, static_cast<size_t>(to - from));
}

void F_StringDelete(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* str = Arg_GetString(args, 0);
    // Both numbers are widened to 64 bits so that negating the lowest 32-bit count below cannot
    // overflow.
    int64_t index = Arg_GetInt32(args, 1);
    int64_t count = Arg_GetInt32(args, 2);
    int64_t n = String_CharCount(str, std::strlen(str));
    // Turns the script index into one counted from 0 and kept within 0 to n. With five characters,
    // 2 becomes 1, 9 becomes 5, -1 becomes 4 (the last character) and -9 becomes 0. Index 0 stays
    // 0, the same place as index 1.
    if (index > 0) index = index - 1 < n ? index - 1 : n;
    else if (index < 0) index = index + n > 0 ? index + n : 0;
    int64_t first, removed;
    if (count >= 0) {
        first = index;
        removed = count < n - index ? count : n - index;
    } else {
        // A negative count deletes backward and includes the character at the index. For index 3
        // and count -2, index is 2 here, removed is 2 and first is 1, so the second and third
        // characters go. The limit of index + 1 keeps first from falling below 0.
        removed = -count < index + 1 ? -count : index + 1;
        first = index - removed + 1;
    }
    const char* from = String_SkipChars(str, first);
    const char* to = String_SkipChars(from, removed);
    std::string out(str, static_cast<size_t>(from - str));
    out.append(to);
    SetText(result, out);
}

void F_StringInsert(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* sub = Arg_GetString(args, 0);
    const char* str = Arg_GetString(args, 1);
    int32_t index = Arg_GetInt32(args, 2);
    // The new text goes in front of the character at the index, so an index of 1 or less puts it
    // before everything else.
    const char* at = String_SkipChars(str, index <= 1 ? 0 : int64_t(index) - 1);
    std::string out(str, static_cast<size_t>(at - str));
    out.append(sub);
    out.append(at);
    SetText(result, out);
}

// Each character on its own through the platform's wide-character mapping in
// the process locale; one that does not map is copied as it is.
void F_StringLower(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    MapCase(result, Arg_GetString(args, 0),
            [](int c) { return std::iswupper(static_cast<wint_t>(c)) ? static_cast<int>(std::towlower(static_cast<wint_t>(c))) : c; });
}

void F_StringUpper(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    MapCase(result, Arg_GetString(args, 0),
            [](int c) { return std::iswlower(static_cast<wint_t>(c)) ? static_cast<int>(std::towupper(static_cast<wint_t>(c))) : c; });
}

// The result is sized once; one that no string could hold is refused rather
// than attempted.
void F_StringRepeat(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* str = Arg_GetString(args, 0);
    int32_t count = Arg_GetInt32(args, 1);
    size_t n = std::strlen(str);
    if (count <= 0 || n == 0) {
        RValue_AssignString(&result, "");
        return;
    }
    uint64_t total = static_cast<uint64_t>(n) * static_cast<uint64_t>(count);
    // Tested on the computed size before anything is reserved, so a huge count costs no memory.
    if (!String_FitsOrReport(total)) return;
    std::string out;
    out.reserve(static_cast<size_t>(total));
    for (int32_t i = 0; i < count; ++i) out.append(str, n);
    SetText(result, out);
}

// Only the first byte is classified, so in the process locale only ASCII
// letters and digits pass.
void F_StringLetters(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    KeepCharacters(result, Arg_GetString(args, 0), [](unsigned char c) { return std::isalpha(c) != 0; });
}

// Compares against '0' to '9' directly, so the locale has no say in what counts as a digit.
void F_StringDigits(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    KeepCharacters(result, Arg_GetString(args, 0), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

void F_StringLettersDigits(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    KeepCharacters(result, Arg_GetString(args, 0), [](unsigned char c) { return std::isalnum(c) != 0; });
}

void F_StringReplace(RValue& result, CInstance*, CInstance*, int, RValue* args) { Replace(result, args, false); }
void F_StringReplaceAll(RValue& result, CInstance*, CInstance*, int, RValue* args) { Replace(result, args, true); }

// Overlapping occurrences all count; an empty substring counts every character.
void F_StringCount(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* sub = Arg_GetString(args, 0);
    const char* str = Arg_GetString(args, 1);
    size_t m = std::strlen(sub);
    int64_t count = 0;
    // Steps one character after a match rather than past it, which is what lets matches overlap:
    // "aa" occurs twice in "aaa". At the last "a", strncmp meets the terminator and does not
    // match.
    for (const char* p = str; *p != 0; p = String_NextChar(p)) count += std::strncmp(p, sub, m) == 0;
    SetNumber(result, static_cast<double>(count));
}

// "#" becomes CR LF; a backslash before it is dropped and the "#" kept.
void F_StringHashToNewline(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* str = Arg_GetString(args, 0);
    std::string out;
    out.reserve(std::strlen(str));
    bool afterBackslash = false;
    for (const char* p = str; *p != 0;) {
        const char* next = String_NextChar(p);
        if (*p == '#') {
            if (afterBackslash) {
                // The flag is set only when the byte just appended was a backslash, so out is not
                // empty and its last byte is the one to drop.
                out.pop_back();
                out.push_back('#');
            } else {
                out.append("\r\n");
            }
            // Cleared after every "#", so a backslash protects just one: a backslash followed by
            // "##" gives "#" and then a line break.
            afterBackslash = false;
        } else {
            out.append(p, static_cast<size_t>(next - p));
            afterBackslash = *p == '\\';
        }
        p = next;
    }
    SetText(result, out);
}

void F_StringTrimStart(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Trim(result, argc, args, TrimSide::Start, "string_trim_start:: function expects either 1 or 2 arguments",
         "string_trim_start :: argument1 should be an array of strings");
}

void F_StringTrimEnd(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Trim(result, argc, args, TrimSide::End, "string_trim_end :: function expects either 1 or 2 arguments",
         "string_trim_end :: argument1 should be an array of strings");
}

void F_StringTrim(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Trim(result, argc, args, TrimSide::Both, "string_trim :: function expects either 1 or 2 arguments",
         "string_trim :: argument1 should be an array of strings");
}

void F_StringStartsWith(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* str = Arg_GetString(args, 0);
    const char* prefix = Arg_GetString(args, 1);
    size_t n = std::strlen(str), m = std::strlen(prefix);
    // The length test shields memcmp from reading past a shorter text. An empty prefix is found in
    // every text, the empty one included.
    RValue_InitBool(&result, m <= n && std::memcmp(str, prefix, m) == 0);
}

void F_StringEndsWith(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* str = Arg_GetString(args, 0);
    const char* suffix = Arg_GetString(args, 1);
    size_t n = std::strlen(str), m = std::strlen(suffix);
    // m <= n has to hold before the pointer is formed, or str + n - m would lie in front of the
    // text. An empty suffix answers true.
    RValue_InitBool(&result, m <= n && std::memcmp(str + n - m, suffix, m) == 0);
}

// function(character, position) over a run of characters. A backward walk
// keeps the byte offsets of the characters it will visit in a ring filled on
// the way to its start; one that starts at the end first passes the empty
// text at position n + 1.
void F_StringForeach(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    const char* str = Arg_GetString(Arg_Optional(argc, args, 0), 0);
    if (!Arg_CheckCount(argc, 2, -1, "%s :: argument 1 is neither a method or a function")) return;
    RValue* callable = Arg_GetCallable(args, 1, self, other);
    if (!callable) return;
    int64_t n = String_CharCount(str, std::strlen(str));
    double position = argc > 2 ? Arg_GetReal(args, 2) : 1.0;
    double count = argc > 3 ? Arg_GetReal(args, 3) : static_cast<double>(n);
    // Converts the position to an offset from 0. Negative positions count from the end, so -1 in
    // five characters gives 4; 0 and NaN both give 0.
    double start = position > 0 ? position - 1 : (position < 0 ? static_cast<double>(n) + position : 0.0);
    if (!(start > 0)) start = 0;
    // Clamped while still a double, because converting an infinite or out-of-range value to an
    // integer is undefined.
    if (start > static_cast<double>(n)) start = static_cast<double>(n);
    int64_t first = static_cast<int64_t>(start);
    if (count >= 0) {
        // The smaller of the count and the characters left, so an infinite count is fine. A
        // fraction is cut off by the conversion in the loop: 2.5 visits two characters.
        double visits = std::fmin(count, static_cast<double>(n - first));
        const char* p = String_SkipChars(str, first);
        for (int64_t i = 0; i < static_cast<int64_t>(visits) && *p != 0; ++i) {
            const char* next = String_NextChar(p);
            if (!CallForCharacter(self, other, callable, p, static_cast<size_t>(next - p), first + i + 1)) return;
            p = next;
        }
        return;
    }
    // A NaN count fails the test above and lands here as a walk back to the first character.
    // Otherwise at most first + 1 characters lie at or before the start; a count between -1 and 0
    // truncates to no visits.
    double wanted = std::isnan(count) ? static_cast<double>(first + 1) : std::fmin(-count, static_cast<double>(first + 1));
    int64_t visits = static_cast<int64_t>(wanted);
    if (visits <= 0) return;
    std::vector<size_t> ring(static_cast<size_t>(visits));
    const char* p = str;
    for (int64_t i = 0; i <= first; ++i) {
        // Later characters overwrite earlier slots, so only the last `visits` offsets survive.
        // With first 4 and visits 2, slot 0 ends up with the offset of character 4 and slot 1 with
        // that of character 3, counted from 0.
        ring[static_cast<size_t>(i % visits)] = static_cast<size_t>(p - str);
        p = String_NextChar(p);
    }
    // Reads the slots back with the same modulo, newest first. As visits is at most first + 1, i
    // never goes below 0.
    for (int64_t i = first, k = 0; k < visits; --i, ++k) {
        const char* at = str + ring[static_cast<size_t>(i % visits)];
        size_t length = static_cast<size_t>(String_NextChar(at) - at);
        if (!CallForCharacter(self, other, callable, at, length, i + 1)) return;
    }
}
