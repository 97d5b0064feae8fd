#include "Files/Debug/Debug_Message.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValueText.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/TextBuffer.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr size_t kPiece = 1023;

void PrintText(const char* text) {
    size_t length = std::strlen(text);
    size_t at = 0;
    if (length > kPiece + 1) {
        char piece[kPiece + 1];
        while (length - at > kPiece) {
            std::memcpy(piece, text + at, kPiece);
            piece[kPiece] = '\0';
            g_RunnerConsole->Output("%s", piece);
            at += kPiece;
        }
    }
    g_RunnerConsole->Output("%s\n", text + at);
}

// The format with each "{n}" replaced by the text of argument n + 1.
void Substitute(TextBuffer& out, const char* format, int argc, RValue* args) {
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p == '{') {
            const char* digits = p + 1;
            int number = 0;
            const char* q = digits;
            while (*q >= '0' && *q <= '9' && number < 100000) number = number * 10 + (*q++ - '0');
            if (q != digits && *q == '}' && number + 1 < argc) {
                out.Append(Arg_GetString(args, number + 1));
                p = q;
                continue;
            }
        }
        char single[2] = {*p, '\0'};
        out.Append(single);
    }
}

} // namespace

void Debug_PrintMessageValue(const RValue* value) {
    if (RValue_IsString(value)) {
        PrintText(SharedString_Text(value->str));
        return;
    }
    char* text = RValue_ToText(value);
    PrintText(text != nullptr ? text : "");
    MemoryManager::Free(text);
}

void F_ShowDebugMessage(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 2 && RValue_IsString(&args[0])) {
        TextBuffer text;
        Substitute(text, SharedString_Text(args[0].str), argc, args);
        PrintText(text.Text());
        return;
    }
    // Called with nothing, it shows the missing argument: undefined.
    Debug_PrintMessageValue(Arg_Optional(argc, args, 0));
}
