// Physics benchmark (not a test): the same worlds run by a physics room and
// by a plain Box2D 2.4.1 program written the way the library's users write
// one (bodies and fixtures made directly, one Step a frame):
//   pile     1,000 dynamic boxes dropped in 20 columns onto a ground, 240 frames
//   events   500 boxes resting on a ground, each contact raising a pair of
//            collision events in the room (handlers without code), 120 frames
//   chain    a 100-link chain of revolute joints hanging from a post, 240 frames
//   start    1,000 bodies made as a room start makes them, against as many
//            CreateBody and CreateFixture calls
// Each row gives the least CPU time of several runs and the ratio of the
// room to the plain program (targets: pile and chain 1.15 or less, events
// 1.3 or less, start 1.5 or less).
//
// usage: bench_physics [DIRECTORY]   (the directory of physics.game)
#include <box2d/box2d.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Object_Class.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "bench/support/BenchGame.h"
#include "bench/support/BenchTiming.h"

namespace {

constexpr float kScale = 0.1f;
constexpr int kRounds = 5;


// A body as a scene lists it, in room units.
struct Piece {
    const char* object;
    float x, y, halfWidth, halfHeight;
    bool dynamic;
};

struct Scene {
    std::vector<Piece> pieces;
    // Revolute joints between piece i and i + 1 at the given anchors.
    std::vector<std::pair<int, b2Vec2>> joints;
    int frames = 0;
};

Scene Pile() {
    Scene s;
    s.pieces.push_back({"obj_ground", 400, 600, 400, 10, false});
    for (int i = 0; i < 1000; ++i) s.pieces.push_back({"obj_quiet", 20.0f + (i % 20) * 38 + (i / 20 % 2) * 4, 580.0f - (i / 20) * 18, 8, 8, true});
    s.frames = 240;
    return s;
}

Scene Resting() {
    Scene s;
    s.pieces.push_back({"obj_ground", 5000, 600, 5000, 10, false});
    for (int i = 0; i < 500; ++i) s.pieces.push_back({"obj_noisy", 10.0f + i * 20, 582, 8, 8, true});
    s.frames = 120;
    return s;
}

Scene Chain() {
    Scene s;
    s.pieces.push_back({"obj_ground", 400, 50, 5, 5, false});
    for (int i = 0; i < 100; ++i) s.pieces.push_back({"obj_quiet", 410.0f + i * 10, 50, 5, 1, true});
    for (int i = 0; i < 100; ++i) s.joints.push_back({i, b2Vec2(405.0f + i * 10, 50)});
    s.frames = 240;
    return s;
}

// The room: instances with bodies bound by fixture definitions, as scripts
// and room starts make them.
class RoomRun {
public:
    // The instances; their bodies come with Bind.
    explicit RoomRun(const Scene& scene) : m_scene(scene) {
        world = new CPhysicsWorld(60, kScale);
        Run_Room->m_pPhysicsWorld = world;
        for (const Piece& p : scene.pieces) {
            CInstance* instance = Instance_Create(m_nextId++, Object_FindByName(p.object), true, p.x, p.y);
            Run_Room->m_Active.Append(instance);
            instances.push_back(instance);
        }
    }
    // One fixture definition for each kind of piece, as a script makes it
    // once and binds it to every instance of the kind.
    void Bind() {
        CPhysicsFixture* fixture = nullptr;
        const Piece* shaped = nullptr;
        for (size_t i = 0; i < instances.size(); ++i) {
            const Piece& p = m_scene.pieces[i];
            if (shaped == nullptr || p.halfWidth != shaped->halfWidth || p.halfHeight != shaped->halfHeight ||
                p.dynamic != shaped->dynamic) {
                if (fixture != nullptr) CPhysicsFixture_Delete(fixture->id);
                fixture = CPhysicsFixture_Create();
                fixture->SetBoxShape(p.halfWidth * kScale, p.halfHeight * kScale);
                fixture->def.density = p.dynamic ? 1.0f : 0.0f;
                fixture->def.filter.groupIndex = 1;
                shaped = &p;
            }
            world->CreateFixture(fixture, instances[i], false, 0, 0);
        }
        CPhysicsFixture_Delete(fixture->id);
        for (const auto& [first, anchor] : m_scene.joints) {
            b2RevoluteJointDef def;
            def.Initialize(Body(first), Body(first + 1), b2Vec2(anchor.x * kScale, anchor.y * kScale));
            world->CreateJoint(def, 1);
        }
    }
    ~RoomRun() {
        Run_Room->m_pPhysicsWorld = nullptr;
        delete world;
        for (CInstance* instance : instances) {
            Run_Room->m_Active.Unlink(instance);
            delete instance;
        }
    }
    b2Body* Body(int i) { return static_cast<CPhysicsObject*>(instances[i]->PhysicsObject())->body; }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world->Update(60, false);
    }
    CPhysicsWorld* world;
    std::vector<CInstance*> instances;

private:
    const Scene& m_scene;
    int32_t m_nextId = 100001;
};

