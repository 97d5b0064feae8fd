// The built-in particle shapes, painted procedurally: white pixels whose
// alpha carries the shape.
#include "Files/Support/Support_EmbeddedArt.h"
#include <cmath>

namespace {

constexpr int N = EMBEDDED_SHAPE_SIZE;
constexpr float kCentre = (N - 1) / 2.0f;
constexpr float kPi = 3.14159265f;

float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
// 1 inside distance edge, fading to 0 over one pixel.
float Inside(float distance, float edge) { return Clamp01(edge - distance + 0.5f); }

// Smooth value noise from a hashed lattice, for the soft shapes.
float Lattice(int x, int y, int seed) {
    // The unsigned casts let negative lattice coordinates wrap in a defined way, so a point and
    // seed give the same value on each run.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float Noise(float x, float y, int seed) {
    // floor, not a plain cast, keeps the fraction in 0 to 1 for negative positions too: the
    // smoke's x + 10 goes down to -21.5.
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    // The smoothstep weight has zero slope at 0 and 1, which hides the lattice cell borders.
    const float sx = fx * fx * (3 - 2 * fx);
    const float sy = fy * fy * (3 - 2 * fy);
    const float top = Lattice(x0, y0, seed) + (Lattice(x0 + 1, y0, seed) - Lattice(x0, y0, seed)) * sx;
    const float bottom = Lattice(x0, y0 + 1, seed) + (Lattice(x0 + 1, y0 + 1, seed) - Lattice(x0, y0 + 1, seed)) * sx;
    return top + (bottom - top) * sy;
}

// Sums four octaves with lattice cells of 8, 4, 2 and 1 pixels, each at half the weight of the one
// before. The weights add up to 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375, so the final division brings
// the result back to 0 to 1.
float Turbulence(float x, float y, int seed) {
    float sum = 0.0f;
    float scale = 1.0f;
    float weight = 0.5f;
    for (int octave = 0; octave < 4; ++octave) {
        sum += Noise(x * scale / 8.0f, y * scale / 8.0f, seed + octave) * weight;
        scale *= 2.0f;
        weight *= 0.5f;
    }
    return sum / 0.9375f;
}

// The segment starts at the origin, so callers shift the point first. Clamping t to the ends
// measures past them to the end point, which gives round caps.
float DistanceToSegment(float px, float py, float angle, float length) {
    const float dx = std::cos(angle);
    const float dy = std::sin(angle);
    float t = px * dx + py * dy;
    t = t < 0.0f ? 0.0f : (t > length ? length : t);
    return std::hypot(px - t * dx, py - t * dy);
}

float ShapeAlpha(int shape, float x, float y) {
    const float r = std::hypot(x, y);
    const float angle = std::atan2(y, x);
    switch (shape) {
        // The four middle pixels lie at 0.5 and get full alpha; the next ones, at 1.5, get 1 - 1.5
        // + 0.5 = 0. The result is a 2 x 2 block.
        case 1: return Inside(std::fmax(std::fabs(x), std::fabs(y)), 1.0f);  // pixel
        case 2: return Inside(r, 30.0f);                                         // disk
        case 3: return Inside(std::fmax(std::fabs(x), std::fabs(y)), 29.5f);    // square
        case 4: return Inside(std::fabs(y), 2.0f) * Inside(std::fabs(x), 30.0f);  // line
        case 5: {  // star: five points
            // Adding 4 pi keeps the fmod argument positive, as atan2 goes down to -pi. spike is 1
            // on a point's axis and 0 midway between two, so the edge runs from radius 30 down to
            // 11. One point faces up, because y grows downwards.
            const float spike = std::fabs(std::fmod(angle + kPi / 2 + 4 * kPi, 2 * kPi / 5) - kPi / 5) / (kPi / 5);
            return Inside(r, 11.0f + 19.0f * spike * spike);
        }
        case 6: return Inside(std::fabs(r - 28.5f), 1.5f);                          // circle outline
        // A Gaussian around radius 20: 3 pixels away the alpha is exp(-9 / 18), about 0.61.
        case 7: return std::exp(-(r - 20.0f) * (r - 20.0f) / 18.0f);               // ring
        case 8: return Clamp01(1.0f - (r / 30.0f) * (r / 30.0f));                  // sphere
        case 9: {  // flare: bright core with streaks
            const float core = std::exp(-r / 6.0f);
            const float streak = std::exp(-std::fabs(x) / 1.5f) * Clamp01(1 - r / 31) + std::exp(-std::fabs(y) / 1.5f) * Clamp01(1 - r / 31);
            return Clamp01(core + 0.6f * streak);
        }
        case 10: {  // spark: thin four-pointed glint
            const float arms = std::fmin(std::fabs(x), std::fabs(y));
            return Clamp01(std::exp(-arms / 1.2f) * Clamp01(1.0f - r / 31.0f) + std::exp(-r / 3.0f));
        }
        case 11: return Clamp01((1.0f - r / 30.0f) * 1.6f * Turbulence(x + 40, y + 40, 11));  // explosion
        case 12: return Clamp01((1.0f - r / 31.0f) * 1.4f * Turbulence(x + 90, y + 20, 23));  // cloud
        // The factor outside the clamp caps the smoke's alpha at 0.6, which is stored as 153.
        case 13: return 0.6f * Clamp01((1.0f - r / 31.0f) * 1.3f * Turbulence(x + 10, y + 70, 37));  // smoke
        case 14: {  // snow: six arms with side branches
            float best = 100.0f;
            for (int arm = 0; arm < 6; ++arm) {
                const float a = static_cast<float>(arm) * kPi / 3.0f;
                // The nearest of the 18 segments decides the alpha, so overlapping arms and
                // branches merge without adding up.
                best = std::fmin(best, DistanceToSegment(x, y, a, 28.0f));
                const float bx = 16.0f * std::cos(a);
                const float by = 16.0f * std::sin(a);
                best = std::fmin(best, DistanceToSegment(x - bx, y - by, a + kPi / 4, 8.0f));
                best = std::fmin(best, DistanceToSegment(x - bx, y - by, a - kPi / 4, 8.0f));
            }
            return Inside(best, 1.2f);
        }
        default: return 1.0f;
    }
}

}  // namespace

// rgba must have room for 64 x 64 x 4 = 16384 bytes, rows from top to bottom. Colour stays white
// even where alpha is 0.
void EmbeddedArt_PaintShape(int shape, uint8_t* rgba) {
    for (int py = 0; py < N; ++py) {
        for (int px = 0; px < N; ++px) {
            const float alpha = ShapeAlpha(shape, static_cast<float>(px) - kCentre, static_cast<float>(py) - kCentre);
            uint8_t* p = rgba + 4 * (py * N + px);
            p[0] = p[1] = p[2] = 255;
            // Adding 0.5 rounds to nearest: alpha 0.5 gives 127.5 + 0.5 = 128.
            p[3] = static_cast<uint8_t>(Clamp01(alpha) * 255.0f + 0.5f);
        }
    }
}
