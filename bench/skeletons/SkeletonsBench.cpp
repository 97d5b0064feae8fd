// Skeleton benchmark (not a test). Opens a window, makes a skeleton of 30
// bones in a chain, one region slot on each, with a looping animation that
// turns every bone, and per frame poses and draws 100 players of it a frame
// further on. Beside it a plain loop does the same maths over flat arrays:
// one rotate key pair sampled per bone, the chain's world transforms, four
// corners per slot, and the same 18,000 vertices submitted to the batch.
// GL's draw call only counts (rasterisation is not timed). Prints both
// times per frame, the ratio (target 1.5 or less) and the memory-manager
// blocks the timed frames took (0: no allocation per frame after the first
// pose).
//
// usage: bench_skeletons [FRAMES]   (needs an X display: scripts/xvfb.sh gives one)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Files/Animation/SkeletonDraw.h"
#include "Files/Animation/SkeletonModel.h"
#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Sprite/Sprite_Class.h"
#include "bench/support/BenchWindow.h"

namespace {

constexpr int kBones = 30, kInstances = 100;
constexpr float kDegRad = 3.14159265358979323846f / 180.0f;

// Builds the skeleton as JSON text: b0 is the root at the origin, and each later bone names the
// one before it as parent, 12 along and turned 5 degrees. These numbers are repeated by hand in
// Plain and in main, so change them together or the two sides stop doing the same work.
std::string SkeletonJson() {
    std::string bones = "{\"name\":\"b0\"}", slots, attachments, timelines;
    for (int i = 1; i < kBones; ++i)
        bones += ",{\"name\":\"b" + std::to_string(i) + "\",\"parent\":\"b" + std::to_string(i - 1) +
                 "\",\"x\":12,\"rotation\":5}";
    for (int i = 0; i < kBones; ++i) {
        const std::string n = std::to_string(i);
        slots += std::string(i ? "," : "") + "{\"name\":\"s" + n + "\",\"bone\":\"b" + n + "\",\"attachment\":\"r\"}";
        // Centred at x 6 and 12 wide, the region spans 0 to 12 along its bone and -3 to 3 across
        // it, the corners Plain::Frame uses.
        attachments += std::string(i ? "," : "") + "\"s" + n + "\":{\"r\":{\"x\":6,\"width\":12,\"height\":6}}";
        // The first key has no time and so sits at 0; the turn grows from 0 to 20 degrees over one
        // second.
        timelines += std::string(i ? "," : "") + "\"b" + n +
                     "\":{\"rotate\":[{\"value\":0},{\"time\":1,\"value\":20}]}";
    }
    return "{\"bones\":[" + bones + "],\"slots\":[" + slots + "],\"skins\":[{\"name\":\"default\",\"attachments\":{" +
           attachments + "}}],\"animations\":{\"bend\":{\"bones\":{" + timelines + "}}}}";
}

const char kAtlas[] = "page.png\nsize: 16, 16\nr\n  bounds: 0, 0, 12, 6\n";

// Fills the model's fields from text in memory. The atlas page keeps a pointer to the page member,
// so the model must stay where it is while anything draws with it.
struct BenchModel : CSkeletonModel {
    SkeletonPageTexture page;
    bool Make(int textureId) {
        std::string error, warnings;
        atlas = new Skel::Atlas();
        // The size leaves out the literal's closing NUL. The atlas comes first because the
        // skeleton reader takes it to resolve the attachment named r.
        if (!Skel::ParseAtlas(kAtlas, sizeof kAtlas - 1, *atlas, error)) return false;
        const std::string json = SkeletonJson();
        skeletonData = Skel::ReadSkeletonJson(json.data(), json.size(), *atlas, error, warnings);
        if (skeletonData == nullptr) {
            std::fprintf(stderr, "bench_skeletons: %s\n", error.c_str());
            return false;
        }
        page.textureId = textureId;
        page.borrowed = true;
        atlas->pages[0].rendererObject = &page;
        generation = 1;
        return true;
    }
};

// The plain loop's state: flat arrays, the same key values.
struct Plain {
    float localX[kBones], localRot[kBones];
    // World transform of each bone: (a, c) is its x axis, (b, d) its y axis and (wx, wy) its
    // origin.
    float a[kBones], b[kBones], c[kBones], d[kBones], wx[kBones], wy[kBones];
    float u0, v0, u1, v1;
    TexturePage* page;

