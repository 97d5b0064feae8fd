// The dbg_* built-ins: script-built debug views, their sections and the
// controls bound to debug references.
#include "Files/Function/Function_DebugView.h"
#include "Files/Function/JSON_FromRValue.h"
#include "Files/Function/JSON_ToRValue.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/TextBuffer.h"
#include "Files/Debug/DbgRef.h"
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugOverlayFonts.h"
#include "Files/Debug/DebugView.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <functional>
#include <vector>

namespace {

// Every view, section or control made shows the overlay and its DebugView.
constexpr uint32_t kDebugViewShown = 0x40000100u;

// Turns script calls into DBGView, DBGSection and control objects and passes each one, by
// unique_ptr, to DebugView_Add, DebugView_AddSection or DebugView_AddControl. Most controls take
// one path: read the options that all references share, call DebugViewOpen to set the overlay bits
// in DebugFlags, then let DebugViewForEachRef make one control for each usable dbgref, labelled by
// DebugViewLabel. Views and sections go back to the script as pointer values, which the delete and
// exists built-ins take in again. Registration must also fill g_DebugViewJson, through which the
// JSON functions are handed over.
void DebugViewOpen() { DebugFlags = static_cast<int>(static_cast<uint32_t>(DebugFlags) | kDebugViewShown); }

// An explicit undefined counts as missing, so a script can skip a middle argument and still set a
// later one: dbg_view("a", true, undefined, 20) keeps -1 for argument 2 and takes 20 for argument
// 3. The count is tested first, so args is not read past its end.
bool DebugViewGiven(int argc, RValue* args, int index) {
    return argc > index && !RValue_IsUndefined(&args[index]);
}

// The fallback is returned as it is, without conversion; Arg_GetReal runs only on an argument that
// was given.
double DebugViewReal(int argc, RValue* args, int index, double fallback) {
    return DebugViewGiven(argc, args, index) ? Arg_GetReal(args, index) : fallback;
}

int32_t DebugViewInt(int argc, RValue* args, int index, int32_t fallback) {
    return DebugViewGiven(argc, args, index) ? Arg_GetInt32(args, index) : fallback;
}

// The label argument, or the reference's name when none is given.
std::string DebugViewLabel(int argc, RValue* args, int index, int32_t ref) {
    // Only a string counts as a label here. A number or undefined in that place falls through to
    // the reference's name. The text is returned as a std::string of its own, so callers must keep
    // it in a local while they use its c_str().
    if (argc > index && RValue_IsString(&args[index])) return SharedString_Text(args[index].str);
    const DbgRef* reference = DbgRef_Get(ref);
    return reference != nullptr ? reference->name : "";
}

// Calls make for each dbgref of the refs argument: one, or each element of
// an array; references outside the table make nothing.
void DebugViewForEachRef(RValue* refs, const std::function<void(int32_t)>& make) {
    // The element is handed over as if it were an argument list of its own, hence index 0.
    // DbgRef_Get then decides whether the slot is in the table, so make is called only with slots
    // that resolve.
    auto one = [&](RValue* value) {
        const int32_t slot = Arg_GetRefTyped(value, 0, REFKIND_DBGREF, false);
        if (DbgRef_Get(slot) != nullptr) make(slot);
    };
    // The array is walked one level deep: an array inside it goes to the same reference lookup as
    // any other element and is not opened. An array value with a null arr makes nothing.
    if (RValue_IsArray(refs)) {
        if (refs->arr == nullptr) return;
        for (int32_t i = 0; i < refs->arr->length; ++i) one(&refs->arr->items[i]);
        return;
    }
    one(refs);
}

void F_DbgView(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The name may be left out altogether, so it needs its own count check before args[0] is read.
    const char* name = argc > 0 ? Arg_GetString(args, 0) : "";
    DebugViewOpen();
    // Ownership moves into the view store; the pointer that comes back is only a handle for the
    // script. Left-out numbers become -1 for arguments 2 and 3, and 500 and 400 for arguments 4
    // and 5.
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

// Only a pointer value is accepted as a handle. A number, a string or no argument gives null, on
// which the delete built-ins do nothing and the exists built-ins answer false.
const void* DebugViewPtr(int argc, RValue* args) { return argc > 0 && RValue_IsPtr(&args[0]) ? args[0].ptr : nullptr; }

void F_DbgViewDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (const void* view = DebugViewPtr(argc, args)) DebugView_DeleteView(view);
}
void F_DbgViewExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const void* view = DebugViewPtr(argc, args);
    // The null test comes first, so the store is asked only about a real pointer, and the result
    // is set on both paths.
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
    // Without this check args[0] would be read from an empty argument list.
    if (argc < 1) return;
    const double lo = DebugViewReal(argc, args, 1, integer ? 0.0 : DBL_MIN);
    const double hi = DebugViewReal(argc, args, 2, integer ? static_cast<double>(INT32_MAX) : DBL_MAX);
    // The step is argument 4 because the label sits before it at 3. A step that is not given goes
    // to the slider as -1.
    const double step = DebugViewReal(argc, args, 4, -1.0);
    // The overlay is opened before the references are looked at, so it shows even when none of
    // them resolves and no slider is made.
    DebugViewOpen();
    // The range and step were read once above, so an array of references gives sliders that share
    // them. Only the label can differ, when it falls back to each reference's own name.
    DebugViewForEachRef(&args[0], [&](int32_t ref) {
        const std::string label = DebugViewLabel(argc, args, 3, ref);
        DebugView_AddControl(std::make_unique<DBGSlider>(ref, label.c_str(), lo, hi, step, integer));
    });
}
void F_DbgSlider(RValue&, CInstance*, CInstance*, int argc, RValue* args) { DebugViewSlider(argc, args, false); }
void F_DbgSliderInt(RValue&, CInstance*, CInstance*, int argc, RValue* args) { DebugViewSlider(argc, args, true); }

