#pragma once
// Script-built debug views: a view is a GUI window of collapsible sections,
// a section a vertical list of controls, and every value control is bound
// to a debug reference that it reads and writes each frame. The DebugView
// window owns the views; the dbg_* built-ins append to the last view and
// section, making a "Default" one first when there is none.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/RValue.h"

struct json_object;

class DBGControl {
public:
    DBGControl(int spans, const char* text);
    virtual ~DBGControl() = default;
    DBGControl(const DBGControl&) = delete;
    DBGControl& operator=(const DBGControl&) = delete;
    virtual void Draw() = 0;
    // Adds the control's current value to a JSON object under its
    // reference's name; takes a value whose key is that name.
    virtual void Save(json_object*) {}
    virtual void Load(const char*, json_object*) {}

    int span;  // 1: spans the section's width; 0: a labelled value control
    int id;    // unique, the control's GUI id scope
    std::string label;
};

class DBGSection : public DBGControl {
public:
    DBGSection(const char* name, bool open) : DBGControl(0, name), openAtFirst(open) {}
    void Draw() override;

    std::vector<std::unique_ptr<DBGControl>> controls;
    bool openAtFirst;
};

class DBGView : public DBGControl {
public:
    DBGView(const char* name, bool shown, int left, int top, int w, int h)
        : DBGControl(0, name), visible(shown), x(left), y(top), width(w), height(h) {}
    void Draw() override;

    bool visible;
    bool collapsed = false;
    int x, y, width, height;
    std::vector<std::unique_ptr<DBGSection>> sections;
};

// A labelled control bound to one debug reference (by table slot).
class DBGRefControl : public DBGControl {
public:
    DBGRefControl(int32_t refSlot, const char* text) : DBGControl(0, text), ref(refSlot) {}
    void Draw() override;
    // The widget in the second column; `readable` false draws it disabled.
    virtual void DrawWidget(RValue* value, bool readable) = 0;
    // Writes the value through the reference (the value is released).
    void WriteBack(RValue* value);
    void Save(json_object* object) override;
    void Load(const char* key, json_object* value) override;

    int32_t ref;
    bool savesValue = true;  // a watch shows a value it does not keep
};

class DBGSlider : public DBGRefControl {
public:
    DBGSlider(int32_t refSlot, const char* text, double lo, double hi, double stepBy, bool integer)
        : DBGRefControl(refSlot, text), minimum(lo), maximum(hi), step(stepBy), isInt(integer) {}
    void DrawWidget(RValue* value, bool readable) override;

    double minimum, maximum, step;
    bool isInt;
};

class DBGDropDown : public DBGRefControl {
public:
    DBGDropDown(int32_t refSlot, const char* text) : DBGRefControl(refSlot, text) {}
    ~DBGDropDown() override;
    void DrawWidget(RValue* value, bool readable) override;

    std::vector<std::string> names;
    std::vector<int64_t> numbers;    // the specifier form
    std::vector<RValue> values;      // the value-array form (held copies)
    bool specifierForm = true;
};

class DBGWatch : public DBGRefControl {
public:
    DBGWatch(int32_t refSlot, const char* text) : DBGRefControl(refSlot, text) { savesValue = false; }
    void DrawWidget(RValue* value, bool readable) override;
};

class DBGTextInput : public DBGRefControl {
public:
    enum Type { kString = 1, kInteger = 2, kReal = 3 };
    DBGTextInput(int32_t refSlot, const char* text, int valueType) : DBGRefControl(refSlot, text), type(valueType) {}
    void DrawWidget(RValue* value, bool readable) override;

    char buffer[1024] = {};
    int type;
};

class DBGCheckBox : public DBGRefControl {
public:
    using DBGRefControl::DBGRefControl;
    void DrawWidget(RValue* value, bool readable) override;
};

class DBGColour : public DBGRefControl {
public:
    using DBGRefControl::DBGRefControl;
    void DrawWidget(RValue* value, bool readable) override;
};

class DBGSameLine : public DBGControl {
public:
    DBGSameLine() : DBGControl(1, "") {}
    void Draw() override;
};

// A button that queues its callable (read through the reference) for the
// next async pass; disabled while the reference reads no callable.
class DBGButton : public DBGControl {
public:
    DBGButton(const char* text, int32_t callableSlot, int w, int h)
        : DBGControl(1, text), callable(callableSlot), width(w), height(h) {}
    void Draw() override;

