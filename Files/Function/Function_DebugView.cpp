// The dbg_* built-ins: script-built debug views, their sections and the
// controls bound to debug references.
#include "Files/Function/Function_DebugView.h"
#include "Files/Function/JSON_FromRValue.h"
#include "Files/Function/JSON_ToRValue.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/TextBuffer.h"
#include "Files/Debug/DbgRef.h"
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugView.h"

#include <cfloat>
#include <functional>

namespace {

// Every view, section or control made shows the overlay and its DebugView.
constexpr uint32_t kDebugViewShown = 0x40000100u;

void DebugViewOpen() { DebugFlags = static_cast<int>(static_cast<uint32_t>(DebugFlags) | kDebugViewShown); }

bool DebugViewGiven(int argc, RValue* args, int index) {
    return argc > index && !RValue_IsUndefined(&args[index]);
}

double DebugViewReal(int argc, RValue* args, int index, double fallback) {
    return DebugViewGiven(argc, args, index) ? Arg_GetReal(args, index) : fallback;
}

int32_t DebugViewInt(int argc, RValue* args, int index, int32_t fallback) {
    return DebugViewGiven(argc, args, index) ? Arg_GetInt32(args, index) : fallback;
}

// The label argument, or the reference's name when none is given.
std::string DebugViewLabel(int argc, RValue* args, int index, int32_t ref) {
    if (argc > index && RValue_IsString(&args[index])) return SharedString_Text(args[index].str);
    const DbgRef* reference = DbgRef_Get(ref);
    return reference != nullptr ? reference->name : "";
}

// Calls make for each dbgref of the refs argument: one, or each element of
// an array; references outside the table make nothing.
void DebugViewForEachRef(RValue* refs, const std::function<void(int32_t)>& make) {
    auto one = [&](RValue* value) {
        const int32_t slot = Arg_GetRefTyped(value, 0, REFKIND_DBGREF, false);
        if (DbgRef_Get(slot) != nullptr) make(slot);
    };
    if (RValue_IsArray(refs)) {
        if (refs->arr == nullptr) return;
        for (int32_t i = 0; i < refs->arr->length; ++i) one(&refs->arr->items[i]);
        return;
    }
    one(refs);
}

void F_DbgView(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = argc > 0 ? Arg_GetString(args, 0) : "";
    DebugViewOpen();
    DBGView* view = DebugView_Add(std::make_unique<DBGView>(
        name, argc > 1 ? Arg_GetBool(args, 1) : true, DebugViewInt(argc, args, 2, -1), DebugViewInt(argc, args, 3, -1),
        DebugViewInt(argc, args, 4, 500), DebugViewInt(argc, args, 5, 400)));
    RValue_InitPtr(&result, view);
}

void F_DbgSection(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = argc > 0 ? Arg_GetString(args, 0) : "";
    DebugViewOpen();
    DBGSection* section =
        DebugView_AddSection(std::make_unique<DBGSection>(name, DebugViewGiven(argc, args, 1) ? Arg_GetBool(args, 1) : true));
    RValue_InitPtr(&result, section);
}

const void* DebugViewPtr(int argc, RValue* args) { return argc > 0 && RValue_IsPtr(&args[0]) ? args[0].ptr : nullptr; }

void F_DbgViewDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (const void* view = DebugViewPtr(argc, args)) DebugView_DeleteView(view);
}
void F_DbgViewExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const void* view = DebugViewPtr(argc, args);
    RValue_InitBool(&result, view != nullptr && DebugView_ViewExists(view));
}
void F_DbgSectionDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (const void* section = DebugViewPtr(argc, args)) DebugView_DeleteSection(section);
}
void F_DbgSectionExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const void* section = DebugViewPtr(argc, args);
    RValue_InitBool(&result, section != nullptr && DebugView_SectionExists(section));
}

void DebugViewSlider(int argc, RValue* args, bool integer) {
    if (argc < 1) return;
    const double lo = DebugViewReal(argc, args, 1, integer ? 0.0 : DBL_MIN);
    const double hi = DebugViewReal(argc, args, 2, integer ? static_cast<double>(INT32_MAX) : DBL_MAX);
    const double step = DebugViewReal(argc, args, 4, -1.0);
    DebugViewOpen();
    DebugViewForEachRef(&args[0], [&](int32_t ref) {
        const std::string label = DebugViewLabel(argc, args, 3, ref);
        DebugView_AddControl(std::make_unique<DBGSlider>(ref, label.c_str(), lo, hi, step, integer));
    });
}
void F_DbgSlider(RValue&, CInstance*, CInstance*, int argc, RValue* args) { DebugViewSlider(argc, args, false); }
void F_DbgSliderInt(RValue&, CInstance*, CInstance*, int argc, RValue* args) { DebugViewSlider(argc, args, true); }