void F_DbgDropDown(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2) return;
    // Argument 1 has two forms: an array of values, or a specifier string that is parsed into
    // names and numbers. An array of names in argument 2 goes only with the first form.
    const bool valueArray = RValue_IsArray(&args[1]);
    const bool namesArray = argc > 2 && RValue_IsArray(&args[2]);
    if (!valueArray && namesArray)
        RuntimeError_Report("dbg_drop_down :: when value array is not provided, label array is not supported.");
    // The label moves along when names are given: in (ref, [1, 2], ["a", "b"], "Pick") it is
    // argument 3, in (ref, [1, 2], "Pick") it is argument 2. With a specifier string it is also
    // argument 2.
    const int labelAt = valueArray && namesArray ? 3 : 2;
    DebugViewOpen();
    DebugViewForEachRef(&args[0], [&](int32_t ref) {
        const std::string label = DebugViewLabel(argc, args, labelAt, ref);
        auto control = std::make_unique<DBGDropDown>(ref, label.c_str());
        if (!valueArray) {
            // The string is parsed again for each reference, so each control fills lists of its
            // own.
            DebugView_ParseDropDown(Arg_GetString(args, 1), &control->names, &control->numbers);
        } else {
            // Tells the control that its choices are in values and not in numbers, which stays
            // unfilled on this path.
            control->specifierForm = false;
            const RValueArray* values = args[1].arr;
            const RValueArray* names = namesArray ? args[2].arr : nullptr;
            // The values set the number of choices. Extra names are ignored, and a null value
            // array leaves the lists empty.
            for (int32_t i = 0; values != nullptr && i < values->length; ++i) {
                RValue copy;
                // The element goes through RValue_CopyInto, so the control's list is built from a
                // copy and not from the script's array slot itself.
                RValue_CopyInto(&copy, &values->items[i]);
                control->values.push_back(copy);
                // One name is pushed for each value, so names and values stay index for index.
                // With no name array the value's own text is used. With values [10, 20, 30] and
                // names ["low", "mid"], the third entry gets this empty name.
                std::string name;
                if (names == nullptr) {
                    TextBuffer text;
                    name = text.AppendValue(&values->items[i]).Text();
                } else if (i < names->length) {
                    TextBuffer text;
                    // A string name is taken over directly; any other kind is first written out as
                    // text by the buffer.
                    name = RValue_IsString(&names->items[i]) ? SharedString_Text(names->items[i].str)
                                                            : text.AppendValue(&names->items[i]).Text();
                }
                control->names.push_back(name);
            }
        }
        DebugView_AddControl(std::move(control));
    });
}

// Shared by the controls that need nothing but a reference and a label, with the label as argument
// 1. A type used here must have a constructor taking the slot and a C string.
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
    // Takes no reference, so each call adds exactly one control. Controls are added in call order,
    // which makes the place of this call in the script matter.
    DebugView_AddControl(std::make_unique<DBGSameLine>());
}

