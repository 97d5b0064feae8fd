// The debug views' list, sections and controls, drawn in the DebugView
// window's pass.
#include "Files/Debug/DebugView.h"

#include "Files/Base/Console.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StringParse.h"
#include "Files/Code/TextBuffer.h"
#include "Files/Debug/DbgRef.h"

#include "Files/IO/Clipboard.h"
#include "Platform/MemoryManager.h"

#include <imgui.h>
#include <json-c/json.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int s_nextControlId = 0;

std::string DebugViewValueText(const RValue* value) {
    TextBuffer text;
    text.AppendValue(value);
    return text.Text();
}

// A real as an int, clamped into the range (NaN: 0).
int DebugViewClampToInt(double value, double lo, double hi) {
    if (!(value >= lo)) return static_cast<int>(lo);
    if (value > hi) return static_cast<int>(hi);
    return static_cast<int>(value);
}

// The float limits of a slider: the GUI's sliders take half the float range.
float DebugViewSliderLimit(double value) {
    constexpr double kLimit = FLT_MAX / 2.0;
    return static_cast<float>(std::max(-kLimit, std::min(kLimit, std::isnan(value) ? 0.0 : value)));
}

void DebugViewSeparatorText(const char* text, float alignment) {
    ImGui::Separator();
    const float room = ImGui::GetContentRegionAvail().x - ImGui::CalcTextSize(text).x;
    if (room > 0) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room * alignment);
    ImGui::TextUnformatted(text);
    ImGui::Separator();
}

bool DebugViewSameValue(const RValue* a, const RValue* b) {
    const bool aNumber = RValue_IsNumber(a) || (a->kind & KIND_MASK) == KIND_INT32 ||
                         (a->kind & KIND_MASK) == KIND_INT64 || (a->kind & KIND_MASK) == KIND_BOOL;
    const bool bNumber = RValue_IsNumber(b) || (b->kind & KIND_MASK) == KIND_INT32 ||
                         (b->kind & KIND_MASK) == KIND_INT64 || (b->kind & KIND_MASK) == KIND_BOOL;
    if (aNumber && bNumber) return std::fabs(RValue_ToReal(a) - RValue_ToReal(b)) <= 1e-5;
    if (RValue_IsString(a) && RValue_IsString(b))
        return std::strcmp(SharedString_Text(a->str), SharedString_Text(b->str)) == 0;
    return (a->kind & KIND_MASK) == (b->kind & KIND_MASK) && a->v64 == b->v64;
}

template <typename List, typename Item>
bool DebugViewErase(List& list, const Item* item) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == item) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace

DBGControl::DBGControl(int spans, const char* text) : span(spans), id(++s_nextControlId), label(text ? text : "") {}

void DBGRefControl::Draw() {
    ImGui::TextUnformatted(label.c_str());
    ImGui::NextColumn();
    RValue value;
    const DbgRef* reference = DbgRef_Get(ref);
    const bool readable = reference != nullptr && reference->Get(&value);
    if (!readable) RValue_InitUndefined(&value);
    if (!readable) ImGui::BeginDisabled();
    DrawWidget(&value, readable);
    if (!readable) ImGui::EndDisabled();
    RValue_Free(&value);
    ImGui::NextColumn();
}

DebugViewJson g_DebugViewJson = {};

void DBGRefControl::Save(json_object* object) {
    const DbgRef* reference = DbgRef_Get(ref);
    if (!savesValue || reference == nullptr || g_DebugViewJson.fromValue == nullptr) return;
    RValue value;
    if (!reference->Get(&value)) return;
    json_object_object_add(object, reference->name.c_str(), g_DebugViewJson.fromValue(reference->name.c_str(), &value));
    RValue_Free(&value);
}

