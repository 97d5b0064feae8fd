// Strings from values: the text of a value, placeholder substitution, number
// formatting, splitting text into arrays and joining values into text.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/ArrayGrow.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Function/Function_String.h"
#include "Files/Function/Function_StringStep.h"
#include "Files/Instance/GCArrayThing.h"

namespace {
// Longest text string_format makes; a width or precision beyond it is refused.
constexpr int64_t FORMAT_MAX_BYTES = 1 << 26;
constexpr double SPLIT_UNLIMITED = 2147483647.0;

// "{0}", "{1}", ...: formatted once, kept for the life of the process and
// grown to the most arguments any substitution has used.
std::vector<std::string>& PlaceholderTable(size_t wanted) {
    static std::vector<std::string> table;
    while (table.size() < wanted) table.push_back("{" + std::to_string(table.size()) + "}");
    return table;
}

void SetText(RValue& result, const std::string& text) { String_SetResult(result, text); }

// The result holds a new empty array owned by the code now running.
RValueArray* NewResultArray(RValue& result) {
    RValue_NewArray(&result);
    if (result.arr) result.arr->owner = CurrentArrayOwner;
    return result.arr;
}

// The pieces of a split and how many there are: past the longest array the
// runtime makes they are only counted, so that a text of millions of
// delimiters holds no more of them than an array could.
struct SplitPieces {
    std::vector<std::string> texts;
    int64_t count = 0;

    void Add(const char* start, const char* end) {
        if (count++ < g_ArrayLengthLimit) texts.emplace_back(start, static_cast<size_t>(end - start));
    }
};

// Stores the pieces into the array, last first, so it grows once; more
// pieces than an array holds are reported and none is stored.
void StorePieces(RValueArray* record, const SplitPieces& pieces) {
    if (!record || pieces.count == 0 || !Array_GrowOrReport(record, pieces.count)) return;
    for (size_t i = pieces.texts.size(); i-- > 0;) {
        RValue_InitString(&record->items[i], pieces.texts[i].c_str());
        record->items[i].flags = 0;
    }
}

// The split's first argument itself as the only item.
void StoreWhole(RValueArray* record, const RValue* value) {
    if (!record || !Array_GrowTo(record, 1)) return;
    GCTempRoot root(record->thing);
    RValue_CopyInto(&record->items[0], value);
}

struct SplitOptions {
    bool removeEmpty = false;
    double maxSplits = SPLIT_UNLIMITED;
    bool maxGiven = false;
};

SplitOptions ReadSplitOptions(int argc, RValue* args) {
    SplitOptions options;
    if (argc >= 3) options.removeEmpty = Arg_GetBool(args, 2);
    if (argc >= 4) {
        options.maxSplits = Arg_GetReal(args, 3);
        options.maxGiven = true;
    }
    return options;
}

// Cuts str at the delimiters: at each character start the first delimiter
// (in order) that fits and matches cuts there, until maxSplits cuts are made
// or none can fit any more.
SplitPieces Split(const char* str, const std::vector<std::string>& delimiters, const SplitOptions& options) {
    SplitPieces pieces;
    size_t n = std::strlen(str);
    const char* pieceStart = str;
    const char* p = str;
    double splits = 0;
    while (splits < options.maxSplits && *p != 0) {
        size_t rest = n - static_cast<size_t>(p - str);
        bool anyFits = false;
        const std::string* hit = nullptr;
        for (const std::string& d : delimiters) {
            if (d.empty() || d.size() > rest) continue;
            anyFits = true;
            if (std::memcmp(p, d.data(), d.size()) == 0) {
                hit = &d;
                break;
            }
        }
        if (!anyFits) break;
        if (!hit) {
            p = String_NextChar(p);
            continue;
        }
        if (p > pieceStart || !options.removeEmpty) pieces.Add(pieceStart, p);
        ++splits;
        p += hit->size();
        pieceStart = p;
    }
    const char* end = str + n;
    if (end > pieceStart || !options.removeEmpty) pieces.Add(pieceStart, end);
    return pieces;
}

// The texts of a range of an array's items, each followed by the separator,
// the last separator removed.
std::string JoinRange(RValueArray* record, const ArrayRange& range, const char* separator) {
    std::string out;
    size_t separatorLength = std::strlen(separator);
    for (int32_t k = 0; k < range.count; ++k) {
        int32_t i = range.start + k * range.step;
        if (i < 0 || i >= record->length) continue;
        out.append(Arg_GetString(record->items, i));
        out.append(separator, separatorLength);
    }
    if (out.size() >= separatorLength) out.resize(out.size() - separatorLength);
    return out;
}

ArrayRange OptionalRange(int argc, RValue* args, int offsetIndex, int32_t length) {
    double offset = argc > offsetIndex ? Arg_GetReal(args, offsetIndex) : 0.0;
    double count = argc > offsetIndex + 1 ? Arg_GetReal(args, offsetIndex + 1) : static_cast<double>(length);
    return Array_ResolveRange(length, offset, count);
}
}  // namespace