class PlainRun {
public:
    explicit PlainRun(const Scene& scene) : world(b2Vec2(0, 10)) {
        b2PolygonShape box;
        const Piece* shaped = nullptr;
        for (const Piece& p : scene.pieces) {
            b2BodyDef def;
            def.type = p.dynamic ? b2_dynamicBody : b2_staticBody;
            def.position.Set(p.x * kScale, p.y * kScale);
            b2Body* body = world.CreateBody(&def);
            if (shaped == nullptr || p.halfWidth != shaped->halfWidth || p.halfHeight != shaped->halfHeight) {
                box.SetAsBox(p.halfWidth * kScale, p.halfHeight * kScale);
                shaped = &p;
            }
            body->CreateFixture(&box, p.dynamic ? 1.0f : 0.0f);
            bodies.push_back(body);
        }
        for (const auto& [first, anchor] : scene.joints) {
            b2RevoluteJointDef def;
            def.Initialize(bodies[first], bodies[first + 1], b2Vec2(anchor.x * kScale, anchor.y * kScale));
            world.CreateJoint(&def);
        }
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Step(1.0f / 60.0f, 10, 10);
    }
    b2World world;
    std::vector<b2Body*> bodies;
};

double Least(const std::function<double()>& run) {
    double least = -1;
    for (int round = 0; round < kRounds; ++round) {
        const double ns = run();
        if (least < 0 || ns < least) least = ns;
    }
    return least;
}

void Row(const char* name, double room, double plain, double target) {
    std::printf("%-8s room %10.2f ms   Box2D %10.2f ms   ratio %.3f (target %.2f)\n", name, room / 1e6, plain / 1e6,
                room / plain, target);
}

void Frames(const char* name, const Scene& scene, double target) {
    const double room = Least([&] {
        RoomRun run(scene);
        run.Bind();
        const double start = Bench_ThreadCpuNs();
        run.Frames(scene.frames);
        return Bench_ThreadCpuNs() - start;
    });
    const double plain = Least([&] {
        PlainRun run(scene);
        const double start = Bench_ThreadCpuNs();
        run.Frames(scene.frames);
        return Bench_ThreadCpuNs() - start;
    });
    Row(name, room, plain, target);
}

void Start(const Scene& scene) {
    const double room = Least([&] {
        RoomRun run(scene);
        const double start = Bench_ThreadCpuNs();
        run.Bind();
        return Bench_ThreadCpuNs() - start;
    });
    const double plain = Least([&] {
        const double start = Bench_ThreadCpuNs();
        PlainRun run(scene);
        return Bench_ThreadCpuNs() - start;
    });
    Row("start", room, plain, 1.5);
}

}  // namespace

int main(int argc, char** argv) {
    BenchGame_Start();
    const std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    if (!BenchGame_Load("bench_physics", directory + "/physics.game")) return 1;
    ObjectLists_Build();
    Run_Room = new CRoom();
    Frames("pile", Pile(), 1.15);
    Frames("events", Resting(), 1.3);
    Frames("chain", Chain(), 1.15);
    Start(Pile());
    return 0;
}
