// The debug views' list, sections and controls, drawn in the DebugView
// window's pass.
#include "Files/Debug/DebugView.h"

#include "Files/Base/Console.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StringParse.h"
#include "Files/Code/TextBuffer.h"
#include "Files/Debug/DbgRef.h"

#include "Files/Graphics/GR_Texture.h"
#include "Files/IO/Clipboard.h"
#include "Files/Run/Run_ScriptCallbacks.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"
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

// Grows by one for each control made and never goes back, so a deleted control's id is not reused
// and the PushID calls in DBGSection::Draw stay distinct.
int s_nextControlId = 0;

std::string DebugViewValueText(const RValue* value) {
    TextBuffer text;
    text.AppendValue(value);
    return text.Text();
}

// A real as an int, clamped into the range (NaN: 0).
int DebugViewClampToInt(double value, double lo, double hi) {
    // The negated test catches NaN, for which every comparison is false, before it reaches a cast
    // with no defined result. NaN therefore gives lo, which is 0 for the step helpers but the
    // lower bound for the integer slider's limits.
    if (!(value >= lo)) return static_cast<int>(lo);
    if (value > hi) return static_cast<int>(hi);
    return static_cast<int>(value);
}

// The float limits of a slider: the GUI's sliders take half the float range.
float DebugViewSliderLimit(double value) {
    constexpr double kLimit = FLT_MAX / 2.0;
    // NaN is replaced first because std::min would otherwise answer it with the upper limit.
    return static_cast<float>(std::max(-kLimit, std::min(kLimit, std::isnan(value) ? 0.0 : value)));
}

void DebugViewSeparatorText(const char* text, float alignment) {
    ImGui::Separator();
    const float room = ImGui::GetContentRegionAvail().x - ImGui::CalcTextSize(text).x;
    // Alignment is the share of the free width put to the left: with 200 pixels free, 0.5 moves
    // the text by 100. Text wider than the region stays at the left edge.
    if (room > 0) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room * alignment);
    ImGui::TextUnformatted(text);
    ImGui::Separator();
}

bool DebugViewSameValue(const RValue* a, const RValue* b) {
    const bool aNumber = RValue_IsNumber(a) || (a->kind & KIND_MASK) == KIND_INT32 ||
                         (a->kind & KIND_MASK) == KIND_INT64 || (a->kind & KIND_MASK) == KIND_BOOL;
    const bool bNumber = RValue_IsNumber(b) || (b->kind & KIND_MASK) == KIND_INT32 ||
                         (b->kind & KIND_MASK) == KIND_INT64 || (b->kind & KIND_MASK) == KIND_BOOL;
    // Numbers, integers and booleans compare by value across kinds, so true matches 1, and 0.1
    // matches 0.100001 within the tolerance.
    if (aNumber && bNumber) return std::fabs(RValue_ToReal(a) - RValue_ToReal(b)) <= 1e-5;
    if (RValue_IsString(a) && RValue_IsString(b))
        return std::strcmp(SharedString_Text(a->str), SharedString_Text(b->str)) == 0;
    // Other kinds must agree in kind and in the raw 64 bits, so things held by pointer match by
    // identity and not by content.
    return (a->kind & KIND_MASK) == (b->kind & KIND_MASK) && a->v64 == b->v64;
}

template <typename List, typename Item>
bool DebugViewErase(List& list, const Item* item) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        // The pointer is only compared and never read, so one to an item already deleted is simply
        // not found. Erasing destroys the item with everything it owns, and the return right after
        // it avoids the invalidated iterator.
        if (it->get() == item) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

void DebugViewSaveRef(json_object* object, int32_t slot) {
    const DbgRef* reference = DbgRef_Get(slot);
    if (reference == nullptr || g_DebugViewJson.fromValue == nullptr) return;
    RValue value;
    // A failed Get leaves nothing to release; past this point the value must be freed.
    if (!reference->Get(&value)) return;
    // The object takes ownership of the new JSON value. Two references of the same name share one
    // key, and the later one replaces the earlier.
    json_object_object_add(object, reference->name.c_str(), g_DebugViewJson.fromValue(reference->name.c_str(), &value));
    RValue_Free(&value);
}

