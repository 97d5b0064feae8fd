// Immediate-mode 2D shapes: every shape is written straight into the vertex
// batch with no texture (the white one shows), so the vertex colour alone is
// seen. Points, lines and outlines sit 0.01 of a pixel in so that they light
// the pixel they name; filled rectangles reach one pixel further at their far
// edges so that (0, 0, 10, 10) covers 11 x 11 pixels.
#include <algorithm>
#include <cmath>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"

namespace {

// Sixteen bytes: three floats and a colour word. sizeof(Vertex16) goes to AllocVerts with the
// vertices, and Put fills the fields by position, so their order has to match Put.
struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};

constexpr float kPixelOffsetX = 1.0f;
constexpr float kPixelOffsetY = 1.0f;
// Derived from the pixel offset, so changing kPixelOffsetX scales the nudge with it.
constexpr float kNudgeX = 0.01f * kPixelOffsetX;
constexpr float kNudgeY = 0.01f * kPixelOffsetY;

// Bounds the two tables and the perimeter arrays on the stack in the ellipse and round rectangle
// code. The tables hold one entry more, so that index n can repeat index 0 and loops close a shape
// without wrapping.
constexpr int kMaxPrecision = 64;
// Has to agree with the n last given to BuildCircleTable, because the shape code reads table
// entries 0 to s_precision.
int s_precision = 24;
float s_cos[kMaxPrecision + 1];
float s_sin[kMaxPrecision + 1];

// Takes the alpha from the top byte of Draw_Colour: with Draw_Colour 0x80FFFFFF the alpha handed
// on is 0x80. Functions that pass Draw_Colour itself skip this, as that word already carries its
// alpha.
uint32_t WithDrawAlpha(uint32_t colour) { return GR_ColourWithAlpha(colour, Draw_Colour >> 24); }

// Vertex16 or SplashVertex: the untextured and the textured (white texel) layouts.
template <typename Vertex>
Vertex* Alloc(int primitive, int count) {
    // The result can be null, and each caller then drops what it was about to write.
    return static_cast<Vertex*>(Graphics::AllocVerts(primitive, nullptr, sizeof(Vertex), count));
}

// Depth is read here, when the vertex is written, so a later change of GR_Depth does not move
// shapes already in the batch.
void Put(Vertex16& v, float x, float y, uint32_t colour) { v = {x, y, GR_Depth, colour}; }
void Put(SplashVertex& v, float x, float y, uint32_t colour) { v = {0, 0, colour, x, y, GR_Depth}; }

// A quad as two triangles from the corners in drawing order, a b c then c d a.
template <typename Vertex>
void PutQuad(int primitive, const float (&x)[4], const float (&y)[4], const uint32_t (&colour)[4]) {
    Vertex* v = Alloc<Vertex>(primitive, 6);
    if (v == nullptr) return;
    // Corners 0 and 2 lie on the shared diagonal, so with four different colours the blend folds
    // along that line.
    constexpr int kCorner[6] = {0, 1, 2, 2, 3, 0};
    for (int j = 0; j < 6; ++j) Put(v[j], x[kCorner[j]], y[kCorner[j]], colour[kCorner[j]]);
}

// The closed perimeter of `count` points (the last equal to the first) as
// its outline, or filled as a fan of triangles around the centre.
template <typename Vertex>
void PutRing(bool outline, float cx, float cy, uint32_t centre, uint32_t edge, const float* px, const float* py,
             int count) {
    // The centre point and its colour play no part in an outline; `count` points give count - 1
    // joined segments.
    if (outline) {
        Vertex* v = Alloc<Vertex>(PRIM_LINE_STRIP, count);
        if (v == nullptr) return;
        for (int j = 0; j < count; ++j) Put(v[j], px[j], py[j], edge);
        return;
    }
    // One triangle for each pair of neighbouring points: 25 points give 24 triangles and 72
    // vertices. The last point has to repeat the first, or one wedge stays open.
    Vertex* v = Alloc<Vertex>(PRIM_TRIANGLES, 3 * (count - 1));
    if (v == nullptr) return;
    for (int j = 0; j + 1 < count; ++j) {
        Put(v[3 * j], cx, cy, centre);
        Put(v[3 * j + 1], px[j], py[j], edge);
        Put(v[3 * j + 2], px[j + 1], py[j + 1], edge);
    }
}