    int32_t callable;
    int width, height;
};

// One frame of a sprite, both read through references: the sprite's name,
// the frame and its count, and the frame's image; a button form shows a
// region of the frame and queues its callable when pressed. Both save and
// load the sprite's and the frame's values.
class DBGSprite : public DBGControl {
public:
    DBGSprite(const char* text, int32_t spriteSlot, int32_t frameSlot, int w, int h)
        : DBGControl(0, text), sprite(spriteSlot), frame(frameSlot), width(w), height(h) {}
    void Draw() override;
    void Save(json_object* object) override;
    void Load(const char* key, json_object* value) override;

    int32_t sprite, frame;
    int width, height;
};

class DBGSpriteButton : public DBGSprite {
public:
    DBGSpriteButton(const char* text, int32_t callableSlot, int32_t spriteSlot, int32_t frameSlot, int w, int h)
        : DBGSprite(text, spriteSlot, frameSlot, w, h), callable(callableSlot) {}
    void Draw() override;

    int32_t callable;
    int regionLeft = 0, regionTop = 0, regionWidth = 0, regionHeight = 0;
    uint32_t background = 0xFF000000u, tint = 0xFFFFFFFFu;  // red in the low byte
};

// Where a frame image lies: the texture rectangle in page pixels, the
// offset of the image from the cursor and the size it is shown at.
struct DebugViewFrameImage {
    float u0, v0, u1, v1;    // page pixels
    float offsetX, offsetY;  // from the cursor
    float width, height;     // shown size
};
// The image of a frame entry (x, y, crop size and offsets) shown at the
// control's width and height (<= 0: the crop size, the height keeping the
// aspect). A region (left, top, width, height; a size below 1 is the whole
// crop) picks a part of the frame, as the sprite button shows.
DebugViewFrameImage DebugView_FrameImage(int entryX, int entryY, int cropWidth, int cropHeight, int xOffset, int yOffset,
                                         int width, int height, int regionLeft, int regionTop, int regionWidth,
                                         int regionHeight, bool region);
// A frame value taken into 0..count-1 (count > 0).
int DebugView_WrapFrame(int32_t frame, int32_t count);

// A spanning text: fixed (no reference) or a reference's value; as a
// separator it is drawn between lines at its alignment (0, 0.5 or 1).
class DBGText : public DBGControl {
public:
    DBGText(int32_t refSlot, const char* text, bool separator, float align)
        : DBGControl(1, text), ref(refSlot), isSeparator(separator), alignment(align) {}
    void Draw() override;

    int32_t ref;  // -1: the fixed text
    bool isSeparator;
    float alignment;
};

// A section's Copy and Paste: the clipboard text of the section's values
// (a pretty-printed JSON object keyed by reference names), and taking a
// JSON text back into every control whose reference name is a key; unknown
// keys and texts that are no JSON object change nothing.
std::string DebugView_SectionJson(const DBGSection& section);
void DebugView_PasteJson(DBGSection& section, const char* text);
// The script values' JSON forms, installed by the dbg_* built-ins' table.
struct DebugViewJson {
    json_object* (*fromValue)(const char* key, const RValue* value);
    void (*toValue)(RValue* result, const char* key, json_object* tree);
    json_object* (*parse)(const char* text, int* error);
};
extern DebugViewJson g_DebugViewJson;

// The view list of the DebugView window.
std::vector<std::unique_ptr<DBGView>>& DebugView_Views();
DBGView* DebugView_Add(std::unique_ptr<DBGView> view);
DBGSection* DebugView_AddSection(std::unique_ptr<DBGSection> section);
void DebugView_AddControl(std::unique_ptr<DBGControl> control);
bool DebugView_ViewExists(const void* view);
bool DebugView_SectionExists(const void* section);
void DebugView_DeleteView(const void* view);
void DebugView_DeleteSection(const void* section);
void DebugView_DrawAll();

// A drop-down specifier "Low,Mid:5,High": names, each with its value or the
// previous value + 1 (the first 0).
void DebugView_ParseDropDown(const char* specifier, std::vector<std::string>* names, std::vector<int64_t>* values);
// The stepped slider's position count - 1 and the position of a value;
// both clamp into 0..INT32_MAX (a value below the minimum is position 0).
int DebugView_StepCount(double minimum, double maximum, double step);
int DebugView_StepOf(double value, double minimum, double step, int count);
