// Global built-in variables of input and of the score display: mouse and
// keyboard state, the cursor sprite, show flags and captions.
#include <cstring>

#include "Files/Code/SharedString.h"
#include "Files/IO/IO.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_BuiltInSupport.h"
#include "Files/Variable/Variable_GameScore.h"
#include "Files/Variable/Variable_GlobalGroups.h"

using namespace builtin_var;

namespace {

GameScoreState& S() { return g_GameScore; }

// Without a room there are no room coordinates for the mouse.
bool GV_MouseCoord(CInstance*, int32_t, RValue* out) { return Real(out, 0); }

bool GV_MouseButton(CInstance*, int32_t, RValue* out) { return Real(out, IO_MouseButton); }
bool SV_MouseButton(CInstance*, int32_t, RValue* value) {
    int32_t b = RoundedInt(value);
    if (b >= 1 && b <= 5) IO_MouseButton = b;
    return true;
}
bool GV_MouseLastButton(CInstance*, int32_t, RValue* out) { return Real(out, IO_MouseLastButton); }
bool SV_MouseLastButton(CInstance*, int32_t, RValue* value) {
    int32_t b = RoundedInt(value);
    if (b >= 1 && b <= 5) IO_MouseLastButton = b;
    return true;
}
bool GV_KeyboardKey(CInstance*, int32_t, RValue* out) { return Real(out, IO_KeyboardKey); }
bool SV_KeyboardKey(CInstance*, int32_t, RValue* value) {
    int32_t k = RoundedInt(value);
    if (k >= 0 && k <= 255) IO_KeyboardKey = k;
    return true;
}
bool GV_KeyboardLastKey(CInstance*, int32_t, RValue* out) { return Real(out, IO_KeyboardLastKey); }
bool SV_KeyboardLastKey(CInstance*, int32_t, RValue* value) {
    IO_KeyboardLastKey = RoundedInt(value);
    IO_KeyboardKey = 0;
    return true;
}
bool GV_KeyboardLastChar(CInstance*, int32_t, RValue* out) {
    char text[2] = {IO_KeyboardLastChar, '\0'};
    return Text(out, text);
}
bool SV_KeyboardLastChar(CInstance*, int32_t, RValue* value) {
    if (RValue_IsString(value) && SharedString_Length(value->str) > 0)
        IO_KeyboardLastChar = SharedString_Text(value->str)[0];
    return true;
}
bool GV_KeyboardString(CInstance*, int32_t, RValue* out) { return Text(out, IO_KeyboardString); }
bool SV_KeyboardString(CInstance*, int32_t, RValue* value) {
    if (!RValue_IsString(value)) return true;
    // At most 1024 characters of UTF-8 text.
    const char* text = SharedString_Text(value->str);
    size_t n = 0;
    int32_t chars = 0;
    while (text[n] != '\0' && n < sizeof IO_KeyboardString - 5) {
        auto lead = static_cast<unsigned char>(text[n]);
        size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        size_t k = 1;
        while (k < len && text[n + k] != '\0') ++k;
        if (k < len || chars == 1024) break;
        n += len;
        ++chars;
    }
    std::memcpy(IO_KeyboardString, text, n);
    IO_KeyboardString[n] = '\0';
    return true;
}

bool GV_CursorSprite(CInstance*, int32_t, RValue* out) { return Real(out, IO_CursorSprite); }
bool SV_CursorSprite(CInstance*, int32_t, RValue* value) {
    IO_CursorSprite = RoundedInt(value);
    return true;
}

template <bool GameScoreState::*Flag>
bool GV_Show(CInstance*, int32_t, RValue* out) {
    return Real(out, S().*Flag ? 1 : 0);
}
template <bool GameScoreState::*Flag>
bool SV_Show(CInstance*, int32_t, RValue* value) {
    S().*Flag = FlagBySign(value);
    if (Flag == &GameScoreState::showScore) S().showScoreSet = true;
    return true;
}

// Captions share the string record with the script that set them.
template <SharedString* GameScoreState::*Caption>
bool GV_Caption(CInstance*, int32_t, RValue* out) {
    return Text(out, SharedString_Text(S().*Caption));
}
template <SharedString* GameScoreState::*Caption>
bool SV_Caption(CInstance*, int32_t, RValue* value) {
    if (!RValue_IsString(value)) return true;
    if (value->str != nullptr) SharedString_AddRef(value->str);
    if (S().*Caption != nullptr) SharedString_Release(S().*Caption);
    S().*Caption = value->str;
    return true;
}

}  // namespace

void Variable_RegisterInputGlobals() {
    Variable_BuiltIn_Register("mouse_x", GV_MouseCoord, nullptr);
    Variable_BuiltIn_Register("mouse_y", GV_MouseCoord, nullptr);
    Variable_BuiltIn_Register("mouse_button", GV_MouseButton, SV_MouseButton);
    Variable_BuiltIn_Register("mouse_lastbutton", GV_MouseLastButton, SV_MouseLastButton);
    Variable_BuiltIn_Register("keyboard_key", GV_KeyboardKey, SV_KeyboardKey);
    Variable_BuiltIn_Register("keyboard_lastkey", GV_KeyboardLastKey, SV_KeyboardLastKey);
    Variable_BuiltIn_Register("keyboard_lastchar", GV_KeyboardLastChar, SV_KeyboardLastChar);
    Variable_BuiltIn_Register("keyboard_string", GV_KeyboardString, SV_KeyboardString);
    Variable_BuiltIn_Register("cursor_sprite", GV_CursorSprite, SV_CursorSprite);
    Variable_BuiltIn_Register("show_score", GV_Show<&GameScoreState::showScore>,
                              SV_Show<&GameScoreState::showScore>);
    Variable_BuiltIn_Register("show_lives", GV_Show<&GameScoreState::showLives>,
                              SV_Show<&GameScoreState::showLives>);
    Variable_BuiltIn_Register("show_health", GV_Show<&GameScoreState::showHealth>,
                              SV_Show<&GameScoreState::showHealth>);
    Variable_BuiltIn_Register("caption_score", GV_Caption<&GameScoreState::captionScore>,
                              SV_Caption<&GameScoreState::captionScore>);
    Variable_BuiltIn_Register("caption_lives", GV_Caption<&GameScoreState::captionLives>,
                              SV_Caption<&GameScoreState::captionLives>);
    Variable_BuiltIn_Register("caption_health", GV_Caption<&GameScoreState::captionHealth>,
                              SV_Caption<&GameScoreState::captionHealth>);
}