// Moves only whole numbers: 11 becomes 11.01, while 10.5 stays as it is.
float WholeNudged(float v) { return std::floor(v) == v ? v + 0.01f : v; }

// Entry k holds the angle k/n of a full turn, so entry n/4 is exactly a quarter only if n is a
// multiple of 4. Entries above n keep older values, which is harmless as loops stop at
// s_precision.
void BuildCircleTable(int n) {
    const float pi = 3.1415927f;
    for (int k = 0; k <= n; ++k) {
        const float a = 2.0f * pi * static_cast<float>(k) / static_cast<float>(n);
        s_cos[k] = std::cos(a);
        s_sin[k] = std::sin(a);
    }
    // With a rounded pi the sine of the full turn is not exactly 0. Copying entry 0 makes the last
    // point meet the first with no gap.
    s_cos[n] = s_cos[0];
    s_sin[n] = s_sin[0];
}

// The table of the starting precision is there before anything draws.
[[maybe_unused]] const bool s_tableBuilt = (BuildCircleTable(24), true);

// Builds a quad by moving both ends half the width to either side, at right angles to the line.
// From (0, 0) to (10, 0) with w = 4, px is 0 and py is 10 * 2 / 10 = 2, so the corners lie at y =
// 2.01 and y = -1.99 with the nudge.
void ThickLine(uint32_t c1, uint32_t c2, float x1, float y1, float x2, float y2, float w) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction, and the divisions below would be by zero.
    if (length == 0.0f) return;
    const float ax = x1 + kNudgeX, ay = y1 + kNudgeY, bx = x2 + kNudgeX, by = y2 + kNudgeY;
    const float px = dy * (w / 2) / length, py = dx * (w / 2) / length;
    // The corners run start, end, end, start, and the colours follow that order so that c1 stays
    // at the first point and c2 at the second.
    PutQuad<Vertex16>(PRIM_TRIANGLES, {ax - px, bx - px, bx + px, ax + px}, {ay + py, by + py, by - py, ay - py},
                      {c1, c2, c2, c1});
}

void Triangle(uint32_t c1, uint32_t c2, uint32_t c3, bool outline, float x1, float y1, float x2, float y2, float x3,
              float y3) {
    x1 += kNudgeX, x2 += kNudgeX, x3 += kNudgeX, y1 += kNudgeY, y2 += kNudgeY, y3 += kNudgeY;
    // The outline needs a fourth vertex that returns to the first corner, since a line strip does
    // not close itself.
    SplashVertex* v = Alloc<SplashVertex>(outline ? PRIM_LINE_STRIP : PRIM_TRIANGLES, outline ? 4 : 3);
    if (v == nullptr) return;
    Put(v[0], x1, y1, c1);
    Put(v[1], x2, y2, c2);
    Put(v[2], x3, y3, c3);
    if (outline) Put(v[3], x1, y1, c1);
}

// Corner colours are final words (alpha included).
void Rectangle(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, bool outline, float x1, float y1, float x2,
               float y2) {
    // For (0, 0, 10, 10) an outline runs from 0.01 to 10.01, while a fill first gets its far edge
    // at 11, which WholeNudged then turns into 11.01.
    if (outline) {
        x1 += kNudgeX, y1 += kNudgeY, x2 += kNudgeX, y2 += kNudgeY;
    } else {
        x2 += kPixelOffsetX, y2 += kPixelOffsetY;
    }
    // Colours belong to the sorted corners, not to the arguments: c1 is at the smallest x and y,
    // then c2, c3 and c4 follow by way of the largest x. Swapping the two input corners therefore
    // does not turn a gradient round.
    const float minX = std::min(x1, x2), minY = std::min(y1, y2);
    const float maxX = WholeNudged(std::max(x1, x2)), maxY = WholeNudged(std::max(y1, y2));
    const float x[5] = {minX, maxX, maxX, minX, minX}, y[5] = {minY, minY, maxY, maxY, minY};
    const uint32_t colour[5] = {c1, c2, c3, c4, c1};
    if (!outline) {
        PutQuad<SplashVertex>(PRIM_TRIANGLES, {x[0], x[1], x[2], x[3]}, {y[0], y[1], y[2], y[3]}, {c1, c2, c3, c4});
        return;
    }
    // The strip closes the outline; the points light the corners, which
    // line rasterisation may leave out.
    SplashVertex* strip = Alloc<SplashVertex>(PRIM_LINE_STRIP, 5);
    if (strip == nullptr) return;
    for (int j = 0; j < 5; ++j) Put(strip[j], x[j], y[j], colour[j]);
    SplashVertex* corners = Alloc<SplashVertex>(PRIM_POINTS, 4);
    // The strip is already in the batch at this point, so a failure here costs only the corner
    // points.
    if (corners == nullptr) return;
    for (int j = 0; j < 4; ++j) Put(corners[j], x[j], y[j], colour[j]);
}

