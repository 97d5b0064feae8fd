// Text element built-ins: a string placed on a layer with its own font,
// colour, alignment, spacing, frame and transform, made and destroyed by
// scripts and its properties read and written by element id in the room the
// layer built-ins act on.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Font/FontTable.h"
#include "Files/Function/Function_LayerArgs.h"
#include "Files/Function/Function_LayerElements.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameImage.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr const char* kCountMessage = "%s() - wrong number of arguments";

CLayerTextElement* TextArg(RValue* args) {
    CRoom* room = Layer_GetTargetRoom();
    const int32_t id = Arg_GetInt32(args, 0);
    return ElementOfKind<CLayerTextElement>(room, id, LAYER_ELEMENT_TEXT);
}

int32_t FontArg(RValue* args, int index) {
    return Arg_GetRefBounded(args, index, REFKIND_FONT, Font_Count(), nullptr, false, false);
}

// `fallback` is the answer of a wrong count and of an id that names no text
// element alike.
template <typename T, T CLayerTextElement::*Field, int fallback = -1>
void SetField(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, fallback);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    if (CLayerTextElement* text = TextArg(args)) text->*Field = ElementValueArg<T>(args, 1);
}

template <typename T, T CLayerTextElement::*Field, int missing, bool colour = false>
void GetField(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    const CLayerTextElement* text = TextArg(args);
    if (text == nullptr) RValue_InitReal(&result, missing);
    else if constexpr (colour) RValue_InitReal(&result, ElementColourNumber(text->*Field));
    else RValue_InitReal(&result, static_cast<double>(text->*Field));
}

void F_LayerTextFont(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    if (CLayerTextElement* text = TextArg(args)) text->m_fontIndex = FontArg(args, 1);
}

// A text that came with the room lives in the game file and is never freed;
// one a script set is the element's own copy.
void F_LayerTextText(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    CLayerTextElement* text = TextArg(args);
    if (text == nullptr) return;
    char* copy = MemoryManager_StrDup(Arg_GetString(args, 1));
    if (text->m_text != nullptr && !GameData_ContainsPointer(text->m_text))
        MemoryManager::Free(const_cast<char*>(text->m_text));
    text->m_text = copy;
}

// The alignment word keeps the horizontal alignment in its low byte and the
// vertical one in the next; an argument keeps only its low 8 bits (257 is 1).
void F_LayerTextHalign(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    CLayerTextElement* text = TextArg(args);
    if (text == nullptr) return;
    const int32_t align = Arg_GetInt32(args, 1) & 0xFF;
    text->m_alignment = (text->m_alignment & ~0xFF) | align;
}

void F_LayerTextValign(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    CLayerTextElement* text = TextArg(args);
    if (text == nullptr) return;
    const int32_t align = Arg_GetInt32(args, 1) & 0xFF;
    text->m_alignment = (align << 8) | (text->m_alignment & 0xFF);
}

template <int shift>
void F_LayerTextGetAlign(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    if (const CLayerTextElement* text = TextArg(args)) RValue_InitReal(&result, (text->m_alignment >> shift) & 0xFF);
}

void F_LayerTextGetFont(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    if (const CLayerTextElement* text = TextArg(args)) RValue_InitRef(&result, REFKIND_FONT, text->m_fontIndex);
}

// A missing element gives the number 0, not a string.
void F_LayerTextGetText(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    if (const CLayerTextElement* text = TextArg(args))
        RValue_AssignString(&result, text->m_text != nullptr ? text->m_text : "");
}

void F_LayerTextGetWrap(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    const CLayerTextElement* text = TextArg(args);
    RValue_InitReal(&result, text != nullptr && text->m_wrap ? 1 : 0);
}

void F_LayerTextGetId(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    const CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    RValue_InitReal(&result, LayerFirstNamedOfKind(layer, Arg_GetString(args, 1), LAYER_ELEMENT_TEXT));
}

void F_LayerTextExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    const CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    RValue_InitReal(&result, LayerHoldsElementOfKind(layer, Arg_GetInt32(args, 1), LAYER_ELEMENT_TEXT) ? 1 : 0);
}