void DBGRefControl::Load(const char* key, json_object* json) {
    const DbgRef* reference = DbgRef_Get(ref);
    if (!savesValue || reference == nullptr || g_DebugViewJson.toValue == nullptr || reference->name != key) return;
    RValue value;
    RValue_InitUndefined(&value);
    g_DebugViewJson.toValue(&value, key, json);
    WriteBack(&value);
}

std::string DebugView_SectionJson(const DBGSection& section) {
    json_object* object = json_object_new_object();
    for (const std::unique_ptr<DBGControl>& control : section.controls) control->Save(object);
    std::string text = json_object_to_json_string_ext(object, JSON_C_TO_STRING_PRETTY);
    json_object_put(object);
    return text;
}

void DebugView_PasteJson(DBGSection& section, const char* text) {
    if (text == nullptr || g_DebugViewJson.parse == nullptr) return;
    int error = 0;
    json_object* tree = g_DebugViewJson.parse(text, &error);
    if (tree == nullptr) return;
    if (json_object_is_type(tree, json_type_object)) {
        json_object_object_foreach(tree, key, value) {
            for (const std::unique_ptr<DBGControl>& control : section.controls) control->Load(key, value);
        }
    }
    json_object_put(tree);
}

void DBGRefControl::WriteBack(RValue* value) {
    if (const DbgRef* reference = DbgRef_Get(ref)) reference->Set(value);
    RValue_Free(value);
}

int DebugView_StepCount(double minimum, double maximum, double step) {
    return DebugViewClampToInt((maximum - minimum) / step, 0, INT_MAX);
}

int DebugView_StepOf(double value, double minimum, double step, int count) {
    return DebugViewClampToInt((value - minimum) / step, 0, count);
}

void DBGSlider::DrawWidget(RValue* value, bool readable) {
    char id[32];
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(this));
    const double current = readable ? RValue_ToReal(value) : minimum;
    RValue written;
    // A step of 0 has no positions to step over: the plain slider.
    if (step > 0) {
        const int count = DebugView_StepCount(minimum, maximum, step);
        int n = DebugView_StepOf(current, minimum, step, count);
        char text[64];
        if (isInt) std::snprintf(text, sizeof text, "%d", static_cast<int>(minimum) + static_cast<int>(n * step));
        else std::snprintf(text, sizeof text, "%.3f", n * step + minimum);
        if (ImGui::SliderInt(id, &n, 0, count, text) && readable) {
            RValue_InitReal(&written, isInt ? static_cast<int>(minimum) + static_cast<int>(n * step) : n * step + minimum);
            WriteBack(&written);
        }
        return;
    }
    if (isInt) {
        int v = readable ? RValue_ToInt32(value) : 0;
        const int lo = DebugViewClampToInt(minimum, INT_MIN / 2, INT_MAX / 2);
        const int hi = DebugViewClampToInt(maximum, INT_MIN / 2, INT_MAX / 2);
        if (ImGui::SliderInt(id, &v, lo, hi, "%d") && readable) {
            RValue_InitReal(&written, v);
            WriteBack(&written);
        }
        return;
    }
    float v = static_cast<float>(DebugViewSliderLimit(current));
    if (ImGui::SliderFloat(id, &v, DebugViewSliderLimit(minimum), DebugViewSliderLimit(maximum), "%.3f") && readable) {
        RValue_InitReal(&written, v);
        WriteBack(&written);
    }
}

DBGDropDown::~DBGDropDown() {
    for (RValue& value : values) RValue_Free(&value);
}

