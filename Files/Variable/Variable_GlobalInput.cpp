// Global built-in variables of input and of the score display: mouse and
// keyboard state, the cursor sprite, show flags and captions.
#include "Files/Code/SharedString.h"
#include "Files/IO/IO.h"
#include "Files/IO/InputVariables.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_BuiltInSupport.h"
#include "Files/Variable/Variable_GameScore.h"
#include "Files/Variable/Variable_GlobalGroups.h"

using namespace builtin_var;

namespace {

// Returns a reference, so an assignment through S() changes the shared state and not a copy.
GameScoreState& S() { return g_GameScore; }

bool GV_CursorSprite(CInstance*, int32_t, RValue* out) { return Real(out, IO_CursorSprite); }
bool SV_CursorSprite(CInstance*, int32_t, RValue* value) {
    // Rounded to a whole sprite index. The index is stored without checking that such a sprite
    // exists.
    IO_CursorSprite = RoundedInt(value);
    return true;
}

// The field is a template argument, not a runtime one, because the registered handlers are plain
// functions with no room for extra data. Each flag so gets a getter and a setter of its own from
// one body.
template <bool GameScoreState::*Flag>
bool GV_Show(CInstance*, int32_t, RValue* out) {
    return Real(out, S().*Flag ? 1 : 0);
}
template <bool GameScoreState::*Flag>
bool SV_Show(CInstance*, int32_t, RValue* value) {
    S().*Flag = FlagBySign(value);
    // Only show_score records that a script has written it. The mark is set for false as well as
    // true, so "switched off by the script" can be told from "never touched", and nothing here
    // clears it again.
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
    // A value that is not a string leaves the old caption in place and is no error.
    if (!RValue_IsString(value)) return true;
    // The state owns one reference to each caption it holds. The new one is taken before the old
    // one is released because both may be the same record: released first, with a count of 1, it
    // would be gone before it could be kept. A null string simply clears the caption.
    if (value->str != nullptr) SharedString_AddRef(value->str);
    if (S().*Caption != nullptr) SharedString_Release(S().*Caption);
    S().*Caption = value->str;
    return true;
}

}  // namespace

// The mouse and keyboard names go straight to handlers of the input code, which have the same
// signature, while the cursor, flags and captions use the ones above. The mouse position has no
// setter, so scripts can read it but not move the pointer through it.
void Variable_RegisterInputGlobals() {
    Variable_BuiltIn_Register("mouse_x", IO_GetMouseX, nullptr);
    Variable_BuiltIn_Register("mouse_y", IO_GetMouseY, nullptr);
    Variable_BuiltIn_Register("mouse_button", IO_GetMouseButtonVar, IO_SetMouseButtonVar);
    Variable_BuiltIn_Register("mouse_lastbutton", IO_GetMouseLastButtonVar, IO_SetMouseLastButtonVar);
    Variable_BuiltIn_Register("keyboard_key", IO_GetKeyboardKey, IO_SetKeyboardKey);
    Variable_BuiltIn_Register("keyboard_lastkey", IO_GetKeyboardLastKey, IO_SetKeyboardLastKey);
    Variable_BuiltIn_Register("keyboard_lastchar", IO_GetKeyboardLastChar, IO_SetKeyboardLastChar);
    Variable_BuiltIn_Register("keyboard_string", IO_GetKeyboardString, IO_SetKeyboardString);
    Variable_BuiltIn_Register("cursor_sprite", GV_CursorSprite, SV_CursorSprite);
    // Getter and setter must name the same field: the compiler accepts any bool member in either
    // place, so a mismatch would go unnoticed.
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