// Orders the corners and nudges a whole-number maximum, as the round
// rectangle forms that take script corners do.
void OrderCorners(float& x1, float& y1, float& x2, float& y2) {
    // Both minima are taken before x2 and y2 are overwritten, as the references are input and
    // output at once.
    const float minX = std::min(x1, x2), minY = std::min(y1, y2);
    x2 = WholeNudged(std::max(x1, x2));
    y2 = WholeNudged(std::max(y1, y2));
    x1 = minX, y1 = minY;
}

}  // namespace

void GR_InitCircleTable() { GR_SetCirclePrecision(24); }

// Keeps n within 4 to 64 and a multiple of 4, which the quarter arcs of the round rectangle divide
// by. So 3 gives 4, 30 gives 28 and 100 gives 64. The table is rebuilt in the same call so that it
// matches s_precision.
void GR_SetCirclePrecision(int n) {
    if (n < 4) {
        n = 4;
    } else if (n > kMaxPrecision) {
        n = kMaxPrecision;
    } else {
        n &= ~3;
    }
    s_precision = n;
    BuildCircleTable(n);
}

int GR_GetCirclePrecision() { return s_precision; }

void GR_Draw_Point(float x, float y) { GR_Draw_PointColour(Draw_Colour, x, y); }

void GR_Draw_PointColour(uint32_t colour, float x, float y) {
    Vertex16* v = Alloc<Vertex16>(PRIM_POINTS, 1);
    if (v != nullptr) Put(v[0], x + kNudgeX, y + kNudgeY, WithDrawAlpha(colour));
}

void GR_Draw_Line(float x1, float y1, float x2, float y2) { GR_Draw_LineColour(Draw_Colour, Draw_Colour, x1, y1, x2, y2); }

void GR_Draw_LineColour(uint32_t c1, uint32_t c2, float x1, float y1, float x2, float y2) {
    Vertex16* v = Alloc<Vertex16>(PRIM_LINES, 2);
    if (v == nullptr) return;
    Put(v[0], x1 + kNudgeX, y1 + kNudgeY, WithDrawAlpha(c1));
    Put(v[1], x2 + kNudgeX, y2 + kNudgeY, WithDrawAlpha(c2));
}

void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float w) {
    ThickLine(Draw_Colour, Draw_Colour, x1, y1, x2, y2, w);
}

void GR_Draw_LineWidthColour(uint32_t c1, uint32_t c2, float x1, float y1, float x2, float y2, float w) {
    ThickLine(WithDrawAlpha(c1), WithDrawAlpha(c2), x1, y1, x2, y2, w);
}

void GR_Draw_Triangle(bool outline, float x1, float y1, float x2, float y2, float x3, float y3) {
    Triangle(Draw_Colour, Draw_Colour, Draw_Colour, outline, x1, y1, x2, y2, x3, y3);
}

void GR_Draw_TriangleColour(uint32_t c1, uint32_t c2, uint32_t c3, bool outline, float x1, float y1, float x2,
                            float y2, float x3, float y3) {
    Triangle(WithDrawAlpha(c1), WithDrawAlpha(c2), WithDrawAlpha(c3), outline, x1, y1, x2, y2, x3, y3);
}

void GR_Draw_Rectangle(bool outline, float x1, float y1, float x2, float y2) {
    Rectangle(Draw_Colour, Draw_Colour, Draw_Colour, Draw_Colour, outline, x1, y1, x2, y2);
}

