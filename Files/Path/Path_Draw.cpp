// A path drawn as one line strip sampled every four pixels of its length.
#include <cmath>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Path/Path_Class.h"

namespace {

struct PathDrawVertex {
    float x, y, z;
    uint32_t colour;
};

}  // namespace

// A path longer than four pixels per batch vertex is sampled more coarsely
// rather than asking the batch for more vertices than one batch holds.
void CPath::Draw(bool absolute, float x, float y) const {
    float x0, y0, speed;
    GetPosition(0, &x0, &y0, &speed);
    const float offsetX = absolute ? x : x - x0;
    const float offsetY = absolute ? y : y - y0;
    const double samples = std::nearbyint(static_cast<double>(m_length) * 0.25);
    if (!(samples >= 1)) return;
    const int limit = Graphics::MaxBatchVertices() - 1;
    const int n = samples > limit ? limit : static_cast<int>(samples);
    const int count = n + (m_closed ? 1 : 0);
    auto* v = static_cast<PathDrawVertex*>(Graphics::AllocVerts(PRIM_LINE_STRIP, nullptr, sizeof(PathDrawVertex), count));
    if (v == nullptr) return;
    const float step = 1.0f / static_cast<float>(count);
    float t = 0;
    for (int k = 0; k < count; ++k, t += step) {
        float px, py;
        GetPosition(t, &px, &py, &speed);
        v[k] = {px + offsetX, py + offsetY, GR_Depth, Draw_Colour};
    }
}