    void Frame(int frame) {
        const float z = GR_Depth;
        for (int n = 0; n < kInstances; ++n) {
            // Thirty frames make one loop: frame 40 with player 5 gives 45 / 30 = 1.5, which wraps
            // to t = 0.5 and adds 10 degrees to each bone.
            const float t = std::fmod((frame + n) / 30.0f, 1.0f);
            // Ten players to a row: player 37 stands at x 420, y 135. The skeleton loop in main
            // uses the same grid.
            const float x = static_cast<float>(n % 10) * 60, y = static_cast<float>(n / 10) * 45;
            for (int i = 0; i < kBones; ++i) {
                const float rot = localRot[i] + 20 * t;
                const float ca = std::cos(rot * kDegRad), sa = std::sin(rot * kDegRad);
                const float cb = std::cos((rot + 90) * kDegRad), sb = std::sin((rot + 90) * kDegRad);
                if (i == 0) {
                    // The root negates both sines because screen y runs downwards; its children
                    // inherit the flip through the parent's c and d.
                    a[i] = ca, b[i] = cb, c[i] = -sa, d[i] = -sb, wx[i] = x, wy[i] = y;
                } else {
                    const int p = i - 1;
                    // Bones run in chain order, so the parent's values are already this frame's.
                    // Local y is 0 throughout the chain, which is why no b[p] or d[p] term
                    // appears.
                    wx[i] = a[p] * localX[i] + wx[p];
                    wy[i] = c[p] * localX[i] + wy[p];
                    a[i] = a[p] * ca + b[p] * sa, b[i] = a[p] * cb + b[p] * sb;
                    c[i] = c[p] * ca + d[p] * sa, d[i] = c[p] * cb + d[p] * sb;
                }
            }
            // One request per player, 30 slots of 6 vertices = 180, so 100 players make the
            // 18,000.
            auto* v = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, page->texture, sizeof(SplashVertex), kBones * 6));
            if (v == nullptr) return;
            for (int i = 0; i < kBones; ++i, v += 6) {
                const float lx[4] = {0, 0, 12, 12}, ly[4] = {-3, 3, 3, -3};
                float px[4], py[4];
                for (int k = 0; k < 4; ++k) {
                    px[k] = lx[k] * a[i] + ly[k] * b[i] + wx[i];
                    py[k] = lx[k] * c[i] + ly[k] * d[i] + wy[i];
                }
                // Two triangles per slot, corners 0, 1, 2 and 2, 3, 0; the shared corners are
                // copied rather than worked out again.
                v[0] = {u0, v1, 0xFFFFFFFFu, px[0], py[0], z};
                v[1] = {u0, v0, 0xFFFFFFFFu, px[1], py[1], z};
                v[2] = {u1, v0, 0xFFFFFFFFu, px[2], py[2], z};
                v[3] = v[2];
                v[4] = {u1, v1, 0xFFFFFFFFu, px[3], py[3], z};
                v[5] = v[0];
            }
        }
        Graphics::Flush();
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    if (!BenchWindow_Open("bench_skeletons")) return 1;
    std::vector<uint32_t> pixels(16 * 16, 0xFFFFFFFFu);
    const int texture = GR_Texture_CreateFromData(16, 16, pixels.data(), 16 * 16 * 4, 6, 0);
    BenchModel model;
    if (texture < 0 || !model.Make(texture)) return 1;
    CSprite sprite;
    // At 30 frames a second the one-second animation lasts 30 frames, matching the % 30 below and
    // the / 30 in Plain::Frame.
    sprite.playbackSpeed = 30;
    std::vector<std::unique_ptr<CSkeletonPlayer>> players;
    // Each player is built on the address of the one model, which is declared earlier and so
    // outlives them.
    for (int n = 0; n < kInstances; ++n) players.push_back(std::make_unique<CSkeletonPlayer>(&model));
    int frame = 0;
    const BenchFrames skeletons = BenchFrames_Run(frames, false, [&] {
        ++frame;
        for (int n = 0; n < kInstances; ++n) {
            CSkeletonPlayer& p = *players[n];
            const float x = static_cast<float>(n % 10) * 60, y = static_cast<float>(n / 10) * 45;
            p.ApplyPose(nullptr, &sprite, static_cast<float>((frame + n) % 30), x, y, 1, 1, 0);
            Skeleton_Draw(*p.skeleton(), 0xFFFFFFFFu, 1, 0, x, y);
        }
        Graphics::Flush();
    });
    Plain plain{};
    // The root stays at 0 and unturned, as in the JSON, where b0 has neither x nor rotation.
    for (int i = 0; i < kBones; ++i) plain.localX[i] = i ? 12 : 0, plain.localRot[i] = i ? 5 : 0;
    // The atlas text holds a single region, so index 0 is r, and both sides draw with the same
    // texture coordinates.
    const Skel::AtlasRegion& r = model.atlas->regions[0];
    plain.u0 = r.u, plain.v0 = r.v, plain.u1 = r.u2, plain.v1 = r.v2;
    plain.page = GR_Texture_Get(texture, false, false, false, false);
    if (plain.page == nullptr) return 1;
    // Starts from 0 like the skeleton counter, so both runs step through the same sequence of
    // poses.
    int plainFrame = 0;
    const BenchFrames flat = BenchFrames_Run(frames, false, [&] { plain.Frame(++plainFrame); });
    std::printf("%d instances x %d slots, %d frames\n", kInstances, kBones, frames);
    std::printf("%-22s %12s %12s %12s\n", "case", "ms/frame", "draws/frame", "new blocks");
    std::printf("%-22s %12.3f %12.1f %12lld\n", "skeleton players", skeletons.ms / frames,
                static_cast<double>(skeletons.draws) / frames, static_cast<long long>(skeletons.newBlocks));
    std::printf("%-22s %12.3f %12.1f %12lld\n", "plain flat arrays", flat.ms / frames,
                static_cast<double>(flat.draws) / frames, static_cast<long long>(flat.newBlocks));
    // Both totals cover the same number of frames, so they can be divided without scaling per
    // frame.
    std::printf("pose and draw ratio: %.2f (target <= 1.5)\n", skeletons.ms / flat.ms);
    players.clear();
    BenchWindow_Close();
    return 0;
}
