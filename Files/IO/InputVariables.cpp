// The input built-in variables. Setters write the frame's record and, where
// the next merge would overwrite it, the pending record too.
#include "Files/IO/InputVariables.h"
#include "Files/Code/SharedString.h"
#include "Files/IO/IO.h"
#include "Files/IO/InputMapping.h"
#include "Files/IO/InputText.h"
#include "Files/Variable/Variable_BuiltInSupport.h"
#include "Files/Variable/Variable_GlobalGroups.h"
#include "Linux/PendingInput.h"

using namespace builtin_var;

namespace {

// Room for 1024 code points of at most 4 bytes each and the terminator.
constexpr size_t kTypedTextUtf8Size = 4 * 1024 + 1;

}  // namespace

bool IO_GetMouseX(CInstance*, int32_t, RValue* out) { return Real(out, Input_DeviceRoomX(0)); }
bool IO_GetMouseY(CInstance*, int32_t, RValue* out) { return Real(out, Input_DeviceRoomY(0)); }

bool IO_GetMouseButtonVar(CInstance*, int32_t, RValue* out) { return Real(out, IO_GetButton(0)); }
bool IO_SetMouseButtonVar(CInstance*, int32_t, RValue* value) {
    IO_SetButton(0, RoundedInt(value));
    return true;
}
bool IO_GetMouseLastButtonVar(CInstance*, int32_t, RValue* out) { return Real(out, IO_GetLastButton(0)); }
bool IO_SetMouseLastButtonVar(CInstance*, int32_t, RValue* value) {
    IO_SetLastButton(0, RoundedInt(value));
    return true;
}

bool IO_GetKeyboardKey(CInstance*, int32_t, RValue* out) { return Real(out, g_InputState.currentKey); }
// Lasts until the next merge overwrites it.
bool IO_SetKeyboardKey(CInstance*, int32_t, RValue* value) {
    const int32_t k = RoundedInt(value);
    if (k >= 0 && k < INPUT_KEY_COUNT) g_InputState.currentKey = k;
    return true;
}

bool IO_GetKeyboardLastKey(CInstance*, int32_t, RValue* out) { return Real(out, g_InputState.lastKey); }
bool IO_SetKeyboardLastKey(CInstance*, int32_t, RValue* value) {
    const int32_t k = RoundedInt(value);
    g_InputState.lastKey = k;
    g_PendingInput.lastKey = k;
    g_PendingInput.currentKey = 0;
    return true;
}

bool IO_GetKeyboardLastChar(CInstance*, int32_t, RValue* out) {
    char text[5] = {};
    InputText_EncodeUtf8(g_InputState.lastChar, text);
    return Text(out, text);
}
// The first character of the text (decoded, so a non-ASCII letter keeps its
// code point); other values are ignored.
bool IO_SetKeyboardLastChar(CInstance*, int32_t, RValue* value) {
    if (!RValue_IsString(value)) return true;
    const char* text = SharedString_Text(value->str);
    if (text == nullptr || text[0] == 0) return true;
    size_t used = 0;
    const int32_t ch = InputText_DecodeUtf8(text, &used);
    g_InputState.lastChar = ch;
    g_PendingInput.lastChar = ch;
    return true;
}

bool IO_GetKeyboardString(CInstance*, int32_t, RValue* out) {
    static char text[kTypedTextUtf8Size];
    size_t n = 0;
    for (int i = 0; i < INPUT_TEXT_LENGTH - 1 && g_InputState.typedText[i] != 0; ++i)
        n += InputText_EncodeUtf8(g_InputState.typedText[i], text + n);
    text[n] = 0;
    return Text(out, text);
}

// At most 1024 characters are kept; the pending text follows, so typing
// goes on from the new text (the platform restarts a text of 1023 or more
// characters at the next typed one).
bool IO_SetKeyboardString(CInstance*, int32_t, RValue* value) {
    InputState& in = g_InputState;
    PendingInputState& p = g_PendingInput;
    int count = 0;
    if (RValue_IsString(value)) {
        const char* text = SharedString_Text(value->str);
        while (text != nullptr && *text != 0 && count < INPUT_TEXT_LENGTH - 1) {
            size_t used = 0;
            in.typedText[count++] = InputText_DecodeUtf8(text, &used);
            text += used;
        }
    }
    in.typedText[count] = 0;
    for (int i = 0; i <= count; ++i) p.typedText[i] = in.typedText[i];
    p.typedLength = count;
    return true;
}
