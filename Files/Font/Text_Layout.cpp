// Line splitting, word wrapping and measuring for the draw_text family and
// the string measures, and the paragraph layout of text layer elements.
#include <algorithm>
#include <climits>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/Code_CallStack.h"
#include "Files/Font/FontQX.h"
#include "Files/Font/Text.h"
#include "Platform/MemoryManager.h"

namespace {

// Means no limit: a negative wrapWidth is turned into this value, and passing exactly this value
// switches wrapping off as well.
constexpr int kNoWrap = 10000000;

bool IsBreak(uint32_t c) { return c == '\r' || c == '\n'; }

void ReportUnfit(const char* text, int width) {
    char* stack = VM_GetCallstackText();
    g_RunnerConsole->Output("string \"%s\" with width %d - unable to fit\ncallstack - %s\n", text, width,
                            stack != nullptr ? stack : "");
    MemoryManager::Free(stack);
}

}  // namespace

// Fills the list with zero-terminated lines that point into list->buffer: the ending characters
// are overwritten in place, so the pointers hold until the list is decoded again or destroyed.
// Empty text adds no line, and a break at the very end opens no further one: "a" followed by LF
// gives one line.
void GR_Text_SplitLines(const char* text, int wrapWidth, TStringList* list) {
    if (text == nullptr) return;
    const int n = list->Decode(text);
    if (n == 0) return;
    const int a = wrapWidth < 0 ? kNoWrap : wrapWidth;
    const bool wrap = a != kNoWrap;
    CFontQX* font = GR_Text_SelectedFont();
    uint32_t* b = list->buffer;
    // The character that ended the previous line. Its cell in the buffer is 0 by then, so the
    // second half of a CR LF pair could not be recognised without it.
    uint32_t remembered = 0;
    int s = 0;
    while (s < n) {
        // CR LF and LF CR end one line: the second character is passed over.
        if ((b[s] == '\n' && remembered == '\r') || (b[s] == '\r' && remembered == '\n')) {
            ++s;
            continue;
        }
        if (!wrap || font == nullptr) {
            int e = s;
            while (e < n && !IsBreak(b[e])) ++e;
            remembered = b[e];
            b[e] = 0;
            list->Add(b + s);
            s = e + 1;
            continue;
        }
        int width = 0;
        int p = s;
        bool added = false;
        while (p < n && b[p] == ' ' && width < a) {
            width += font->GetAdvance(' ');
            ++p;
            added = true;
        }
        // The width is tested before each addition, so the last character may overshoot, and the
        // step back below takes it out again. With advances of 10 and a limit of 75, eight
        // characters reach 80 and seven are kept.
        while (width < a && p < n && !IsBreak(b[p])) {
            width += font->GetAdvance(static_cast<int>(b[p]));
            ++p;
            added = true;
        }
        if (width > a && added) --p;
        // Tested ahead of p == s: an empty line also has p at s and would otherwise be reported as
        // unfit.
        if (IsBreak(b[p])) {
            remembered = b[p];
            b[p] = 0;
            list->Add(b + s);
            s = p + 1;
            continue;
        }
        // Not even the first character fits, as with an advance of 40 in a width of 35. Splitting
        // stops, and the lines found so far stay in the list.
        if (p == s) {
            ReportUnfit(text, a);
            return;
        }
        int brk = p;
        // The limit fell inside a word, so look back for a space. "hello world" with advances of
        // 10 and a limit of 75 stops at index 7, goes back to the space at 5 and gives "hello",
        // then "world".
        if (p < n && !GR_Text_IsWhitespace(b[p])) {
            int q = p - 1;
            while (q > s && b[q] != ' ') --q;
            if (q > s) {
                brk = q;
            } else {
                brk = p;
                while (brk < n && !GR_Text_IsWhitespace(b[brk])) ++brk;
            }
        }
        int end = s;
        for (int i = s; i < brk; ++i) {
            if (!GR_Text_IsWhitespace(b[i])) end = i + 1;
        }
        // Read before the zeros are written, because end and brk are the same cell when there was
        // no trailing whitespace to trim.
        remembered = b[brk];
        b[end] = 0;
        b[brk] = 0;
        list->Add(b + s);
        s = brk + 1;
    }
}

