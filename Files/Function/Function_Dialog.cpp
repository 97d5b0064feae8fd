// Dialog built-ins: modal boxes that block the frame and answer directly,
// queued ones that answer with an async "Dialog" event, and the file-name
// dialogs this platform does not have.
#include "Files/Function/Function_Input.h"

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValueText.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/IO/DialogQueue.h"
#include "Files/IO/IO.h"
#include "Linux/Dialog.h"
#include "Platform/MemoryManager.h"
#include <cstdlib>

namespace {

// A value of any kind as the text a dialog shows.
class ValueText {
public:
    explicit ValueText(const RValue* value) : m_text(RValue_ToText(value)) {}
    ~ValueText() { MemoryManager::Free(m_text); }
    ValueText(const ValueText&) = delete;
    ValueText& operator=(const ValueText&) = delete;
    const char* c_str() const { return m_text != nullptr ? m_text : ""; }

private:
    char* m_text;
};

void F_ShowMessage(RValue&, CInstance*, CInstance*, int, RValue* args) {
    ValueText text(&args[0]);
    ShowMessage(text.c_str());
    IO_Clear();
}

void F_ShowQuestion(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ValueText text(&args[0]);
    const int yes = ShowQuestionDialog(InputQuery_GetCaption(), text.c_str());
    IO_Clear();
    RValue_InitReal(&result, yes == 1 ? 1.0 : 0.0);
}

void F_ShowMessageAsync(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ValueText text(&args[0]);
    RValue_InitReal(&result, InputQuery_ShowMessageAsync(InputQuery_GetCaption(), text.c_str()));
    IO_Clear();
}

void F_ShowQuestionAsync(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ValueText text(&args[0]);
    RValue_InitReal(&result, InputQuery_ShowQuestionAsync(InputQuery_GetCaption(), text.c_str()));
    IO_Clear();
}

// The text is reported as it is, never read as a format; how the game goes
// on is the error report's choice.
void F_ShowError(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    (void)Arg_GetBool(args, 1);
    RuntimeError_ReportText(text != nullptr ? text : "");
}

void F_ShowInfo(RValue&, CInstance*, CInstance*, int, RValue*) {
    g_RunnerConsole->Output("show_info(str) not supported\n");
    IO_Clear();
}

void F_LoadInfo(RValue& result, CInstance*, CInstance*, int, RValue*) {
    g_RunnerConsole->Output("load_info(str) not supported\n");
    RValue_InitReal(&result, 0);
}

// The modal input dialog's text (empty when cancelled), as a new text.
char* AskModal(RValue* args) {
    const char* prompt = Arg_GetString(args, 0);
    ValueText defaultText(&args[1]);
    char* answer = nullptr;
    ShowInputDialog(InputQuery_GetCaption(), prompt != nullptr ? prompt : "", defaultText.c_str(), &answer);
    IO_Clear();
    return answer;
}

void F_GetInteger(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    char* answer = AskModal(args);
    RValue_InitReal(&result, answer != nullptr ? std::strtod(answer, nullptr) : 0.0);
    MemoryManager::Free(answer);
}

void F_GetString(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    char* answer = AskModal(args);
    RValue_InitString(&result, answer != nullptr ? answer : "");
    MemoryManager::Free(answer);
}

void F_GetStringAsync(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* prompt = Arg_GetString(args, 0);
    ValueText defaultText(&args[1]);
    RValue_InitReal(&result, InputQuery_GetStringAsync(InputQuery_GetCaption(), prompt, defaultText.c_str()));
}

void F_GetLoginAsync(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* user = Arg_GetString(args, 0);
    const char* password = Arg_GetString(args, 1);
    RValue_InitReal(&result, InputQuery_GetLoginAsync(user, password));
}

// No file-name dialogs on this platform: the answer is always "cancelled",
// so nothing joins the dialogs' allow lists.
void F_GetFileName(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    for (int i = 0; i < argc; ++i) (void)Arg_GetString(args, i);
    RValue_InitString(&result, "");
    IO_Clear();
}

constexpr BuiltinTableEntry MESSAGE_DIALOG_BUILTINS[] = {
    {"show_message", F_ShowMessage, 1},
    {"show_question", F_ShowQuestion, 1},
    {"show_message_async", F_ShowMessageAsync, 1},
    {"show_question_async", F_ShowQuestionAsync, 1},
    {"show_error", F_ShowError, 2},
    {"show_info", F_ShowInfo, 0},
    {"load_info", F_LoadInfo, 1},
};

constexpr BuiltinTableEntry INPUT_DIALOG_BUILTINS[] = {
    {"get_integer", F_GetInteger, 2},
    {"get_integer_async", F_GetStringAsync, 2},
    {"get_string", F_GetString, 2},
    {"get_string_async", F_GetStringAsync, 2},
    {"get_login_async", F_GetLoginAsync, 2},
    {"get_open_filename", F_GetFileName, 2},
    {"get_save_filename", F_GetFileName, 2},
    {"get_open_filename_ext", F_GetFileName, 4},
    {"get_save_filename_ext", F_GetFileName, 4},
};

}  // namespace

void Function_MessageDialog_Register() { Builtin_RegisterTable(MESSAGE_DIALOG_BUILTINS); }
void Function_InputDialog_Register() { Builtin_RegisterTable(INPUT_DIALOG_BUILTINS); }
