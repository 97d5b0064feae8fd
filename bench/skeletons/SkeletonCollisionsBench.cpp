// Skeleton-against-sprite collision benchmark (not a test). A skeleton whose
// one bounding box is an octagon of radius 300 about the root meets a
// 512 x 512 sprite over the whole sprite: CollideSprite tests every pixel of
// the overlap against the sprite's mask and the polygon. Beside it a plain
// loop does the same per pixel the way a user writes it: the pixel mapped
// into the sprite with the same sine and cosine, the mask bit read from the
// same rows, an even-odd test over the polygon's flat points. Shapes: the
// mask solid only outside the octagon (every pixel looked at, none hits),
// the same sprite turned 45 degrees (the octagon and the mask look the same
// turned), and an empty mask (no polygon test at
// all). Prints the time per test of each and their ratio (target 1.2 or
// less).
//
// usage: bench_skeleton_collisions [ROUNDS]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Animation/SkeletonModel.h"
#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int kSide = 512;
constexpr float kRoot = 256, kRadius = 300;

std::vector<float> Octagon() {
    std::vector<float> v;
    for (int k = 0; k < 8; ++k) {
        const double a = (k * 45 + 22.5) * 3.14159265358979 / 180;
        v.push_back(static_cast<float>(kRadius * std::cos(a)));
        v.push_back(static_cast<float>(kRadius * std::sin(a)));
    }
    return v;
}

std::string SkeletonJson() {
    std::string vertices;
    for (float f : Octagon()) vertices += (vertices.empty() ? "" : ",") + std::to_string(f);
    return "{\"bones\":[{\"name\":\"root\"}],\"slots\":[{\"name\":\"hit\",\"bone\":\"root\",\"attachment\":\"box\"}],"
           "\"skins\":[{\"name\":\"default\",\"attachments\":{\"hit\":{\"box\":{\"type\":\"boundingbox\","
           "\"vertexCount\":8,\"vertices\":[" +
           vertices + "]}}}}],\"animations\":{\"still\":{}}}";
}

struct BenchCollisionModel : CSkeletonModel {
    bool Make() {
        std::string error, warnings;
        atlas = new Skel::Atlas();
        const std::string json = SkeletonJson();
        skeletonData = Skel::ReadSkeletonJson(json.data(), json.size(), *atlas, error, warnings);
        if (skeletonData == nullptr) std::fprintf(stderr, "bench_skeleton_collisions: %s\n", error.c_str());
        generation = 1;
        return skeletonData != nullptr;
    }
};

// A 512 x 512 one-frame sprite, origin at its centre, whose mask holds the
// pixels `solid` picks.
template <typename Solid>
void FillMask(CSprite& sprite, Solid solid) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) pixels[static_cast<size_t>(y) * kSide + x] = solid(x, y) ? 0xFF000000u : 0;
    sprite.BuildFrameMask(nullptr, sprite.masks[0].bits, pixels.data(), static_cast<int64_t>(pixels.size()), MASK_PRECISE,
                          0);
}

void MakeSprite(CSprite& sprite) {
    sprite.width = sprite.height = kSide;
    sprite.xOrigin = sprite.yOrigin = kSide / 2;
    sprite.frameCount = 1;
    sprite.bbox = {0, 0, kSide - 1, kSide - 1};
    const int32_t bytes = sprite.MaskStride() * kSide;
    sprite.masks = static_cast<SpriteMask*>(MemoryManager::Alloc(sizeof(SpriteMask), __FILE__, __LINE__, true));
    sprite.masks[0] = {bytes, static_cast<uint8_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true))};
    sprite.maskCount = 1;
    sprite.masksBuiltHere = true;
}

// The plain loop: the same overlap, mapping and tests over flat data.
struct PlainCollision {
    std::vector<float> polygon;  // room points
    const uint8_t* mask;
    int stride;

