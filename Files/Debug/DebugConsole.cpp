// The console's argument parsing, command execution, name completion and
// history.
#include "Files/Debug/DebugConsole.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "Files/Base/Console.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueText.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Runner/GameFile.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"

namespace {

bool ConsoleDigitOf(char c, int base) {
    if (base == 16) return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    if (base == 2) return c == '0' || c == '1';
    return c >= '0' && c <= '9';
}

// Copies the run of digits (with '_' only between digits) at `p` into `out`;
// false when the run is empty or a separator does not sit between digits.
bool ConsoleReadDigits(const char*& p, int base, std::string& out) {
    const char* start = p;
    while (ConsoleDigitOf(*p, base) || (*p == '_' && p > start && ConsoleDigitOf(p[1], base))) {
        if (*p != '_') out += *p;
        ++p;
    }
    return p > start;
}

// The whole word as a number in the script's syntax: an optional sign, then
// "0x" hexadecimal, "0b" binary or a decimal with fraction and exponent, '_'
// between digits. Words such as "inf", "3x" or "1e" are not numbers.
bool ConsoleNumber(const char* word, double* out) {
    const char* p = word;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    std::string digits;
    double value = 0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'b')) {
        const int base = p[1] == 'x' ? 16 : 2;
        p += 2;
        if (!ConsoleReadDigits(p, base, digits) || *p != '\0') return false;
        for (char c : digits) value = value * base + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
    } else {
        const bool whole = ConsoleReadDigits(p, 10, digits);
        if (*p == '.') {
            digits += *p++;
            if (!ConsoleReadDigits(p, 10, digits) && !whole) return false;
        } else if (!whole) {
            return false;
        }
        if (*p == 'e' || *p == 'E') {
            digits += *p++;
            if (*p == '-' || *p == '+') digits += *p++;
            if (!ConsoleReadDigits(p, 10, digits)) return false;
        }
        if (*p != '\0') return false;
        value = std::strtod(digits.c_str(), nullptr);
    }
    *out = negative ? -value : value;
    return true;
}

CInstance* ConsoleGlobalSelf() { return reinterpret_cast<CInstance*>(GlobalObject); }

std::string ConsoleValueText(const RValue* value) {
    if (RValue_IsString(value)) return SharedString_Text(value->str);
    char* text = RValue_ToText(value);
    std::string copy = text != nullptr ? text : "";
    MemoryManager::Free(text);
    return copy;
}

std::string ConsoleExceptionText(const RValue* thrown) {
    std::string text = "ERROR : ";
    if (!RValue_IsObject(thrown) || thrown->obj == nullptr) return text + "\n";
    // The property reads copy the members' bytes without taking a hold.
    RValue member;
    JS_GetProperty(thrown->obj, &member, "message");
    if (RValue_IsString(&member)) text += SharedString_Text(member.str);
    text += "\n";
    JS_GetProperty(thrown->obj, &member, "stacktrace");
    if (RValue_IsArray(&member) && member.arr != nullptr) {
        for (int32_t i = 0; i < member.arr->length; ++i) {
            const RValue* frame = &member.arr->items[i];
            if (RValue_IsString(frame)) text += SharedString_Text(frame->str);
            text += "\n";
        }
    }
    return text;
}

// A built-in variable's text; instance variables have no instance to be
// read from here (their getters would take the global object for one).
std::string ConsoleVariableText(int32_t index, const char* name) {
    if (index < g_BuiltinInstanceVariableCount) return std::string("ERROR : \"") + name + "\" is an instance variable";
    RValue value;
    Variable_BuiltIn_Get(ConsoleGlobalSelf(), index, NO_INDEX, &value);
    std::string text = ConsoleValueText(&value);
    RValue_Free(&value);
    return text;
}

std::string ConsoleCallText(int32_t functionId, int count, char** words) {
    static BuiltinByName scriptExecute("script_execute");
    BuiltinFunctionEntry* entry = scriptExecute.Entry();
    if (entry == nullptr) return "ERROR : unhandled exception";
    // Released also when the call throws through here.
    struct Arguments {
        std::vector<RValue> values;
        RValue result;
        ~Arguments() {
            for (RValue& value : values) RValue_Free(&value);
            RValue_Free(&result);
        }
    } call;
    call.values.resize(static_cast<size_t>(count));
    RValue_InitReal(&call.values[0], functionId);
    for (int i = 1; i < count; ++i) DebugConsole_ParseArgument(&call.values[static_cast<size_t>(i)], words[i]);
    RValue_InitUndefined(&call.result);
    try {
        Builtin_Call(entry, call.result, ConsoleGlobalSelf(), ConsoleGlobalSelf(), count, call.values.data());
    } catch (const ZZQXNException& exception) {
        return ConsoleExceptionText(&exception.value);
    } catch (...) {
        return "ERROR : unhandled exception";
    }
    return ConsoleValueText(&call.result);
}

}  // namespace