void GR_Draw_RectangleColour(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, bool outline, float x1, float y1,
                             float x2, float y2) {
    Rectangle(WithDrawAlpha(c1), WithDrawAlpha(c2), WithDrawAlpha(c3), WithDrawAlpha(c4), outline, x1, y1, x2, y2);
}

// Takes both colours as final words and leaves draw alpha to its callers. rx and ry are the full
// width and height of the corner ellipse, not radii: for x from 0 to 100 and rx = 20, cx is 50 and
// ex is 40, so the arcs are centred at 10 and 90 and reach 10 further out.
void GR_Draw_RoundRectColour(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2,
                             float rx, float ry) {
    const int n = s_precision;
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
    // A corner wider than the shape would make ex negative and cross the arc centres. At rx = w
    // and ry = h the shape becomes an ellipse.
    rx = std::min(rx, w), ry = std::min(ry, h);
    const float ex = (w - rx) / 2, ey = (h - ry) / 2;
    // n + 5 perimeter points, the last one closing the shape.
    float px[kMaxPrecision + 5], py[kMaxPrecision + 5];
    int count = 0;
    // Listed in the order the table's angle passes through the quadrants, starting where sine and
    // cosine are both positive.
    const float centresX[4] = {cx + ex, cx - ex, cx - ex, cx + ex}, centresY[4] = {cy + ey, cy + ey, cy - ey, cy - ey};
    for (int quarter = 0; quarter < 4; ++quarter) {
        // Both ends are included, so a quarter boundary yields two points, one on each arc, and
        // the straight side runs between them. At n = 24 each quarter gives 7 points, 28 in all,
        // and the closing point makes 29.
        for (int k = quarter * n / 4; k <= (quarter + 1) * n / 4; ++k) {
            px[count] = centresX[quarter] + s_cos[k] * rx / 2;
            py[count] = centresY[quarter] + s_sin[k] * ry / 2;
            ++count;
        }
    }
    px[count] = px[0], py[count] = py[0], ++count;
    PutRing<SplashVertex>(outline, cx, cy, centre, edge, px, py, count);
}

void GR_Draw_RoundRect(bool outline, float x1, float y1, float x2, float y2, float rx, float ry) {
    OrderCorners(x1, y1, x2, y2);
    GR_Draw_RoundRectColour(Draw_Colour, Draw_Colour, outline, x1, y1, x2, y2, rx, ry);
}

void GR_Draw_RoundRectColourAlpha(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2,
                                  float y2, float rx, float ry) {
    OrderCorners(x1, y1, x2, y2);
    GR_Draw_RoundRectColour(WithDrawAlpha(centre), WithDrawAlpha(edge), outline, x1, y1, x2, y2, rx, ry);
}

void GR_Draw_EllipseColour(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2) {
    const int n = s_precision;
    // The centre is a mean and the radii are absolute values, so the corners may come in either
    // order.
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = std::fabs(x1 - x2) / 2, ry = std::fabs(y1 - y2) / 2;
    float px[kMaxPrecision + 1], py[kMaxPrecision + 1];
    // Runs up to and including n, whose table entry equals entry 0; this is the closing point
    // PutRing expects.
    for (int k = 0; k <= n; ++k) px[k] = cx + s_cos[k] * rx, py[k] = cy + s_sin[k] * ry;
    PutRing<Vertex16>(outline, cx, cy, centre, edge, px, py, n + 1);
}

void GR_Draw_Ellipse(bool outline, float x1, float y1, float x2, float y2) {
    GR_Draw_EllipseColour(Draw_Colour, Draw_Colour, outline, x1, y1, x2, y2);
}

void GR_Draw_EllipseColourAlpha(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2) {
    GR_Draw_EllipseColour(WithDrawAlpha(centre), WithDrawAlpha(edge), outline, x1, y1, x2, y2);
}

// Goes through the bounding box, so a negative r draws the same circle as a positive one.
void GR_Draw_Circle(bool outline, float x, float y, float r) { GR_Draw_Ellipse(outline, x - r, y - r, x + r, y + r); }