void DBGDropDown::DrawWidget(RValue* value, bool readable) {
    char id[32];
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(this));
    const int count = static_cast<int>(names.size());
    int current = 0;
    for (int i = 0; readable && i < count; ++i) {
        const bool same = specifierForm ? RValue_ToReal(value) == static_cast<double>(numbers[static_cast<size_t>(i)])
                                        : DebugViewSameValue(value, &values[static_cast<size_t>(i)]);
        if (same) {
            current = i;
            break;
        }
    }
    auto nameOf = [](void* data, int index, const char** out) {
        *out = (*static_cast<std::vector<std::string>*>(data))[static_cast<size_t>(index)].c_str();
        return true;
    };
    if (ImGui::Combo(id, &current, nameOf, &names, count, 4) && readable && current >= 0 && current < count) {
        RValue written;
        if (specifierForm) RValue_InitReal(&written, static_cast<double>(numbers[static_cast<size_t>(current)]));
        else RValue_CopyInto(&written, &values[static_cast<size_t>(current)]);
        WriteBack(&written);
    }
}

void DBGWatch::DrawWidget(RValue* value, bool readable) {
    ImGui::TextUnformatted(readable ? DebugViewValueText(value).c_str() : "Unable to evaluate");
}

void DBGTextInput::DrawWidget(RValue* value, bool readable) {
    char id[32];
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(this));
    const std::string text = !readable ? "" : RValue_IsUnset(value) ? "unset" : DebugViewValueText(value);
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    if (!ImGui::InputText(id, buffer, sizeof buffer) || !readable) return;
    RValue written;
    bool failed = false;
    // A mistyped number is a warning on the console, not an error that
    // ends the game: the field writes 0 and stays open for the next try.
    if (type == kInteger) RValue_InitInt64(&written, String_ToInt64(buffer, false, &failed));
    else if (type == kReal) RValue_InitReal(&written, String_ToFloat(buffer, false, &failed));
    if (failed) g_RunnerConsole->Output("unable to convert string \"%s\" to %s\n", buffer, type == kInteger ? "int64" : "float");
    if (type == kString) {
        written.flags = 0;
        RValue_InitString(&written, buffer);
    }
    WriteBack(&written);
}

void DBGCheckBox::DrawWidget(RValue* value, bool readable) {
    char id[32];
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(this));
    bool state = readable && RValue_ToBool(value);
    if (ImGui::Checkbox(id, &state) && readable) {
        RValue written;
        RValue_InitBool(&written, state);
        WriteBack(&written);
    }
}

void DBGColour::DrawWidget(RValue* value, bool readable) {
    char id[32];
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(this));
    const auto colour = static_cast<uint32_t>(readable ? RValue_ToInt32(value) : -1);
    float rgb[3] = {(colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f};
    if (ImGui::ColorEdit3(id, rgb) && readable) {
        auto channel = [](float c) { return static_cast<int64_t>(std::max(0.0f, std::min(1.0f, c)) * 255.0f); };
        RValue written;
        RValue_InitInt64(&written, channel(rgb[0]) + channel(rgb[1]) * 256 + channel(rgb[2]) * 65536 +
                                       static_cast<int64_t>(colour >> 24) * 16777216);
        WriteBack(&written);
    }
}

void DBGSameLine::Draw() { ImGui::SameLine(); }

void DBGText::Draw() {
    std::string text = label;
    if (ref >= 0) {
        RValue value;
        const DbgRef* reference = DbgRef_Get(ref);
        if (reference != nullptr && reference->Get(&value)) {
            text = DebugViewValueText(&value);
            RValue_Free(&value);
        } else {
            text = "Unable to evaluate";
        }
    }
    if (isSeparator) DebugViewSeparatorText(text.c_str(), alignment);
    else ImGui::TextUnformatted(text.c_str());
}

