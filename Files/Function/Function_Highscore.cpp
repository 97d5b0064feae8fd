// Highscore built-ins: clearing, adding to and reading the table, and
// drawing it as ten rows of name and right-aligned score.
#include "Files/Function/Function_Input.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/SharedString.h"
#include "Files/Font/Text.h"
#include "Files/Run/Highscore.h"
#include <cstdio>

namespace {

void F_HighscoreClear(RValue&, CInstance*, CInstance*, int, RValue*) { Highscore_Clear(); }

void F_HighscoreAdd(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const char* name = Arg_GetString(args, 0);
    Highscore_Add(name, Arg_GetInt32(args, 1));
}

void F_HighscoreValue(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Highscore_Value(Arg_GetInt32(args, 0)));
}

// An entry without a name reads as the empty string.
void F_HighscoreName(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* name = Highscore_Name(Arg_GetInt32(args, 0));
    RValue_InitString(&result, name != nullptr ? name : "");
}

// The rows share the height between y1 and y2 (whole pixels); names start at
// x1 and scores end at x2, in the current font, colour and alignment.
void F_DrawHighscore(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t x1 = Arg_GetInt32(args, 0);
    const int32_t y1 = Arg_GetInt32(args, 1);
    const int32_t x2 = Arg_GetInt32(args, 2);
    const int32_t y2 = Arg_GetInt32(args, 3);
    const int64_t step = (static_cast<int64_t>(y2) - y1) / HIGHSCORE_COUNT;
    double y = y1;
    for (int position = 1; position <= HIGHSCORE_COUNT; ++position) {
        const char* name = Highscore_Name(position);
        GR_Text_Draw(static_cast<float>(x1), static_cast<float>(y), name != nullptr ? name : "", -1, -1);
        char value[16];
        std::snprintf(value, sizeof value, "%d", Highscore_Value(position));
        const int width = GR_Text_Width(value, -1);
        GR_Text_Draw(static_cast<float>(static_cast<double>(x2) - width), static_cast<float>(y), value, -1, -1);
        y += static_cast<double>(step);
    }
}

constexpr BuiltinTableEntry HIGHSCORE_BUILTINS[] = {
    {"highscore_clear", F_HighscoreClear, 0},
    {"highscore_add", F_HighscoreAdd, 2},
    {"highscore_value", F_HighscoreValue, 1},
    {"highscore_name", F_HighscoreName, 1},
    {"draw_highscore", F_DrawHighscore, 4},
};

}  // namespace

void Function_Highscore_Register() { Builtin_RegisterTable(HIGHSCORE_BUILTINS); }