void DebugViewLoadRef(int32_t slot, const char* key, json_object* json) {
    const DbgRef* reference = DbgRef_Get(slot);
    // DebugView_PasteJson offers each key to every control, and this exact name match picks the
    // ones that react. Several references of one name all take the value.
    if (reference == nullptr || g_DebugViewJson.toValue == nullptr || reference->name != key) return;
    RValue value;
    RValue_InitUndefined(&value);
    g_DebugViewJson.toValue(&value, key, json);
    reference->Set(&value);
    RValue_Free(&value);
}

}  // namespace

DBGControl::DBGControl(int spans, const char* text) : span(spans), id(++s_nextControlId), label(text ? text : "") {}

// Fills one two-column row: the label on the left, the widget of the derived class on the right.
// The second NextColumn brings the cursor back to the start of the next row.
void DBGRefControl::Draw() {
    ImGui::TextUnformatted(label.c_str());
    ImGui::NextColumn();
    RValue value;
    const DbgRef* reference = DbgRef_Get(ref);
    const bool readable = reference != nullptr && reference->Get(&value);
    // Gives DrawWidget and the release below a valid value even when the reference is gone or
    // cannot be read. The widget is still drawn, greyed out, so the row keeps its place.
    if (!readable) RValue_InitUndefined(&value);
    if (!readable) ImGui::BeginDisabled();
    DrawWidget(&value, readable);
    if (!readable) ImGui::EndDisabled();
    RValue_Free(&value);
    ImGui::NextColumn();
}

DebugViewJson g_DebugViewJson = {};

void DBGRefControl::Save(json_object* object) {
    if (savesValue) DebugViewSaveRef(object, ref);
}

void DBGRefControl::Load(const char* key, json_object* json) {
    if (savesValue) DebugViewLoadRef(ref, key, json);
}

std::string DebugView_SectionJson(const DBGSection& section) {
    json_object* object = json_object_new_object();
    for (const std::unique_ptr<DBGControl>& control : section.controls) control->Save(object);
    // The returned text belongs to the JSON object, so it is copied into the string before the
    // object is released.
    std::string text = json_object_to_json_string_ext(object, JSON_C_TO_STRING_PRETTY);
    json_object_put(object);
    return text;
}

void DebugView_PasteJson(DBGSection& section, const char* text) {
    if (text == nullptr || g_DebugViewJson.parse == nullptr) return;
    int error = 0;
    json_object* tree = g_DebugViewJson.parse(text, &error);
    if (tree == nullptr) return;
    // Valid JSON that is not an object, such as an array or a plain number, has no keys to match
    // and changes nothing.
    if (json_object_is_type(tree, json_type_object)) {
        json_object_object_foreach(tree, key, value) {
            for (const std::unique_ptr<DBGControl>& control : section.controls) control->Load(key, value);
        }
    }
    // Releases the whole tree, including the values handed to Load, so Load may only borrow them.
    json_object_put(tree);
}

// Takes over the value: it is released here even when the reference no longer exists, so callers
// must not free it again.
void DBGRefControl::WriteBack(RValue* value) {
    if (const DbgRef* reference = DbgRef_Get(ref)) reference->Set(value);
    RValue_Free(value);
}

// Counts whole steps only: 0 to 10 by 3 gives 3, so the highest position is 9. A maximum below the
// minimum gives 0. The step must not be 0, which DBGSlider::DrawWidget checks first.
int DebugView_StepCount(double minimum, double maximum, double step) {
    return DebugViewClampToInt((maximum - minimum) / step, 0, INT_MAX);
}

// Rounds down to the step below: 7 from 0 by 2 is 3.5, so position 3, shown as 6. Values outside
// the range land on the first or last position.
int DebugView_StepOf(double value, double minimum, double step, int count) {
    return DebugViewClampToInt((value - minimum) / step, 0, count);
}

