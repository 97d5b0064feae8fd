// Physics particle benchmark (not a test):
//   step N   a block of N water particles (1,000, 10,000 and 30,000, made as
//            a box group) settling in a closed box of four static walls, each
//            step as a room's substep runs it (the particles, then the
//            world), beside the same box holding N circle bodies of the
//            particles' radius stepped by a plain Box2D 2.4.1 program (one
//            Step a frame, 8 velocity and 3 position iterations);
//   draw     physics_particle_draw's engine over 10,000 particles beside
//            10,000 draws of the same sprite as draw_sprite_ext makes them,
//            in a window with GL's draw call only counted.
// Each row prints the least time of several interleaved runs and the ratio
// to its peer (targets: step 0.5 or less, draw 1.0 or less), with the
// memory-manager blocks the timed part left held (0: nothing kept per step
// or draw once the buffers have grown).
//
// usage: bench_physics_particles [step] [draw]   (both without arguments)
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"
#include "Platform/MemoryStats.h"
#include "bench/support/BenchTiming.h"
#include "bench/support/BenchWindow.h"

namespace {

constexpr float kDt = 1.0f / 60;
constexpr float kRadius = 0.5f;           // metres, the particles' default
constexpr float kCircleSpacing = 1.05f;   // circles start just apart
constexpr int kRounds = 3;

struct Box {
    float width, height;
};

// The closed box both sides use: wide enough for the circles' block, twice
// its height.
Box BoxFor(int count) {
    const float side = std::ceil(std::sqrt(static_cast<float>(count)));
    return {side * kCircleSpacing + 4, 2 * side * kCircleSpacing + 4};
}

void AddWalls(b2World* world, Box box) {
    b2BodyDef def;
    b2Body* ground = world->CreateBody(&def);
    const float t = 1;
    const struct {
        float x, y, hw, hh;
    } walls[] = {{box.width / 2, box.height + t, box.width / 2 + t, t},
                 {box.width / 2, -t, box.width / 2 + t, t},
                 {-t, box.height / 2, t, box.height / 2 + t},
                 {box.width + t, box.height / 2, t, box.height / 2 + t}};
    for (const auto& w : walls) {
        b2PolygonShape shape;
        shape.SetAsBox(w.hw, w.hh, b2Vec2(w.x, w.y), 0);
        ground->CreateFixture(&shape, 0);
    }
}

// A room's world with a water block of `count` particles filled as a box
// group resting on the floor.
class ParticleSide {
public:
    explicit ParticleSide(int count) : m_world(60, 0.1f) {
        const Box box = BoxFor(count);
        AddWalls(m_world.world, box);
        const float stride = 0.75f * 2 * kRadius;
        const float side = std::ceil(std::sqrt(static_cast<float>(count))) * stride;
        b2PolygonShape shape;
        shape.SetAsBox(side / 2, side / 2);
        ParticleGroupDef def;
        def.shape = &shape;
        def.position.Set(box.width / 2, box.height - side / 2 - stride);
        m_world.particles->SetMaxCount(count);
        m_world.particles->CreateGroup(def);
    }
    int Count() const { return m_world.particles->Count(); }
    void Steps(int steps) {
        for (int i = 0; i < steps; ++i) {
            m_world.particles->Step(kDt);
            m_world.world->Step(kDt, m_world.iterations, m_world.iterations);
        }
    }

private:
    CPhysicsWorld m_world;
};

// The same box with `count` circle bodies, written the way Box2D's users
// write it.
class CircleSide {
public:
    explicit CircleSide(int count) : m_world(b2Vec2(0, 10)) {
        const Box box = BoxFor(count);
        AddWalls(&m_world, box);
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        b2CircleShape circle;
        circle.m_radius = kRadius;
        for (int i = 0; i < count; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(2 + (i % side) * kCircleSpacing, box.height - 2 - (i / side) * kCircleSpacing);
            m_world.CreateBody(&def)->CreateFixture(&circle, 1);
        }
    }
    void Steps(int steps) {
        for (int i = 0; i < steps; ++i) m_world.Step(kDt, 8, 3);
    }

private:
    b2World m_world;
};

void StepRows() {
    std::printf("%-8s %10s %14s %14s %8s %12s\n", "step", "particles", "ms/step", "bodies ms", "ratio", "new blocks");
    const struct {
        int count, steps;
    } rows[] = {{1000, 60}, {10000, 20}, {30000, 8}};
    for (const auto& row : rows) {
        ParticleSide particles(row.count);
        CircleSide circles(row.count);
        // The first steps grow the buffers and set the block moving.
        particles.Steps(30);
        circles.Steps(30);
        int64_t blocks = 0;
        const std::vector<double> least = Bench_LeastOfInterleaved(
            kRounds, {[&] {
                          const int64_t before = MemoryManager_GetStats().blockCount;
                          particles.Steps(row.steps);
                          blocks = MemoryManager_GetStats().blockCount - before;
                          return true;
                      },
                      [&] {
                          circles.Steps(row.steps);
                          return true;
                      }});
        const double ms = least[0] / 1e6 / row.steps, peer = least[1] / 1e6 / row.steps;
        std::printf("%-8d %10d %14.3f %14.3f %8.2f %12lld\n", row.count, particles.Count(), ms, peer, ms / peer,
                    static_cast<long long>(blocks));
    }
}

constexpr int kDrawn = 10000, kFrames = 100;

void DrawRow() {
    if (!BenchWindow_Open("bench_physics_particles")) return;
    std::vector<uint32_t> pixels(8 * 8, 0xFFFFFFFFu);
    const int page = GR_Texture_CreateFromData(8, 8, pixels.data(), 8 * 8 * 4, 6, 0);
    TPE frame{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(page)};
    auto* sprite = new CSprite();
    sprite->name = "spr";
    sprite->width = sprite->height = 8;
    sprite->xOrigin = sprite->yOrigin = 4;
    sprite->frameCount = 1;
    sprite->pageEntries = static_cast<TPE**>(MemoryManager::Alloc(sizeof(TPE*), __FILE__, __LINE__, false));
    sprite->pageEntries[0] = &frame;
    Sprite_Resize(1);
    Sprite_SetSlot(0, sprite, "spr");
    auto world = std::make_unique<CPhysicsWorld>(60, 0.1f);
    std::vector<b2Vec2> at;
    for (int i = 0; i < kDrawn; ++i) {
        at.emplace_back(static_cast<float>(8 + i % 600), static_cast<float>(8 + (i / 600) * 24 % 460));
        world->particles->Create(0, b2Vec2(at.back().x * 0.1f, at.back().y * 0.1f), b2Vec2(0, 0),
                                 ParticleColour{255, 255, 255, 255}, 0);
    }
    // The two run in turn, the least time of each kept.
    BenchFrames sprites{-1, 0, 0}, drawn{-1, 0, 0};
    for (int round = 0; round < kRounds; ++round) {
        const BenchFrames s = BenchFrames_Run(kFrames, false, [&] {
            for (const b2Vec2& p : at) sprite->Draw(0xFFFFFF, 0, p.x, p.y, 1, 1, 0, 1);
            Graphics::Flush();
        });
        const BenchFrames d = BenchFrames_Run(kFrames, false, [&] {
            world->DrawParticles(0, 0, 0, 0);
            Graphics::Flush();
        });
        if (sprites.ms < 0 || s.ms < sprites.ms) sprites = s;
        if (drawn.ms < 0 || d.ms < drawn.ms) drawn = d;
    }
    const double us = drawn.ms * 1000 / kFrames, peer = sprites.ms * 1000 / kFrames;
    std::printf("%-8s %10s %14s %14s %8s %12s\n", "draw", "particles", "us/frame", "sprites us", "ratio", "new blocks");
    std::printf("%-8s %10d %14.1f %14.1f %8.2f %12lld\n", "plain", kDrawn, us, peer, us / peer,
                static_cast<long long>(drawn.newBlocks));
    world.reset();
    Sprite_Free();
    GR_Texture_FreeAll();
    BenchWindow_Close();
}

}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();
    auto wanted = [&](const char* row) {
        if (argc < 2) return true;
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], row) == 0) return true;
        return false;
    };
    if (wanted("step")) StepRows();
    if (wanted("draw")) DrawRow();
    return 0;
}