int GR_Text_Width(const char* text, int wrapWidth) {
    CFontQX* font = GR_Text_SelectFont();
    TStringList list;
    GR_Text_SplitLines(text, wrapWidth, &list);
    int widest = 0;
    for (int i = 0; i < list.count; ++i) {
        const int w = font->TextWidth(list.lines[i].text, 0);
        if (i == 0 || w > widest) widest = w;
    }
    return widest;
}

int GR_Text_Height(const char* text, int separation, int wrapWidth) {
    CFontQX* font = GR_Text_SelectFont();
    TStringList list;
    GR_Text_SplitLines(text, wrapWidth, &list);
    // Without this, an empty list would give the line height minus one separation. Three lines of
    // height 20 at separation 30 give 2 * 30 + 20 = 80.
    if (list.count == 0) return 0;
    const int lineHeight = font->LineHeight();
    const int sep = separation < 0 ? lineHeight : separation;
    // A damaged font or a script's separation can be near the int limits:
    // the sum is made wide and held to the int range instead of wrapping.
    const long long height = static_cast<long long>(list.count - 1) * sep + lineHeight;
    return static_cast<int>(std::clamp<long long>(height, INT_MIN, INT_MAX));
}

// Measures with the font already selected and stores y, xOffset and justifySpacing in each line
// for GR_Text_DrawTextItem to use. With a null text or no selected font it returns early and
// leaves both outputs unwritten.
void GR_Text_LayoutTextItem(const char* text, TStringList* list, float frameWidth, float frameHeight, int alignment,
                            bool wrap, float charSpacing, float lineSpacing, float paragraphSpacing, float* outWidth,
                            float* outHeight) {
    if (text == nullptr) return;
    CFontQX* font = GR_Text_SelectedFont();
    int n = list->Decode(text);
    if (font == nullptr) return;
    uint32_t* b = list->buffer;
    const float h = static_cast<float>(font->lineHeight);
    const float space = static_cast<float>(font->GetAdvance(' ')) * font->scaleX + charSpacing;
    float y = 0, widest = 0;

    // Paragraph starts; each break (and the other half of a CR LF / LF CR pair) becomes 0.
    int start = 0;
    while (start <= n) {
        int e = start;
        while (e < n && !IsBreak(b[e])) ++e;
        if (e >= n && e == start) break;  // an empty last paragraph is dropped
        if (e < n) {
            const uint32_t c = b[e];
            b[e] = 0;
            // Two equal characters are two breaks; an unequal pair is one.
            if (e + 1 < n && IsBreak(b[e + 1]) && b[e + 1] != c) {
                b[e + 1] = 0;
                ++e;
            }
        }
        uint32_t* paragraph = b + start;
        const int paragraphEnd = e;
        const int nextStart = e + 1;
        const bool isLast = nextStart >= n;
        if (!wrap) {
            const float width = static_cast<float>(font->TextWidth(paragraph, static_cast<int>(charSpacing)));
            list->Add(paragraph);
            // Looked up after Add, which may move the array when it grows: a reference held across
            // an Add could dangle.
            TStringList::Line& line = list->lines[list->count - 1];
            line.y = y;
            line.width = width;
            if (width > widest) widest = width;
            y += h + lineSpacing;
            if (isLast) {
                line.paragraphEnd = true;
                y += paragraphSpacing;
            }
        } else {
            int p = start;
            int len = paragraphEnd;
            while (p < len && paragraph[p - start] == ' ') ++p;
            if (p >= len) {
                y += h + lineSpacing + paragraphSpacing;
            } else {
                uint32_t* lineStart = b + p;
                float lineWidth = 0;
                int words = 0;
                int lastWordEnd = p;
                while (p < len) {
                    int we = p;
                    while (we < len && b[we] != ' ') ++we;
                    const float wordWidth = font->RangeWidth(b + p, we - p, charSpacing);
                    // words > 0 lets the first word in whatever its width. In a frame of 100, a
                    // line of 60 with a space of 10 takes a word of 30 but not one of 40.
                    if (words > 0 && lineWidth + space + wordWidth > frameWidth) {
                        b[lastWordEnd] = 0;
                        list->Add(lineStart);
                        TStringList::Line& line = list->lines[list->count - 1];
                        line.y = y;
                        line.width = lineWidth;
                        line.wordCount = words;
                        if (lineWidth > widest) widest = lineWidth;
                        y += h + lineSpacing;
                        lineStart = b + p;
                        lineWidth = 0;
                        words = 0;
                    }
                    // The wrap above may just have set words to 0, so a wide word in mid-paragraph
                    // first closes the current line and then lands here in the same turn.
                    if (words == 0 && wordWidth > frameWidth) {
                        // A word wider than the frame gets a line of its own.
                        list->Add(b + p);
                        TStringList::Line& line = list->lines[list->count - 1];
                        line.y = y;
                        line.width = wordWidth;
                        line.wordCount = 1;
                        if (wordWidth > widest) widest = wordWidth;
                        y += h + lineSpacing;
                        int next = we;
                        while (next < len && b[next] == ' ') ++next;
                        if (we < len) b[we] = 0;
                        p = next;
                        lineStart = b + p;
                        lastWordEnd = p;
                        if (p >= len) {
                            line.paragraphEnd = true;
                            words = -1;  // the paragraph's last line is made
                            break;
                        }
                        continue;
                    }
                    lineWidth += (words > 0 ? space : 0) + wordWidth;
                    ++words;
                    lastWordEnd = we;
                    // Several spaces after a word become one: the rest moves left.
                    if (we + 1 < len && b[we] == ' ' && b[we + 1] == ' ') {
                        int extra = we + 1;
                        while (extra < len && b[extra] == ' ') ++extra;
                        const int removed = extra - (we + 1);
                        // Moves the rest of the buffer with its terminator, later paragraphs
                        // included. For "ab   cd", 3 cells move left by 2 and n goes from 7 to 5.
                        // Lines already added lie before we + 1 and keep their text.
                        std::memmove(b + we + 1, b + extra, 4ull * static_cast<uint64_t>(n + 1 - extra));
                        len -= removed;
                        n -= removed;
                    }
                    p = we < len ? we + 1 : we;
                }
                if (words > 0) {
                    list->Add(lineStart);
                    TStringList::Line& line = list->lines[list->count - 1];
                    line.y = y;
                    line.width = font->RangeWidth(lineStart, static_cast<int>(b + len - lineStart), charSpacing);
                    line.wordCount = words;
                    line.paragraphEnd = true;
                    if (line.width > widest) widest = line.width;
                    y += h + lineSpacing;
                } else if (words == 0 && list->count > 0) {
                    list->lines[list->count - 1].paragraphEnd = true;
                }
                y += paragraphSpacing;
            }
            // paragraphEnd - len is the number of cells squeezed out of this paragraph; the next
            // one has moved left by as much.
            start = nextStart - (paragraphEnd - len);
            continue;
        }
        start = nextStart;
    }

    // y has moved past the last line, so the spacing after it comes off again. Unwrapped, two
    // lines with h 20, lineSpacing 4 and paragraphSpacing 10 end at y 58 and give a height of 44.
    const float height = y - lineSpacing - paragraphSpacing;
    // The low byte is the horizontal alignment, the bits above it the vertical one: 0x0201 gives
    // horizontal 1, centred, and vertical 2, bottom.
    const int vertical = alignment >> 8;
    const int horizontal = alignment & 0xFF;
    if (wrap && (vertical == 1 || vertical == 2)) {
        const float dy = vertical == 2 ? frameHeight - height : (frameHeight - height) * 0.5f;
        for (int i = 0; i < list->count; ++i) list->lines[i].y += dy;
    }
    if (horizontal != 0) {
        const float r = wrap ? frameWidth : widest;
        for (int i = 0; i < list->count; ++i) {
            TStringList::Line& line = list->lines[i];
            // Justifying spreads the slack over the gaps: a width of 170 in 200 with 4 words gives
            // 30 / 3 = 10 each. A paragraph's last line is left as it is, and wordCount > 1 keeps
            // the divisor above 0.
            if (horizontal == 1) line.xOffset = (r - line.width) / 2;
            else if (horizontal == 2) line.xOffset = r - line.width;
            else if (horizontal == 3 && !line.paragraphEnd && line.wordCount > 1)
                line.justifySpacing = (r - line.width) / static_cast<float>(line.wordCount - 1);
        }
    }
    if (outWidth != nullptr) *outWidth = widest;
    if (outHeight != nullptr) *outHeight = height;
}