void DBGSlider::DrawWidget(RValue* value, bool readable) {
    char id[32];
    // The "##" prefix keeps the id from being shown, and the control's address makes it unique.
    // The other widgets below do the same.
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(this));
    const double current = readable ? RValue_ToReal(value) : minimum;
    RValue written;
    // A step of 0 has no positions to step over: the plain slider.
    if (step > 0) {
        // The slider moves over step numbers, not values, so a drag can only land on a whole step.
        const int count = DebugView_StepCount(minimum, maximum, step);
        int n = DebugView_StepOf(current, minimum, step, count);
        char text[64];
        // The integer form cuts minimum and offset separately: minimum 1.5, step 1.5 and n 1 give
        // 1 + 1 = 2. The write below must use the same formula, or the stored number would differ
        // from the shown one.
        if (isInt) std::snprintf(text, sizeof text, "%d", static_cast<int>(minimum) + static_cast<int>(n * step));
        else std::snprintf(text, sizeof text, "%.3f", n * step + minimum);
        // The widget call stands first in the condition so that it is drawn even when the value is
        // unreadable; readable guards only the write.
        if (ImGui::SliderInt(id, &n, 0, count, text) && readable) {
            RValue_InitReal(&written, isInt ? static_cast<int>(minimum) + static_cast<int>(n * step) : n * step + minimum);
            WriteBack(&written);
        }
        return;
    }
    if (isInt) {
        int v = readable ? RValue_ToInt32(value) : 0;
        // ImGui's integer sliders, too, accept bounds only within half the type's range.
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

// ---- Buttons and sprite frames ----

namespace {

// The reference's value when it reads a callable (the caller releases it).
bool DebugViewReadCallable(int32_t slot, RValue* out) {
    // On true the caller owns the value and must release it, as DebugViewQueue does; on false
    // nothing is left to free.
    const DbgRef* reference = DbgRef_Get(slot);
    if (reference == nullptr || !reference->Get(out)) return false;
    if (RValue_IsCallable(out)) return true;
    RValue_Free(out);
    return false;
}

// Queues the callable behind a pressed button (the value is released).
void DebugViewQueue(RValue* callable) {
    Run_QueueScriptCallback(callable);
    RValue_Free(callable);
}

// The frame a sprite control shows: the sprite its reference names (with
// frames) and the page entry and texture of the frame its other reference
// names; false when either reads nothing usable.
struct DebugViewFrame {
    // The pointers are borrowed from the runtime's tables and looked up again at each draw, so
    // they are neither freed nor kept between frames.
    const CSprite* sprite = nullptr;
    const TPE* entry = nullptr;
    const TexturePage* page = nullptr;
    int index = 0;
};

bool DebugViewReadFrame(int32_t spriteSlot, int32_t frameSlot, DebugViewFrame* out) {
    const DbgRef* spriteRef = DbgRef_Get(spriteSlot);
    const DbgRef* frameRef = DbgRef_Get(frameSlot);
    if (spriteRef == nullptr || frameRef == nullptr) return false;
    RValue spriteValue, frameValue;
    if (!spriteRef->Get(&spriteValue)) return false;
    int32_t index = -1;
    if (RValue_IsRef(&spriteValue)) {
        // A typed reference has to be of the sprite kind: one of another kind with index 3 must
        // not show sprite 3. A plain number is taken as the sprite index itself.
        if (RValue_RefKindOf(&spriteValue) == REFKIND_SPRITE) index = RValue_RefIndexOf(&spriteValue);
    } else if (RValue_IsNumber(&spriteValue) || (spriteValue.kind & KIND_MASK) == KIND_INT32 ||
               (spriteValue.kind & KIND_MASK) == KIND_INT64) {
        index = RValue_ToInt32(&spriteValue);
    }
    // Released before the checks that follow, so their early returns have nothing of it to clean
    // up.
    RValue_Free(&spriteValue);
    const CSprite* sprite = Sprite_Get(index);
    // Rejecting a sprite without frames here keeps DebugView_WrapFrame from dividing by zero. The
    // frame is read last, so its value needs releasing only once this line is passed.
    if (sprite == nullptr || sprite->frameCount <= 0 || !frameRef->Get(&frameValue)) return false;
    const bool numeric = RValue_IsNumber(&frameValue) || (frameValue.kind & KIND_MASK) == KIND_INT32 ||
                         (frameValue.kind & KIND_MASK) == KIND_INT64 || (frameValue.kind & KIND_MASK) == KIND_BOOL;
    const int32_t frame = numeric ? RValue_ToInt32(&frameValue) : 0;
    RValue_Free(&frameValue);
    if (!numeric) return false;
    out->sprite = sprite;
    out->index = DebugView_WrapFrame(frame, sprite->frameCount);
    out->entry = sprite->GetFrameTPE(out->index);
    if (out->entry == nullptr) return false;
    out->page = GR_Texture_Get(out->entry->textureId, false, false, false, true);
    return out->page != nullptr && out->page->texture != nullptr;
}

DebugViewFrameImage DebugViewImageOf(const DebugViewFrame& frame, const DBGSprite& control, const DBGSpriteButton* button) {
    const TPE& e = *frame.entry;
    return DebugView_FrameImage(e.x, e.y, e.cropWidth, e.cropHeight, e.xOffset, e.yOffset, control.width, control.height,
                                button != nullptr ? button->regionLeft : 0, button != nullptr ? button->regionTop : 0,
                                button != nullptr ? button->regionWidth : 0, button != nullptr ? button->regionHeight : 0,
                                button != nullptr);
}

ImVec4 DebugViewColour(uint32_t colour) {
    // The lowest byte is red, then green, blue and alpha: 0x800000FF is full red at about half
    // opacity.
    return ImVec4((colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f,
                  (colour >> 24) / 255.0f);
}

// Draws the image (or the image button) at its offset and leaves the
// cursor below and to the right of the shown size; true when pressed.
bool DebugViewDrawFrame(const DebugViewFrame& frame, const DebugViewFrameImage& image, const DBGSpriteButton* button) {
    const ImVec2 start = ImGui::GetCursorPos();
    ImGui::SetCursorPos(ImVec2(start.x + image.offsetX, start.y + image.offsetY));
    // The image's corners are in page pixels; the page's inverse size turns them into the 0 to 1
    // range ImGui expects.
    const ImVec2 uv0(image.u0 * frame.page->invTextureWidth, image.v0 * frame.page->invTextureHeight);
    const ImVec2 uv1(image.u1 * frame.page->invTextureWidth, image.v1 * frame.page->invTextureHeight);
    auto* texture = static_cast<ImTextureID>(frame.page->texture);
    bool pressed = false;
    if (button != nullptr) {
        // This form of ImageButton takes its id from the texture, so the label tells apart buttons
        // whose frames share a page. The -1 below keeps the style's own frame padding.
        ImGui::PushID(button->label.c_str());
        pressed = ImGui::ImageButton(texture, ImVec2(image.width, image.height), uv0, uv1, -1,
                                     DebugViewColour(button->background), DebugViewColour(button->tint));
        ImGui::PopID();
    } else {
        ImGui::Image(texture, ImVec2(image.width, image.height), uv0, uv1);
    }
    // Counted from the unshifted start, so the frame's offset moves the picture but not what
    // follows it.
    ImGui::SetCursorPos(ImVec2(start.x + image.width, start.y + image.height));
    return pressed;
}

}  // namespace

int DebugView_WrapFrame(int32_t frame, int32_t count) {
    // The remainder takes the sign of the frame, so negatives are lifted back into range: with 4
    // frames, -1 becomes 3 and 9 becomes 1. The count must be above 0.
    const int32_t rest = frame % count;
    return rest < 0 ? rest + count : rest;
}

DebugViewFrameImage DebugView_FrameImage(int entryX, int entryY, int cropWidth, int cropHeight, int xOffset, int yOffset,
                                         int width, int height, int regionLeft, int regionTop, int regionWidth,
                                         int regionHeight, bool region) {
    DebugViewFrameImage image{};
    // A width or height of 0 means not set. A missing width is the crop width; a missing height
    // follows the crop's proportions, so a 64 by 32 crop at width 128 is 64 high. An empty crop
    // gives height 0 instead of a division by zero.
    image.width = static_cast<float>(width > 0 ? width : cropWidth);
    image.height = height > 0 ? static_cast<float>(height)
                              : cropWidth > 0 ? static_cast<float>(cropHeight) * image.width / static_cast<float>(cropWidth)
                                              : 0.0f;
    image.offsetX = static_cast<float>(xOffset);
    image.offsetY = static_cast<float>(yOffset);
    int left = 0, top = 0, spanX = cropWidth, spanY = cropHeight;
    if (region) {
        left = regionLeft;
        top = regionTop;
        // A region starting beyond the frame shows none of it, not the
        // page beside it mirrored.
        spanX = std::max(0, std::min(regionWidth < 1 ? cropWidth : regionWidth, cropWidth - left));
        spanY = std::max(0, std::min(regionHeight < 1 ? cropHeight : regionHeight, cropHeight - top));
        // The region's corner also moves the drawn image, so a left of 10 draws it 10 pixels
        // further right; a corner beyond the crop adds nothing.
        image.offsetX += static_cast<float>(regionLeft > cropWidth ? 0 : regionLeft);
        image.offsetY += static_cast<float>(regionTop > cropHeight ? 0 : regionTop);
    }
    // These are pixels on the texture page, scaled to texture coordinates only in
    // DebugViewDrawFrame.
    image.u0 = static_cast<float>(entryX + left);
    image.v0 = static_cast<float>(entryY + top);
    image.u1 = image.u0 + static_cast<float>(spanX);
    image.v1 = image.v0 + static_cast<float>(spanY);
    return image;
}

void DBGButton::Draw() {
    RValue value;
    const bool callableNow = DebugViewReadCallable(callable, &value);
    if (!callableNow) ImGui::BeginDisabled();
    const bool pressed = ImGui::Button(label.c_str(), ImVec2(static_cast<float>(width), static_cast<float>(height)));
    // DebugViewReadCallable has kept no value in this case, so returning without a release is
    // right.
    if (!callableNow) {
        ImGui::EndDisabled();
        return;
    }
    // Exactly one branch releases the value, since DebugViewQueue frees what it queues.
    if (pressed) DebugViewQueue(&value);
    else RValue_Free(&value);
}

void DBGSprite::Draw() {
    ImGui::TextUnformatted(label.c_str());
    ImGui::NextColumn();
    DebugViewFrame shown;
    // When either reference reads nothing usable, the row keeps its label and an empty second
    // column.
    if (DebugViewReadFrame(sprite, frame, &shown)) {
        ImGui::Text("%s - frame %d/%d", shown.sprite->name != nullptr ? shown.sprite->name : "", shown.index,
                    shown.sprite->frameCount);
        DebugViewDrawFrame(shown, DebugViewImageOf(shown, *this, nullptr), nullptr);
    }
    ImGui::NextColumn();
}

void DBGSprite::Save(json_object* object) {
    // Sprite and frame are two separate references, so they go under two keys, each its
    // reference's own name.
    DebugViewSaveRef(object, sprite);
    DebugViewSaveRef(object, frame);
}

void DBGSprite::Load(const char* key, json_object* value) {
    DebugViewLoadRef(sprite, key, value);
    DebugViewLoadRef(frame, key, value);
}

void DBGSpriteButton::Draw() {
    // The label is only the button's id: the button fills the row's first
    // column and the row ends after it.
    RValue value;
    DebugViewFrame shown;
    if (DebugViewReadCallable(callable, &value)) {
        // The button is drawn only with both a callable and a usable frame; otherwise the row
        // stays empty. The value read above is released on either branch.
        if (DebugViewReadFrame(sprite, frame, &shown) &&
            DebugViewDrawFrame(shown, DebugViewImageOf(shown, *this, this), this)) {
            DebugViewQueue(&value);
        } else {
            RValue_Free(&value);
        }
    }
    ImGui::NextColumn();
    ImGui::NextColumn();
}

DBGDropDown::~DBGDropDown() {
    for (RValue& value : values) RValue_Free(&value);
}

void DBGDropDown::DrawWidget(RValue* value, bool readable) {
    char id[32];
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(this));
    const int count = static_cast<int>(names.size());
    // A value that matches no entry shows the first one, but nothing is written until the user
    // picks. Among entries with equal values the first wins.
    int current = 0;
    for (int i = 0; readable && i < count; ++i) {
        const bool same = specifierForm ? RValue_ToReal(value) == static_cast<double>(numbers[static_cast<size_t>(i)])
                                        : DebugViewSameValue(value, &values[static_cast<size_t>(i)]);
        if (same) {
            current = i;
            break;
        }
    }
    // Captures nothing, so it converts to the plain function pointer ImGui takes; the names reach
    // it through the data argument.
    auto nameOf = [](void* data, int index, const char** out) {
        *out = (*static_cast<std::vector<std::string>*>(data))[static_cast<size_t>(index)].c_str();
        return true;
    };
    // The range check keeps an index outside the list away from the arrays. The 4 is the popup's
    // height in rows before it scrolls.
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
    // Refilled from the live value on every draw and cut to the buffer's size. While the field is
    // being edited ImGui works on its own copy, so this does not disturb the typing.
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
    // An unreadable value becomes -1, all bits set, and shows as white.
    const auto colour = static_cast<uint32_t>(readable ? RValue_ToInt32(value) : -1);
    float rgb[3] = {(colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f};
    if (ImGui::ColorEdit3(id, rgb) && readable) {
        // Clamped before scaling so that no channel spills into its neighbour; the fraction is
        // cut, so 0.5 becomes 127.
        auto channel = [](float c) { return static_cast<int64_t>(std::max(0.0f, std::min(1.0f, c)) * 255.0f); };
        RValue written;
        // ColorEdit3 leaves the top byte alone, so it is carried over from the old value. The sum
        // is 64-bit because a top byte of 255 alone gives 4278190080, too large for a signed
        // 32-bit integer.
        RValue_InitInt64(&written, channel(rgb[0]) + channel(rgb[1]) * 256 + channel(rgb[2]) * 65536 +
                                       static_cast<int64_t>(colour >> 24) * 16777216);
        WriteBack(&written);
    }
}

void DBGSameLine::Draw() { ImGui::SameLine(); }

void DBGText::Draw() {
    std::string text = label;
    // A reference replaces the label as the text; a negative slot means the label itself is shown.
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
    // Overlap is allowed so that the Copy and Paste buttons, drawn on top of the header, receive
    // their own clicks.
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_AllowItemOverlap;
    if (openAtFirst) flags |= ImGuiTreeNodeFlags_DefaultOpen;
    const bool open = ImGui::CollapsingHeader(label.c_str(), flags);
    const float right = ImGui::GetWindowContentRegionMax().x;
    // Two buttons 60 wide with a gap of 2 make 122: Copy ends 62 pixels from the right edge and
    // Paste starts 60 from it. A change to either width must change these offsets too.
    ImGui::SameLine(right - 122);
    if (ImGui::Button("Copy##foo", ImVec2(60, 20))) Clipboard_SetText(DebugView_SectionJson(*this).c_str());
    ImGui::SameLine(right - 60);
    if (ImGui::Button("Paste##foo", ImVec2(60, 20)) && Clipboard_HasText()) {
        char* text = Clipboard_GetText();
        DebugView_PasteJson(*this, text);
        // The clipboard text is owned here and goes back through the memory manager once it has
        // been parsed.
        MemoryManager::Free(text);
    }
    // Comes after the buttons, so a closed section can still be copied and pasted.
    if (!open) return;
    int previous = 1;
    for (const std::unique_ptr<DBGControl>& control : controls) {
        ImGui::PushID(control->id);
        // Columns are set only when the span changes, so a run of two-column controls shares one
        // set and stays aligned. Starting from 1 matches the single column in force before the
        // first control.
        if (control->span != previous) ImGui::Columns(control->span == 1 ? 1 : 2, nullptr, true);
        previous = control->span;
        control->Draw();
        ImGui::PopID();
    }
    // Back to one column, so the next section's header spans the full width.
    ImGui::Columns(1);
}

void DBGView::Draw() {
    if (x != -1 || y != -1) ImGui::SetNextWindowPos(ImVec2(static_cast<float>(x), static_cast<float>(y)), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowCollapsed(collapsed, ImGuiCond_Always);
    if (!visible) return;
    ImGui::PushID(id);
    // The window's close button clears visible, and the view is then skipped from the next draw
    // on. End is called whatever Begin returns, as ImGui requires.
    if (ImGui::Begin(label.c_str(), &visible)) {
        ImGui::BeginChild("##Sections");
        for (const std::unique_ptr<DBGSection>& section : sections) {
            ImGui::PushID(section->id);
            section->Draw();
            ImGui::PopID();
        }
        ImGui::EndChild();
    }
    // Asked before End, while this window is still the current one. Storing the answer keeps the
    // user's own folding, which the forced state of the next draw would otherwise undo.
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
    // The vector moves only the owning pointers when it grows, so the returned address holds until
    // the view is deleted.
    return DebugView_Views().back().get();
}

DBGSection* DebugView_AddSection(std::unique_ptr<DBGSection> section) {
    // A section made before any view gets a default one. Later sections go to the last view in the
    // list, which after a deletion is the last one remaining.
    if (DebugView_Views().empty()) DebugView_Add(std::make_unique<DBGView>("Default", true, -1, -1, 500, 400));
    DBGView* view = DebugView_Views().back().get();
    view->sections.push_back(std::move(section));
    return view->sections.back().get();
}

void DebugView_AddControl(std::unique_ptr<DBGControl> control) {
    // Covers both no view at all and a last view without sections; DebugView_AddSection makes the
    // view itself when it is needed.
    if (DebugView_Views().empty() || DebugView_Views().back()->sections.empty())
        DebugView_AddSection(std::make_unique<DBGSection>("Default", true));
    DebugView_Views().back()->sections.back()->controls.push_back(std::move(control));
}

bool DebugView_ViewExists(const void* view) {
    // Compares addresses without reading through the argument, so a handle to a deleted view can
    // be tested and gives false.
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
    // A section has one owner, so the search ends at the first view that gives it up. Its controls
    // are destroyed with it.
    for (const auto& v : DebugView_Views())
        if (DebugViewErase(v->sections, static_cast<const DBGSection*>(section))) return;
}

void DebugView_DrawAll() {
    // Drawing must not add or delete views, since that would upset the loop over the list. Button
    // scripts are queued during the pass, not called from it.
    for (const std::unique_ptr<DBGView>& view : DebugView_Views()) view->Draw();
}

// Entries are split at commas, each with an optional value after a colon:
// "Red:5,Green,Blue:1,Grey" gives 5, 6, 1 and 2. Spaces are kept in the names. A null or empty
// specifier still gives one entry, with an empty name and value 0.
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
        // Without a colon the position is npos and the whole entry is the name. One value is added
        // per name, so both lists stay the same length and share their indices.
        names->push_back(entry.substr(0, colon));
        values->push_back(value);
        // The next entry without a value follows this one (no overflow).
        next = value < INT64_MAX ? value + 1 : value;
        if (end == nullptr) break;
        p = end + 1;
    }
}