void DBGSection::Draw() {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_AllowItemOverlap;
    if (openAtFirst) flags |= ImGuiTreeNodeFlags_DefaultOpen;
    const bool open = ImGui::CollapsingHeader(label.c_str(), flags);
    const float right = ImGui::GetWindowContentRegionMax().x;
    ImGui::SameLine(right - 122);
    if (ImGui::Button("Copy##foo", ImVec2(60, 20))) Clipboard_SetText(DebugView_SectionJson(*this).c_str());
    ImGui::SameLine(right - 60);
    if (ImGui::Button("Paste##foo", ImVec2(60, 20)) && Clipboard_HasText()) {
        char* text = Clipboard_GetText();
        DebugView_PasteJson(*this, text);
        MemoryManager::Free(text);
    }
    if (!open) return;
    int previous = 1;
    for (const std::unique_ptr<DBGControl>& control : controls) {
        ImGui::PushID(control->id);
        if (control->span != previous) ImGui::Columns(control->span == 1 ? 1 : 2, nullptr, true);
        previous = control->span;
        control->Draw();
        ImGui::PopID();
    }
    ImGui::Columns(1);
}

void DBGView::Draw() {
    if (x != -1 || y != -1) ImGui::SetNextWindowPos(ImVec2(static_cast<float>(x), static_cast<float>(y)), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowCollapsed(collapsed, ImGuiCond_Always);
    if (!visible) return;
    ImGui::PushID(id);
    if (ImGui::Begin(label.c_str(), &visible)) {
        ImGui::BeginChild("##Sections");
        for (const std::unique_ptr<DBGSection>& section : sections) {
            ImGui::PushID(section->id);
            section->Draw();
            ImGui::PopID();
        }
        ImGui::EndChild();
    }
    collapsed = ImGui::IsWindowCollapsed();
    ImGui::End();
    ImGui::PopID();
}

std::vector<std::unique_ptr<DBGView>>& DebugView_Views() {
    static std::vector<std::unique_ptr<DBGView>> views;
    return views;
}

DBGView* DebugView_Add(std::unique_ptr<DBGView> view) {
    DebugView_Views().push_back(std::move(view));
    return DebugView_Views().back().get();
}

DBGSection* DebugView_AddSection(std::unique_ptr<DBGSection> section) {
    if (DebugView_Views().empty()) DebugView_Add(std::make_unique<DBGView>("Default", true, -1, -1, 500, 400));
    DBGView* view = DebugView_Views().back().get();
    view->sections.push_back(std::move(section));
    return view->sections.back().get();
}

void DebugView_AddControl(std::unique_ptr<DBGControl> control) {
    if (DebugView_Views().empty() || DebugView_Views().back()->sections.empty())
        DebugView_AddSection(std::make_unique<DBGSection>("Default", true));
    DebugView_Views().back()->sections.back()->controls.push_back(std::move(control));
}

bool DebugView_ViewExists(const void* view) {
    for (const auto& v : DebugView_Views())
        if (v.get() == view) return true;
    return false;
}

bool DebugView_SectionExists(const void* section) {
    for (const auto& v : DebugView_Views())
        for (const auto& s : v->sections)
            if (s.get() == section) return true;
    return false;
}

void DebugView_DeleteView(const void* view) { DebugViewErase(DebugView_Views(), static_cast<const DBGView*>(view)); }

void DebugView_DeleteSection(const void* section) {
    for (const auto& v : DebugView_Views())
        if (DebugViewErase(v->sections, static_cast<const DBGSection*>(section))) return;
}

void DebugView_DrawAll() {
    for (const std::unique_ptr<DBGView>& view : DebugView_Views()) view->Draw();
}

void DebugView_ParseDropDown(const char* specifier, std::vector<std::string>* names, std::vector<int64_t>* values) {
    int64_t next = 0;
    const char* p = specifier != nullptr ? specifier : "";
    while (true) {
        const char* end = std::strchr(p, ',');
        const std::string entry(p, end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p));
        const size_t colon = entry.find(':');
        int64_t value = next;
        if (colon != std::string::npos) {
            bool failed = false;
            value = String_ToInt64(entry.c_str() + colon + 1, false, &failed);
        }
        names->push_back(entry.substr(0, colon));
        values->push_back(value);
        // The next entry without a value follows this one (no overflow).
        next = value < INT64_MAX ? value + 1 : value;
        if (end == nullptr) break;
        p = end + 1;
    }
}
