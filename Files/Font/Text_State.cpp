// The text state scripts set (font, alignments), the default font that
// stands in for a missing one, and the line list every layout fills.
#include <cstring>

#include "Files/Font/FontQX.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/Text.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Support/Support_UTF8.h"
#include "Platform/MemoryManager.h"

namespace {
// The index chosen by SetFont, -1 for none. s_selected is the font object in use, and it does not
// follow a change of index until GR_Text_SelectFont runs.
int32_t s_currentFont = -1;
CFontQX* s_selected = nullptr;
CFontQX* s_default = nullptr;
int32_t s_hAlign = 0;
int32_t s_vAlign = 0;
}  // namespace

TStringList::~TStringList() {
    MemoryManager::Free(buffer);
    MemoryManager::Free(lines);
}

// Keeps both allocations, so a list that is used again allocates only when it has to grow.
void TStringList::Clear() { count = 0; }

int TStringList::Decode(const char* text) {
    // The lines point into the buffer that is about to be overwritten or freed, so they are
    // dropped first.
    Clear();
    const int n = UTF8_Length(text);
    if (n + 1 > bufferCapacity) {
        MemoryManager::Free(buffer);
        bufferCapacity = n + 1;
        buffer = static_cast<uint32_t*>(
            MemoryManager::Alloc(4ull * static_cast<uint64_t>(bufferCapacity), __FILE__, __LINE__, false));
    }
    const char* p = text;
    int i = 0;
    // A sequence cut short by the terminator decodes as far as it goes; the
    // count never runs past it.
    while (i < n && *p != 0) buffer[i++] = static_cast<uint32_t>(UTF8_Decode(&p));
    buffer[i] = 0;
    return i;
}

void TStringList::Add(uint32_t* text) {
    if (count == capacity) {
        const int32_t grown = capacity == 0 ? 8 : capacity * 2;
        lines = static_cast<Line*>(MemoryManager::ReAlloc(lines, sizeof(Line) * static_cast<uint64_t>(grown), __FILE__, __LINE__));
        capacity = grown;
    }
    // Stores the pointer, not a copy of the text. The other fields start afresh, so nothing of an
    // earlier layout in this slot shows through.
    lines[count++] = Line{text};
}

// 0 counts as whitespace, so a scan for the end of a word also stops at a terminator. 0xA0 and
// 0x2007 do not count, and wrapping does not break there.
bool GR_Text_IsWhitespace(uint32_t c) {
    return c == 0 || (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0x1680 || c == 0x180E ||
           (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200D) || c == 0x2028 || c == 0x2029 ||
           c == 0x205F || c == 0x3000;
}

void GR_Text_CreateDefaultFont() {
    if (s_default != nullptr) return;
    s_default = new CFontQX();
    s_default->CreateDefault();
}

void GR_Text_SetFont(int32_t index) {
    if (Font_Exists(index)) {
        s_currentFont = index;
        return;
    }
    // GR_Text_GetFont reports -1 from here on, not the index that was asked for.
    s_currentFont = -1;
    GR_Text_CreateDefaultFont();
}

int32_t GR_Text_GetFont() { return s_currentFont; }
void GR_Text_SetHAlign(int32_t value) { s_hAlign = value == 1 || value == 2 ? value : 0; }
void GR_Text_SetVAlign(int32_t value) { s_vAlign = value == 1 || value == 2 ? value : 0; }
int32_t GR_Text_GetHAlign() { return s_hAlign; }
int32_t GR_Text_GetVAlign() { return s_vAlign; }

CFontQX* GR_Text_SelectFont() {
    CFontQX* font = Font_Get(s_currentFont);
    // The default takes the place of a missing font for this selection, while s_currentFont stays
    // as it was set.
    if (font == nullptr) {
        GR_Text_CreateDefaultFont();
        font = s_default;
    }
    s_selected = font;
    return font;
}

CFontQX* GR_Text_SelectedFont() { return s_selected; }
void GR_Text_SetSelectedFont(CFontQX* font) { s_selected = font; }

void GR_Text_Reset() {
    s_currentFont = -1;
    s_hAlign = s_vAlign = 0;
    // Takes the low 24 bits of the default colour and sets the top byte full: 0x00123456 becomes
    // 0xFF123456.
    Draw_Colour = (Draw_DefaultColour & 0x00FFFFFFu) | 0xFF000000u;
}

void GR_Text_Shutdown() {
    GR_Text_Reset();
    // Cleared before the delete, or GR_Text_SelectedFont would go on handing out the deleted
    // default font.
    if (s_selected == s_default) s_selected = nullptr;
    delete s_default;
    s_default = nullptr;
}

// Runner shutdown: the text state and the default font go with the fonts.
void Text_ResetFonts() {
    // GR_Text_Shutdown clears the selection only when it is the default font; here a selected
    // table font has to be let go as well.
    s_selected = nullptr;
    GR_Text_Shutdown();
}