void F_DbgDropDown(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2) return;
    const bool valueArray = RValue_IsArray(&args[1]);
    const bool namesArray = argc > 2 && RValue_IsArray(&args[2]);
    if (!valueArray && namesArray)
        RuntimeError_Report("dbg_drop_down :: when value array is not provided, label array is not supported.");
    const int labelAt = valueArray && namesArray ? 3 : 2;
    DebugViewOpen();
    DebugViewForEachRef(&args[0], [&](int32_t ref) {
        const std::string label = DebugViewLabel(argc, args, labelAt, ref);
        auto control = std::make_unique<DBGDropDown>(ref, label.c_str());
        if (!valueArray) {
            DebugView_ParseDropDown(Arg_GetString(args, 1), &control->names, &control->numbers);
        } else {
            control->specifierForm = false;
            const RValueArray* values = args[1].arr;
            const RValueArray* names = namesArray ? args[2].arr : nullptr;
            for (int32_t i = 0; values != nullptr && i < values->length; ++i) {
                RValue copy;
                RValue_CopyInto(&copy, &values->items[i]);
                control->values.push_back(copy);
                std::string name;
                if (names == nullptr) {
                    TextBuffer text;
                    name = text.AppendValue(&values->items[i]).Text();
                } else if (i < names->length) {
                    TextBuffer text;
                    name = RValue_IsString(&names->items[i]) ? SharedString_Text(names->items[i].str)
                                                            : text.AppendValue(&names->items[i]).Text();
                }
                control->names.push_back(name);
            }
        }
        DebugView_AddControl(std::move(control));
    });
}

template <typename Control>
void DebugViewSimple(int argc, RValue* args) {
    if (argc < 1) return;
    DebugViewOpen();
    DebugViewForEachRef(&args[0], [&](int32_t ref) {
        const std::string label = DebugViewLabel(argc, args, 1, ref);
        DebugView_AddControl(std::make_unique<Control>(ref, label.c_str()));
    });
}
void F_DbgWatch(RValue&, CInstance*, CInstance*, int argc, RValue* args) { DebugViewSimple<DBGWatch>(argc, args); }
void F_DbgCheckBox(RValue&, CInstance*, CInstance*, int argc, RValue* args) { DebugViewSimple<DBGCheckBox>(argc, args); }
void F_DbgColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) { DebugViewSimple<DBGColour>(argc, args); }

void F_DbgSameLine(RValue&, CInstance*, CInstance*, int, RValue*) {
    DebugViewOpen();
    DebugView_AddControl(std::make_unique<DBGSameLine>());
}

int DebugViewTextType(const char* type) {
    switch (type != nullptr ? type[0] : 's') {
    case 'f': case 'g': case 'r': return DBGTextInput::kReal;
    case 'd': case 'i': return DBGTextInput::kInteger;
    default: return DBGTextInput::kString;
    }
}

void F_DbgTextInput(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 1) return;
    const int type = DebugViewTextType(argc > 2 ? Arg_GetString(args, 2) : "s");
    DebugViewOpen();
    DebugViewForEachRef(&args[0], [&](int32_t ref) {
        const std::string label = DebugViewLabel(argc, args, 1, ref);
        DebugView_AddControl(std::make_unique<DBGTextInput>(ref, label.c_str(), type));
    });
}

void DebugViewText(int argc, RValue* args, bool separator) {
    if (argc < 1) return;
    float alignment = 0.0f;
    if (separator && argc > 1) {
        const int32_t align = Arg_GetInt32(args, 1);
        alignment = align == 1 ? 0.5f : align == 2 ? 1.0f : 0.0f;
    }
    DebugViewOpen();
    if (!RValue_IsRef(&args[0]) && !RValue_IsArray(&args[0])) {
        DebugView_AddControl(std::make_unique<DBGText>(-1, Arg_GetString(args, 0), separator, alignment));
        return;
    }
    DebugViewForEachRef(&args[0], [&](int32_t ref) {
        DebugView_AddControl(std::make_unique<DBGText>(ref, "", separator, alignment));
    });
}
void F_DbgText(RValue&, CInstance*, CInstance*, int argc, RValue* args) { DebugViewText(argc, args, false); }
void F_DbgTextSeparator(RValue&, CInstance*, CInstance*, int argc, RValue* args) { DebugViewText(argc, args, true); }

constexpr BuiltinTableEntry kDebugViewBuiltins[] = {
    {"dbg_view", F_DbgView, -1},
    {"dbg_section", F_DbgSection, -1},
    {"dbg_view_delete", F_DbgViewDelete, 1},
    {"dbg_view_exists", F_DbgViewExists, 1},
    {"dbg_section_delete", F_DbgSectionDelete, 1},
    {"dbg_section_exists", F_DbgSectionExists, 1},
    {"dbg_slider", F_DbgSlider, -1},
    {"dbg_slider_int", F_DbgSliderInt, -1},
    {"dbg_drop_down", F_DbgDropDown, -1},
    {"dbg_watch", F_DbgWatch, -1},
    {"dbg_same_line", F_DbgSameLine, 0},
    {"dbg_text_input", F_DbgTextInput, -1},
    {"dbg_checkbox", F_DbgCheckBox, -1},
    {"dbg_colour", F_DbgColour, -1},
    {"dbg_color", F_DbgColour, -1},
    {"dbg_text", F_DbgText, -1},
    {"dbg_text_separator", F_DbgTextSeparator, -1},
};

}  // namespace

void DebugView_RegisterBuiltins() {
    Builtin_RegisterTable(kDebugViewBuiltins);
    g_DebugViewJson = {JSON_FromRValue, JSON_ToRValue, JSON_ParseText};
}
