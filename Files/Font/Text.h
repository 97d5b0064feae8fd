#pragma once
// Text state, layout and drawing: the font and alignments scripts set, line
// splitting and word wrapping, measuring, and the draw_text family.
#include <cstdint>

class CFontQX;
struct FontEffects;

// A list of lines over one owned UTF-32 buffer: line breaks are written as
// 0s into the buffer, and each entry points at the start of its line. The
// buffer and the entries keep their room between fills, so a list that is
// reused allocates only when a text is longer than any before.
struct TStringList {
    struct Line {
        uint32_t* text;
        float xOffset = 0;
        float y = 0;
        float justifySpacing = 0;
        float width = 0;
        bool paragraphEnd = false;
        int32_t wordCount = 0;
    };
    TStringList() = default;
    ~TStringList();
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    void Clear();
    // Decodes UTF-8 into a fresh buffer; answers the number of code points.
    int Decode(const char* text);
    void Add(uint32_t* text);

    uint32_t* buffer = nullptr;
    int32_t bufferCapacity = 0;  // code points
    Line* lines = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

bool GR_Text_IsWhitespace(uint32_t c);

void GR_Text_SetFont(int32_t index);
int32_t GR_Text_GetFont();
void GR_Text_SetHAlign(int32_t value);
void GR_Text_SetVAlign(int32_t value);
int32_t GR_Text_GetHAlign();
int32_t GR_Text_GetVAlign();
void GR_Text_CreateDefaultFont();
CFontQX* GR_Text_SelectFont();
CFontQX* GR_Text_SelectedFont();
void GR_Text_SetSelectedFont(CFontQX* font);
void GR_Text_Reset();
void GR_Text_Shutdown();

void GR_Text_SplitLines(const char* text, int wrapWidth, TStringList* list);
int GR_Text_Width(const char* text, int wrapWidth);
int GR_Text_Height(const char* text, int separation, int wrapWidth);
void GR_Text_LayoutTextItem(const char* text, TStringList* list, float frameWidth, float frameHeight, int alignment,
                            bool wrap, float charSpacing, float lineSpacing, float paragraphSpacing, float* outWidth,
                            float* outHeight);

void GR_Text_Draw(float x, float y, const char* text, int separation, int wrapWidth);
void GR_Text_DrawTransformed(float x, float y, const char* text, int separation, int wrapWidth, float xscale,
                             float yscale, float angle);
void GR_Text_DrawColour(float x, float y, const char* text, int separation, int wrapWidth, uint32_t c1, uint32_t c2,
                        uint32_t c3, uint32_t c4, float alpha);
void GR_Text_DrawTransformedColour(float x, float y, const char* text, int separation, int wrapWidth, float xscale,
                                   float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                   float alpha);
void GR_Text_DrawTextItem(float x, float y, float charSpacing, TStringList* list, const FontEffects* effects,
                          bool shift);

// The text built-ins (Function_Text.cpp).
void Text_RegisterBuiltins();