// Its messages name it "layer_textitem_create".
void F_LayerTextCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 5, 5, "layer_textitem_create() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (room == nullptr || layer == nullptr) {
        RuntimeError_Report("layer_textitem_create() - could not find specified layer in current room\n");
        return;
    }
    // Read before an element is taken, so that a refused argument, which a
    // script may catch, leaves none behind.
    const int32_t font = FontArg(args, 3);
    const float x = Arg_GetFloat(args, 1);
    const float y = Arg_GetFloat(args, 2);
    char* copy = MemoryManager_StrDup(Arg_GetString(args, 4));
    CLayerTextElement* text = Layer_NewTextElement();
    text->m_fontIndex = font;
    text->m_x = x;
    text->m_y = y;
    text->m_text = copy;
    RValue_InitReal(&result, Layer_AddElement(room, layer, text, room == Run_Room));
}

constexpr BuiltinTableEntry TEXT_ELEMENT_BUILTINS[] = {
    {"layer_text_create", F_LayerTextCreate, 5},
    {"layer_text_destroy", F_LayerElementDestroy, 1},
    {"layer_text_exists", F_LayerTextExists, 2},
    {"layer_text_get_id", F_LayerTextGetId, 2},
    {"layer_text_font", F_LayerTextFont, 2},
    {"layer_text_text", F_LayerTextText, 2},
    {"layer_text_halign", F_LayerTextHalign, 2},
    {"layer_text_valign", F_LayerTextValign, 2},
    {"layer_text_x", SetField<float, &CLayerTextElement::m_x>, 2},
    {"layer_text_y", SetField<float, &CLayerTextElement::m_y>, 2},
    {"layer_text_xscale", SetField<float, &CLayerTextElement::m_xscale>, 2},
    {"layer_text_yscale", SetField<float, &CLayerTextElement::m_yscale>, 2},
    {"layer_text_angle", SetField<float, &CLayerTextElement::m_angle>, 2},
    {"layer_text_blend", SetField<int32_t, &CLayerTextElement::m_blend>, 2},
    {"layer_text_alpha", SetField<float, &CLayerTextElement::m_alpha>, 2},
    {"layer_text_xorigin", SetField<float, &CLayerTextElement::m_xorigin>, 2},
    {"layer_text_yorigin", SetField<float, &CLayerTextElement::m_yorigin>, 2},
    {"layer_text_charspacing", SetField<float, &CLayerTextElement::m_charSpacing>, 2},
    {"layer_text_linespacing", SetField<float, &CLayerTextElement::m_lineSpacing>, 2},
    {"layer_text_framew", SetField<float, &CLayerTextElement::m_frameWidth>, 2},
    {"layer_text_frameh", SetField<float, &CLayerTextElement::m_frameHeight>, 2},
    {"layer_text_wrap", SetField<bool, &CLayerTextElement::m_wrap>, 2},
    {"layer_text_get_font", F_LayerTextGetFont, 1},
    {"layer_text_get_text", F_LayerTextGetText, 1},
    {"layer_text_get_halign", F_LayerTextGetAlign<0>, 1},
    {"layer_text_get_valign", F_LayerTextGetAlign<8>, 1},
    {"layer_text_get_x", GetField<float, &CLayerTextElement::m_x, 0>, 1},
    {"layer_text_get_y", GetField<float, &CLayerTextElement::m_y, 0>, 1},
    {"layer_text_get_xscale", GetField<float, &CLayerTextElement::m_xscale, 1>, 1},
    {"layer_text_get_yscale", GetField<float, &CLayerTextElement::m_yscale, 1>, 1},
    {"layer_text_get_angle", GetField<float, &CLayerTextElement::m_angle, 0>, 1},
    {"layer_text_get_blend", GetField<int32_t, &CLayerTextElement::m_blend, 0xFFFFFF, true>, 1},
    {"layer_text_get_alpha", GetField<float, &CLayerTextElement::m_alpha, 1>, 1},
    {"layer_text_get_xorigin", GetField<float, &CLayerTextElement::m_xorigin, 0>, 1},
    {"layer_text_get_yorigin", GetField<float, &CLayerTextElement::m_yorigin, 0>, 1},
    {"layer_text_get_charspacing", GetField<float, &CLayerTextElement::m_charSpacing, 0>, 1},
    {"layer_text_get_linespacing", GetField<float, &CLayerTextElement::m_lineSpacing, 0>, 1},
    {"layer_text_get_framew", GetField<float, &CLayerTextElement::m_frameWidth, -1>, 1},
    {"layer_text_get_frameh", GetField<float, &CLayerTextElement::m_frameHeight, -1>, 1},
    {"layer_text_get_wrap", F_LayerTextGetWrap, 1},
};

}  // namespace

void LayerText_RegisterBuiltins() { Builtin_RegisterTable(TEXT_ELEMENT_BUILTINS); }