std::string String_SubstitutePlaceholders(const char* format, const char* const* argTexts, int32_t argCount) {
    if (!format) return std::string();
    if (argCount <= 0) return format;
    std::string out;
    out.reserve(128);
    const std::vector<std::string>& placeholders = PlaceholderTable(static_cast<size_t>(argCount));
    const char* literal = format;
    const char* p = format;
    while (*p != 0) {
        if (*p != '{') {
            p = String_NextChar(p);
            continue;
        }
        bool replaced = false;
        for (int32_t j = 0; j < argCount; ++j) {
            const std::string& placeholder = placeholders[static_cast<size_t>(j)];
            if (std::strncmp(p, placeholder.c_str(), placeholder.size()) != 0) continue;
            out.append(literal, static_cast<size_t>(p - literal));
            out.append(argTexts[j] ? argTexts[j] : "");
            p += placeholder.size();
            literal = p;
            replaced = true;
            break;
        }
        if (!replaced) p = String_NextChar(p);
    }
    out.append(literal);
    return out;
}

// With a format and values, the placeholders are substituted; otherwise the
// text of the first argument (no argument at all gives the empty string).
void F_String(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc <= 0) {
        RValue_AssignString(&result, "");
        return;
    }
    if (argc >= 2 && RValue_IsString(&args[0])) {
        std::vector<const char*> texts(static_cast<size_t>(argc - 1));
        for (int i = 1; i < argc; ++i) texts[static_cast<size_t>(i - 1)] = Arg_GetString(args, i);
        SetText(result, String_SubstitutePlaceholders(SharedString_Text(args[0].str), texts.data(), argc - 1));
        return;
    }
    RValue_AssignString(&result, Arg_GetString(args, 0));
}

void F_StringExt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (!RValue_IsString(&args[0])) {
        RuntimeError_Report("string_ext :: argument 0 is not a string");
        return;
    }
    if (!RValue_IsArray(&args[1])) {
        RuntimeError_Report("string_ext :: argument 1 is not an array");
        return;
    }
    RValueArray* record = args[1].arr;
    int32_t length = record ? record->length : 0;
    std::vector<const char*> texts(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) texts[static_cast<size_t>(i)] = Arg_GetString(record->items, i);
    SetText(result, String_SubstitutePlaceholders(SharedString_Text(args[0].str), texts.data(), length));
}