int DebugViewTextType(const char* type) {
    // Only the first character counts, and case matters: "real" and "r" both give kReal, while "R"
    // falls to kString. A null type is treated as 's', and an empty one reaches the default
    // through its terminator.
    switch (type != nullptr ? type[0] : 's') {
    case 'f': case 'g': case 'r': return DBGTextInput::kReal;
    case 'd': case 'i': return DBGTextInput::kInteger;
    default: return DBGTextInput::kString;
    }
}

void F_DbgTextInput(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 1) return;
    // The type is argument 2, after the label, and holds for every control made from an array of
    // references.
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
    // Only the separator form reads an alignment: 1 becomes 0.5, 2 becomes 1.0, and any other
    // number stays at 0.0. For plain text, argument 1 is not read.
    if (separator && argc > 1) {
        const int32_t align = Arg_GetInt32(args, 1);
        alignment = align == 1 ? 0.5f : align == 2 ? 1.0f : 0.0f;
    }
    DebugViewOpen();
    // A value that is neither a reference nor an array is shown as fixed text, with slot -1 in
    // place of a reference. The return keeps it from also being looked up as a dbgref.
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

// The callable argument of a button: a function (a method, a function id as
// a number, a script asset) is kept in a hidden global of its own and
// reached through a reference to it; another ref is taken as the dbgref of
// the callable. -1, with the error reported, when no control can be made.
int32_t DebugViewCallableRef(RValue* args) {
    // Both button built-ins put the callable at argument 1, after the label, so the index is fixed
    // here. Callers must have checked that at least two arguments exist.
    RValue* callable = &args[1];
    const uint32_t kind = callable->kind & KIND_MASK;
    // A script reference is a callable in itself and goes on to the checks below. A reference of
    // any other kind must resolve as a dbgref, or the result is -1.
    if (RValue_IsRef(callable) && RValue_RefKindOf(callable) != REFKIND_SCRIPT) {
        const int32_t slot = Arg_GetRefTyped(args, 1, REFKIND_DBGREF, false);
        return DbgRef_Get(slot) != nullptr ? slot : -1;
    }
    // Kinds that cannot hold a function give -1 without a report. The report below is for a value
    // of a fitting kind, such as a number, that turns out not to be callable.
    if (kind != KIND_OBJECT && kind != KIND_REF && kind != KIND_NUMBER && kind != KIND_INT32 && kind != KIND_INT64)
        return -1;
    if (!RValue_IsCallable(callable)) {
        RuntimeError_Report("argument 1 needs to be function");
        return -1;
    }
    return DbgRef_CreateHolding(callable);
}

void F_DbgButton(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2) return;
    const std::string label = Arg_GetString(args, 0);
    const int32_t callable = DebugViewCallableRef(args);
    // Returning before DebugViewOpen means that a button without a usable callable does not bring
    // up the overlay.
    if (callable < 0) return;
    DebugViewOpen();
    // Arguments 2 and 3 are 150 and 25 when left out or undefined.
    DebugView_AddControl(std::make_unique<DBGButton>(label.c_str(), callable, DebugViewInt(argc, args, 2, 150),
                                                     DebugViewInt(argc, args, 3, 25)));
}

// A dbgref argument inside the table, else -1.
int32_t DebugViewOneRef(int argc, RValue* args, int index) {
    // A plain number is refused even if it equals a valid slot; only a reference value gets as far
    // as the lookup.
    if (argc <= index || !RValue_IsRef(&args[index])) return -1;
    const int32_t slot = Arg_GetRefTyped(args, index, REFKIND_DBGREF, false);
    return DbgRef_Get(slot) != nullptr ? slot : -1;
}

void F_DbgSpriteButton(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 4) return;
    const std::string label = Arg_GetString(args, 0);
    const int32_t callable = DebugViewCallableRef(args);
    const int32_t sprite = DebugViewOneRef(argc, args, 2);
    const int32_t frame = DebugViewOneRef(argc, args, 3);
    // All three slots must be valid before the control is built; one missing reference drops the
    // whole button and leaves DebugFlags as they were.
    if (callable < 0 || sprite < 0 || frame < 0) return;
    auto control = std::make_unique<DBGSpriteButton>(label.c_str(), callable, sprite, frame,
                                                     DebugViewInt(argc, args, 4, 0), DebugViewInt(argc, args, 5, 0));
    // The region is set by fields after construction, and its four parts are 0 unless given.
    control->regionLeft = DebugViewInt(argc, args, 6, 0);
    control->regionTop = DebugViewInt(argc, args, 7, 0);
    control->regionWidth = DebugViewInt(argc, args, 8, 0);
    control->regionHeight = DebugViewInt(argc, args, 9, 0);
    // The default passes through int32_t because DebugViewInt works in signed numbers: 0xFF000000
    // becomes -16777216 and is cast back to the same bits. A script's colour keeps its bits in the
    // same way.
    control->background = static_cast<uint32_t>(DebugViewInt(argc, args, 10, static_cast<int32_t>(0xFF000000u)));
    // The default -1 turns into 0xFFFFFFFF, every bit set.
    control->tint = static_cast<uint32_t>(DebugViewInt(argc, args, 11, -1));
    DebugViewOpen();
    DebugView_AddControl(std::move(control));
}

