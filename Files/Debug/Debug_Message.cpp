/*
 * Turns script values into one line of text, prints it on the runner console and, unless debugging
 * is disabled, queues it for the debugger. Both script functions expand numbered placeholders
 * through one template, each passing its own way to fetch a value. Every path ends in ShowText, so
 * the console and the debugger start from the same text.
 */
#include "Files/Debug/Debug_Message.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValueText.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/TextBuffer.h"
#include "Files/Debug/Debug.h"
#include "Files/Runner/GameFile.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr size_t kPiece = 1023;

void PrintText(const char* text) {
    size_t length = std::strlen(text);
    size_t at = 0;
    // Up to 1024 characters go out in the final call alone. A text of 2500 leaves as 1023, 1023
    // and then 454 with the line end.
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

// Printed, then queued for the debugger (cut there to 511 characters).
void ShowText(const char* text) {
    PrintText(text);
    if (!DebuggingDisabled) Debug_QueueMessage(text, 1);
}

// The format with each "{n}" replaced by the text of argument n + 1.
template <typename AppendArgument>
void Substitute(TextBuffer& out, const char* format, int argc, AppendArgument appendArgument) {
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p == '{') {
            const char* digits = p + 1;
            int number = 0;
            const char* q = digits;
            while (*q >= '0' && *q <= '9' && number < 100000) number = number * 10 + (*q++ - '0');
            // With argc 3, "{1}" gives 1 + 1 < 3 and takes argument 2, while "{2}" stays as
            // written. The digit loop stops once number reaches 100000, so it never exceeds 999999
            // and cannot overflow.
            if (q != digits && *q == '}' && number + 1 < argc) {
                appendArgument(out, number + 1);
                // Leaves p on the closing brace, which the loop's own step then passes.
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
        ShowText(SharedString_Text(value->str));
        return;
    }
    char* text = RValue_ToText(value);
    ShowText(text != nullptr ? text : "");
    MemoryManager::Free(text);
}

void F_ShowDebugMessage(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // A single argument is shown without expansion, so "{0}" alone prints as itself.
    if (argc >= 2 && RValue_IsString(&args[0])) {
        TextBuffer text;
        Substitute(text, SharedString_Text(args[0].str), argc,
                   [&](TextBuffer& out, int i) { out.Append(Arg_GetString(args, i)); });
        ShowText(text.Text());
        return;
    }
    // Called with nothing, it shows the missing argument: undefined.
    Debug_PrintMessageValue(Arg_Optional(argc, args, 0));
}

void F_ShowDebugMessageExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    if (!RValue_IsString(&args[0])) {
        ErrorHook_Report("string_build_ext :: argument 0 is not a string");
        return;
    }
    if (RValue_Kind(&args[1]) != KIND_ARRAY || args[1].arr == nullptr) {
        ErrorHook_Report("string_build_ext :: argument 1 is not an array");
        return;
    }
    RValueArray* values = args[1].arr;
    // Placeholder n names element n; "{n}" past the end stays as written.
    TextBuffer text;
    // The length plus one stands in for argc, as if the elements were arguments 1 onwards: two
    // elements give 3, so "{1}" arrives as i = 2 and reads items[1].
    Substitute(text, SharedString_Text(args[0].str), values->length + 1, [&](TextBuffer& out, int i) {
        char* piece = RValue_ToText(&values->items[i - 1]);
        out.Append(piece != nullptr ? piece : "");
        MemoryManager::Free(piece);
    });
    ShowText(text.Text());
}