void GR_Draw_CircleColour(uint32_t centre, uint32_t edge, bool outline, float x, float y, float r) {
    GR_Draw_EllipseColourAlpha(centre, edge, outline, x - r, y - r, x + r, y + r);
}

// Draws the shaft up to the tip, then a filled head. From (0, 0) to (30, 0) with size 9, ax is 9
// and ay is 0, so the head has its base corners at (21, 3) and (21, -3) and its tip at (30, 0),
// before the nudge.
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f) return;
    GR_Draw_Line(x1, y1, x2, y2);
    // Keeps the head from starting behind the tail when the arrow is shorter than `size`.
    const float s = std::min(size, length);
    const float ax = dx * s / length, ay = dy * s / length;
    Triangle(Draw_Colour, Draw_Colour, Draw_Colour, false, x2 - ax - ay / 3, y2 - ay + ax / 3, x2, y2,
             x2 - ax + ay / 3, y2 - ay - ax / 3);
}

// A bevel made of two triangles, with the face laid over it in Draw_Colour. Raised buttons are
// light at the top left; pressed ones swap the two colours.
void GR_Draw_Button(bool up, float x1, float y1, float x2, float y2) {
    const uint32_t light = WithDrawAlpha(0xFFFFFFu), dark = WithDrawAlpha(0x808080u);
    const float X1 = x1 + kNudgeX, Y1 = y1 + kNudgeY, X2 = x2 + kNudgeX, Y2 = y2 + kNudgeY;
    SplashVertex* v = Alloc<SplashVertex>(PRIM_TRIANGLES, 6);
    if (v == nullptr) return;
    const uint32_t first = up ? light : dark, second = up ? dark : light;
    // The top-left triangle in the first colour, the bottom-right one in the second.
    const float x[6] = {X1, X2, X1, X1, X2, X2}, y[6] = {Y1, Y1, Y2, Y2, Y1, Y2};
    for (int j = 0; j < 6; ++j) Put(v[j], x[j], y[j], j < 3 ? first : second);
    // Written after the bevel and set in by 2, so that only a rim of the light and dark triangles
    // stays visible.
    GR_Draw_Rectangle(false, x1 + 2, y1 + 2, x2 - 2, y2 - 2);
}

void GR_Draw_Healthbar(uint32_t back, uint32_t min, uint32_t mid, uint32_t max, int direction, bool showBack,
                       float x1, float y1, float x2, float y2, float amount, bool showBorder) {
    if (showBack) {
        // Rectangle takes final colours, so the alpha is applied here; the black borders get
        // theirs inside GR_Draw_RectangleColour.
        const uint32_t b = WithDrawAlpha(back);
        Rectangle(b, b, b, b, false, x1, y1, x2, y2);
        if (showBorder) GR_Draw_RectangleColour(0, 0, 0, 0, true, x1, y1, x2, y2);
    }
    amount = std::clamp(amount, 0.0f, 100.0f);
    // An empty bar stops here, leaving just the background if one was asked for.
    if (amount == 0.0f) return;
    const float f = amount / 100;
    // Each direction keeps one edge fixed and moves the opposite one: 1 holds x2, 2 holds y1, 3
    // holds y2 and other values hold x1. With amount 25 and x from 0 to 200, the default case ends
    // the bar at 50, while direction 1 starts it at 150.
    switch (direction) {
        case 1: x1 = x2 - (x2 - x1) * f; break;
        case 2: y2 = y1 + (y2 - y1) * f; break;
        case 3: y1 = y2 - (y2 - y1) * f; break;
        default: x2 = x1 + (x2 - x1) * f; break;
    }
    // Two ramps that meet at mid: amount 25 merges min and mid with factor 0.5, and 75 merges mid
    // and max with factor 0.5. Exactly 50 takes the second ramp with factor 1.
    const uint32_t bar = amount > 50 ? GR_MergeColour(mid, max, (amount - 50) / 50) : GR_MergeColour(min, mid, amount / 50);
    GR_Draw_RectangleColour(bar, bar, bar, bar, false, x1, y1, x2, y2);
    // The corners have been moved by now, so this border frames the filled part and not the whole
    // bar.
    if (showBorder) GR_Draw_RectangleColour(0, 0, 0, 0, true, x1, y1, x2, y2);
}