    bool Inside(float x, float y) const {
        bool inside = false;
        const size_t n = polygon.size() / 2;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = polygon[i * 2], yi = polygon[i * 2 + 1], xj = polygon[j * 2], yj = polygon[j * 2 + 1];
            if ((yi < y) != (yj < y) && x < xi + (y - yi) / (yj - yi) * (xj - xi)) inside = !inside;
        }
        return inside;
    }
    bool Collide(const SpriteRect& box, float sx, float sy, float angle) const {
        const float a = angle * -0.017453292f, s = std::sin(a), c = std::cos(a);
        const int x0 = static_cast<int>(std::floor(std::max(kRoot - kRadius, box.left)));
        const int x1 = static_cast<int>(std::floor(std::min(kRoot + kRadius, box.right)));
        const int y0 = static_cast<int>(std::floor(std::max(kRoot - kRadius, box.top)));
        const int y1 = static_cast<int>(std::floor(std::min(kRoot + kRadius, box.bottom)));
        for (int x = x0; x <= x1; ++x) {
            for (int y = y0; y <= y1; ++y) {
                const float dx = x - sx, dy = y - sy;
                const int u = static_cast<int>(kSide / 2 + c * dx + s * dy);
                const int v = static_cast<int>(kSide / 2 + c * dy - s * dx);
                if (u < 0 || v < 0 || u >= kSide || v >= kSide) continue;
                if ((mask[v * stride + (u >> 3)] & (0x80 >> (u & 7))) == 0) continue;
                if (Inside(static_cast<float>(x), static_cast<float>(y))) return true;
            }
        }
        return false;
    }
};

template <typename F>
double MicrosPerCall(int rounds, F f) {
    volatile bool sink = false;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) sink = f() || sink;
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / rounds;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    BenchCollisionModel model;
    if (!model.Make()) return 1;
    CSkeletonPlayer player(&model);
    const SkeletonPose pose = {0, kRoot, kRoot, 1, 1, 0};
    player.ApplyPose(nullptr, nullptr, 0, kRoot, kRoot, 1, 1, 0);
    CSprite sprite;
    MakeSprite(sprite);
    PlainCollision plain{{}, sprite.masks[0].bits, sprite.MaskStride()};
    for (size_t k = 0; k + 1 < Octagon().size(); k += 2)
        plain.polygon.push_back(Octagon()[k] + kRoot), plain.polygon.push_back(Octagon()[k + 1] + kRoot);
    const float outside = kRadius * std::cos(22.5f * 3.14159265f / 180) + 2;  // beyond the octagon's edges
    struct Shape {
        const char* name;
        float angle;
        bool emptyMask;
    } shapes[] = {{"corners, upright", 0, false}, {"corners, turned 45", 45, false}, {"empty mask", 0, true}};
    const SpriteRect box = {kRoot - kSide / 2, kRoot - kSide / 2, kRoot + kSide / 2 - 1, kRoot + kSide / 2 - 1};
    std::printf("CollideSprite over a %d x %d overlap, %d rounds per shape\n", kSide, kSide, rounds);
    std::printf("%-22s %14s %14s %8s\n", "shape", "us/skeleton", "us/plain", "ratio");
    for (const Shape& shape : shapes) {
        FillMask(sprite, [&](int x, int y) {
            if (shape.emptyMask) return false;
            const float dx = std::fabs(x - kSide / 2.0f), dy = std::fabs(y - kSide / 2.0f);
            return std::max(dx, dy) > outside || dx + dy > outside * 1.4142f;
        });
        bool hitSkeleton = false, hitPlain = false;
        const double skeleton = MicrosPerCall(rounds, [&] {
            hitSkeleton = player.CollideSprite(&sprite, box, 0, pose, kRoot, kRoot, 1, 1, shape.angle);
            return hitSkeleton;
        });
        const double flat = MicrosPerCall(rounds, [&] {
            hitPlain = plain.Collide(box, kRoot, kRoot, shape.angle);
            return hitPlain;
        });
        std::printf("%-22s %14.1f %14.1f %8.2f%s\n", shape.name, skeleton, flat, skeleton / flat,
                    hitSkeleton == hitPlain ? "" : "  (answers differ)");
    }
    std::printf("target: ratio <= 1.2\n");
    return 0;
}