// The dbgrefs of a refs argument, in order.
std::vector<int32_t> DebugViewRefList(RValue* refs) {
    std::vector<int32_t> slots;
    // References that do not resolve are left out and the rest close up, so [good, bad, good]
    // gives two slots. Positions in this list can therefore differ from those in the script's
    // array.
    DebugViewForEachRef(refs, [&](int32_t slot) { slots.push_back(slot); });
    return slots;
}

void F_DbgSprite(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2) return;
    const std::vector<int32_t> sprites = DebugViewRefList(&args[0]);
    const std::vector<int32_t> frames = DebugViewRefList(&args[1]);
    // Two arrays pair up to the shorter; one reference goes with each of
    // the other argument's.
    const bool bothArrays = RValue_IsArray(&args[0]) && RValue_IsArray(&args[1]);
    // Arrays of 3 and 2 usable references give 2 pairs. A single reference with an array of 3
    // gives 3. Two arrays of 1 and 3 give 1, since two arrays never stretch.
    const size_t count = bothArrays || sprites.size() == frames.size() ? std::min(sprites.size(), frames.size())
                         : sprites.size() == 1 || frames.size() == 1 ? std::max(sprites.size(), frames.size())
                                                                     : 0;
    // The empty tests are needed besides the count: a single reference that fails, set against one
    // usable frame, gives sizes 0 and 1 and so a count of 1, and the loop would then index an
    // empty list.
    if (sprites.empty() || frames.empty() || count == 0) return;
    const int32_t width = DebugViewInt(argc, args, 3, -1);
    const int32_t height = DebugViewInt(argc, args, 4, -1);
    DebugViewOpen();
    for (size_t i = 0; i < count; ++i) {
        // A list of one is read at index 0 on every pass, which is how a single sprite is repeated
        // over several frames, or a single frame over several sprites.
        const int32_t sprite = sprites[sprites.size() == 1 ? 0 : i];
        const int32_t frame = frames[frames.size() == 1 ? 0 : i];
        // Without a label argument the sprite's reference gives the name, not the frame's.
        const std::string label = DebugViewLabel(argc, args, 2, sprite);
        DebugView_AddControl(std::make_unique<DBGSprite>(label.c_str(), sprite, frame, width, height));
    }
}

// Queues a font file of the save area, else of the bundle, for its glyphs
// to be merged into the overlay's font; a file in neither does nothing.
void F_DbgAddFontGlyphs(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 1) return;
    const char* name = Arg_GetString(args, 0);
    // Left-out arguments become a size of 8 and a range kind of -1. DebugViewOpen is not called
    // here, so queuing a font does not show the overlay.
    const int32_t pixelSize = DebugViewInt(argc, args, 1, 8);
    const int32_t rangeKind = DebugViewInt(argc, args, 2, -1);
    DebugOverlay_QueueFontFile(name, pixelSize, rangeKind);
}

// Entries with -1 take a varying number of arguments, so those functions test argc themselves. The
// ones with a fixed count are written for exactly that many. Both spellings of dbg_colour share
// one function.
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
    {"dbg_button", F_DbgButton, -1},
    {"dbg_sprite_button", F_DbgSpriteButton, -1},
    {"dbg_sprite", F_DbgSprite, -1},
    {"dbg_add_font_glyphs", F_DbgAddFontGlyphs, -1},
};

}  // namespace

void DebugView_RegisterBuiltins() {
    Builtin_RegisterTable(kDebugViewBuiltins);
    // The three functions are matched to the struct's members by position, so their order must
    // follow its declaration.
    g_DebugViewJson = {JSON_FromRValue, JSON_ToRValue, JSON_ParseText};
}