void DebugConsole_ParseArgument(RValue* out, const char* word) {
    const size_t length = std::strlen(word);
    double number = 0;
    if (word[0] == '"') {
        const std::string inner(word + 1, length > 1 ? length - 2 : 0);
        out->flags = 0;
        RValue_InitString(out, inner.c_str());
    } else if (std::strcmp(word, "global") == 0 && GlobalObject != nullptr) {
        out->obj = GlobalObject;
        out->flags = 0;
        out->kind = KIND_OBJECT;
    } else if (Asset_RefFromName(word, out)) {
    } else if (std::strcmp(word, "true") == 0 || std::strcmp(word, "false") == 0) {
        RValue_InitBool(out, word[0] == 't');
    } else if (ConsoleNumber(word, &number)) {
        RValue_InitReal(out, number);
    } else {
        out->flags = 0;
        RValue_InitString(out, word);
    }
}

std::string DebugConsole_Execute(int count, char** words, bool quiet) {
    if (count <= 0) return "";
    int32_t functionId = -1;
    if (!Code_FindFunctionId(words[0], &functionId)) functionId = Script_FindIdByName(words[0]);
    std::string text;
    if (functionId < 0) {
        const int32_t variable = Variable_BuiltIn_Find(words[0]);
        if (variable < 0) {
            text = std::string("ERROR : unknown command \"") + words[0] + "\"";
        } else {
            text = ConsoleVariableText(variable, words[0]);
        }
    } else {
        text = ConsoleCallText(functionId, count, words);
    }
    if (!quiet) g_RunnerConsole->Output("%s\n", text.c_str());
    return text;
}

bool CompletionList_Compare(const char* word, int length, const char* a, const char* b) {
    const bool aStarts = std::strncmp(a, word, static_cast<size_t>(length)) == 0;
    const bool bStarts = std::strncmp(b, word, static_cast<size_t>(length)) == 0;
    if (aStarts != bStarts) return aStarts;
    const size_t aLength = std::strlen(a);
    const size_t bLength = std::strlen(b);
    if (aLength != bLength) return aLength < bLength;
    return std::strcmp(a, b) < 0;
}

bool CompletionList::Build(const char* word, int length) {
    if (length < 2 || length == m_builtLength) return false;
    m_builtLength = length;
    m_names.clear();
    const std::string needle(word, static_cast<size_t>(length));
    auto add = [&](const char* name) {
        if (name != nullptr && std::strstr(name, needle.c_str()) != nullptr) m_names.push_back(name);
    };
    for (int32_t id = 0; id < Builtin_Count(); ++id) {
        const char* name = Builtin_Entry(id)->name;
        if (name == nullptr || name[0] == '@' || (name[0] != '\0' && name[1] == '@')) continue;
        add(name);
    }
    for (int32_t index = 0; index < g_BuiltinVariableCount; ++index) add(g_BuiltinVariables[index].name);
    std::vector<int32_t> scripts;
    Script_ListIds(scripts);
    for (int32_t id : scripts) {
        if (Script_IsValid(id)) add(Script_GetDisplayName(id));
    }
    std::unordered_set<std::string_view> listed(m_names.begin(), m_names.end());
    for (uint32_t i = 0; i < StringCount; ++i) {
        const char* text = GameFile_GetString(static_cast<int>(i));
        if (text == nullptr || std::strpbrk(text, " \r\n@") != nullptr) continue;
        if (std::strstr(text, needle.c_str()) == nullptr) continue;
        if (listed.insert(text).second) m_names.push_back(text);
    }
    std::stable_sort(m_names.begin(), m_names.end(), [&](const char* a, const char* b) {
        return CompletionList_Compare(needle.c_str(), length, a, b);
    });
    return !m_names.empty();
}

const char* ConsoleHistory::Move(bool up) {
    const int64_t size = static_cast<int64_t>(m_entries.size());
    if (size == 0) return nullptr;
    if (m_cursor < 0) m_cursor = size - 1;
    else if (up) m_cursor = m_cursor == 0 ? size - 1 : m_cursor - 1;
    else m_cursor = m_cursor + 1 == size ? 0 : m_cursor + 1;
    return m_entries[static_cast<size_t>(m_cursor)].c_str();
}