// total counts the places before the decimal point: the width is
// total + decimals + 1 (for the point) when there are decimals.
void F_StringFormat(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (RValue_IsString(&args[0])) {
        RValue_CopyInto(&result, &args[0]);
        return;
    }
    double value = Arg_GetReal(args, 0);
    int64_t total = Arg_GetInt32(args, 1);
    int64_t decimals = Arg_GetInt32(args, 2);
    if (decimals < 0) decimals = 0;
    int64_t width = (total > 0 ? total : 0) + decimals + (decimals > 0 ? 1 : 0);
    if (width > FORMAT_MAX_BYTES || decimals > FORMAT_MAX_BYTES) {
        RuntimeError_Report("string_format :: a width of %lld characters is more than a string can hold",
                            static_cast<long long>(width));
        return;
    }
    char conversion[48];
    std::snprintf(conversion, sizeof conversion, "%%%d.%df", static_cast<int>(width), static_cast<int>(decimals));
    int needed = std::snprintf(nullptr, 0, conversion, value);
    if (needed < 0) {
        RValue_AssignString(&result, "");
        return;
    }
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    std::snprintf(text.data(), text.size(), conversion, value);
    text.resize(static_cast<size_t>(needed));
    SetText(result, text);
}

void F_StringSplit(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* record = NewResultArray(result);
    RValue* text = Arg_Optional(argc, args, 0);
    const char* str = Arg_GetString(text, 0);
    // A missing delimiter is read as an undefined one: its text.
    std::string delimiter = argc > 1 ? Arg_GetString(args, 1) : Arg_GetString(Arg_Optional(argc, args, 1), 0);
    SplitOptions options = ReadSplitOptions(argc, args);
    if ((options.maxGiven && !(options.maxSplits > 0)) || delimiter.empty()) {
        StoreWhole(record, text);
        return;
    }
    StorePieces(record, Split(str, {delimiter}, options));
}

void F_StringSplitExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* record = NewResultArray(result);
    RValue* text = Arg_Optional(argc, args, 0);
    const char* str = Arg_GetString(text, 0);
    RValue* given = Arg_Optional(argc, args, 1);
    if (!RValue_IsArray(given)) {
        RuntimeError_Report("string_split_ext :: argument 1 is not an array");
        return;
    }
    RValueArray* list = given->arr;
    std::vector<std::string> delimiters;
    for (int32_t i = 0; list && i < list->length; ++i) delimiters.emplace_back(Arg_GetString(list->items, i));
    SplitOptions options = ReadSplitOptions(argc, args);
    if (options.maxGiven && !(options.maxSplits > 0)) {
        StoreWhole(record, text);
        return;
    }
    StorePieces(record, Split(str, delimiters, options));
}

void F_StringJoin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2) {
        RValue_AssignString(&result, "");
        return;
    }
    std::string separator = Arg_GetString(args, 0);
    std::string out;
    for (int i = 1; i < argc; ++i) {
        out.append(Arg_GetString(args, i));
        out.append(separator);
    }
    out.resize(out.size() - separator.size());
    SetText(result, out);
}

void F_StringJoinExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2) {
        RValue_AssignString(&result, "");
        return;
    }
    if (!RValue_IsArray(&args[1])) {
        RuntimeError_Report("string_build_ext :: argument 1 is not an array");
        return;
    }
    RValueArray* record = args[1].arr;
    std::string separator = Arg_GetString(args, 0);
    if (!record) {
        RValue_AssignString(&result, "");
        return;
    }
    SetText(result, JoinRange(record, OptionalRange(argc, args, 2, record->length), separator.c_str()));
}

void F_StringConcat(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 1) {
        RuntimeError_Report("string_concat :: needs at least 1 argument to operate on");
        return;
    }
    std::string out;
    for (int i = 0; i < argc; ++i) out.append(Arg_GetString(args, i));
    SetText(result, out);
}

void F_StringConcatExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue* list = Arg_Optional(argc, args, 0);
    if (!RValue_IsArray(list)) {
        RuntimeError_Report("string_build_ext :: argument 0 is not an array");
        return;
    }
    RValueArray* record = list->arr;
    if (!record) {
        RValue_AssignString(&result, "");
        return;
    }
    SetText(result, JoinRange(record, OptionalRange(argc, args, 1, record->length), ""));
}
