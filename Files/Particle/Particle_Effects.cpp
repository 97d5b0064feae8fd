// The built-in effects: ready-made bursts (explosion, ring, smoke, rain, ...)
// made of 35 ordinary particle types, created together on the first effect,
// and two persistent systems, one drawn behind the instances and one above
// everything. Each effect sets up the types of its kind and size, scaled by a
// frame-rate factor so that effects last and move alike in real time, and
// creates its particles in the system asked for.
#include <cmath>

#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Support/Support_Random.h"

namespace {

constexpr int kEffectTypeCount = 35;
// The ids are valid only while s_typesMade is true; the constants below say which slots belong to
// which kind.
int32_t s_effectTypes[kEffectTypeCount];
bool s_typesMade = false;
int32_t s_below = -1;
int32_t s_above = -1;

// First type of each kind; explosion has two per size, rain and snow one.
constexpr int kExplosion = 0, kRing = 6, kEllipse = 9, kFirework = 12, kSmoke = 15, kSmokeUp = 18, kStar = 21,
              kSpark = 24, kFlare = 27, kCloud = 30, kRain = 33, kSnow = 34;

// Lifetimes are given in steps at 30 frames a second and divided by the factor, while speeds are
// multiplied by it. At 60 frames a second f is 0.5, so 15 steps become 30 and the particle covers
// the same distance in the same time.
int32_t Life(float value, float f) { return static_cast<int32_t>(std::lrint(value / f)); }

void Explosion(int32_t system, int s, int32_t colour, float x, float y, float f) {
    const float size[3] = {0.1f, 0.3f, 0.4f};
    // Each size owns a pair of slots: 0 and 1 for small, 2 and 3 for medium, 4 and 5 for large.
    const int32_t first = s_effectTypes[kExplosion + 2 * s], second = s_effectTypes[kExplosion + 2 * s + 1];
    const float grow1[3] = {0.05f, 0.1f, 0.2f}, speed[3] = {2, 4, 7}, slow[3] = {-0.1f, -0.18f, -0.2f};
    const float lifeMin[3] = {10, 12, 15}, lifeMax[3] = {15, 17, 20};
    ParticleType_SetShape(first, 10);
    ParticleType_SetSize(first, size[s], size[s], grow1[s] * f, 0);
    ParticleType_SetOrientation(first, 0, 360, 0, 0, false);
    ParticleType_SetDirection(first, 0, 360, 0, 0);
    ParticleType_SetSpeed(first, speed[s] * f, speed[s] * f, slow[s] * f, 0);
    ParticleType_SetAlpha2(first, 0.6f, 0);
    ParticleType_SetLife(first, Life(lifeMin[s], f), Life(lifeMax[s], f));
    // The first layer is 20 particles in the caller's colour, flying out in random directions and
    // slowing down.
    ParticleSystem_CreateParticlesColour(system, first, colour, 20, x, y);
    const float grow2[3] = {0.1f, 0.2f, 0.4f}, life2[3] = {15, 17, 20};
    ParticleType_SetShape(second, 10);
    ParticleType_SetSize(second, size[s], size[s], grow2[s] * f, 0);
    ParticleType_SetOrientation(second, 0, 360, 0, 0, false);
    ParticleType_SetAlpha2(second, 0.8f, 0);
    ParticleType_SetLife(second, Life(life2[s], f), Life(life2[s], f));
    // The second layer is a single black particle (colour 0) that is given no speed here and grows
    // twice as fast as the first layer.
    ParticleSystem_CreateParticlesColour(system, second, 0, 1, x, y);
}

void Ring(int base, const float (&grow)[3], bool flat, int32_t system, int s, int32_t colour, float x, float y,
          float f) {
    const int32_t t = s_effectTypes[base + s];
    const float lifeMin[3] = {10, 13, 18}, lifeMax[3] = {12, 15, 20};
    ParticleType_SetShape(t, 6);
    ParticleType_SetAlpha2(t, 1, 0);
    ParticleType_SetSize(t, 0, 0, grow[s] * f, 0);
    // The ellipse is the ring at half height: the type's scale is multiplied into the size when
    // the particle is drawn, so growth stays the same on both axes.
    if (flat) ParticleType_SetScale(t, 1, 0.5f);
    ParticleType_SetLife(t, Life(lifeMin[s], f), Life(lifeMax[s], f));
    ParticleSystem_CreateParticlesColour(system, t, colour, 1, x, y);
}

void Firework(int32_t system, int s, int32_t colour, float x, float y, float f) {
    const int32_t t = s_effectTypes[kFirework + 1];
    const float speed[3] = {3, 6, 8}, lifeMin[3] = {15, 20, 30}, lifeMax[3] = {25, 30, 40};
    const float gravity[3] = {0.1f, 0.15f, 0.17f};
    const int32_t count[3] = {75, 150, 250};
    ParticleType_SetShape(t, 8);
    ParticleType_SetSize(t, 0.1f, 0.2f, 0, 0);
    // The wide range, from 0.5 up to the top speed of the size, fills the burst from its centre
    // outwards; one common speed would make a ring.
    ParticleType_SetSpeed(t, 0.5f * f, speed[s] * f, 0, 0);
    ParticleType_SetDirection(t, 0, 360, 0, 0);
    ParticleType_SetAlpha2(t, 1, 0.4f);
    ParticleType_SetLife(t, Life(lifeMin[s], f), Life(lifeMax[s], f));
    // Direction 270 is down and 90 is up, the convention that the rising smoke and the rain follow
    // too.
    ParticleType_SetGravity(t, gravity[s] * f, 270);
    ParticleSystem_CreateParticlesColour(system, t, colour, count[s], x, y);
}

void Smoke(int base, bool rising, int32_t system, int s, int32_t colour, float x, float y, float f) {
    const int32_t t = s_effectTypes[base + s];
    const float sizeMin[3] = {0.2f, 0.4f, 0.4f}, sizeMax[3] = {0.4f, 0.7f, 1.0f}, life[3] = {25, 30, 50};
    ParticleType_SetShape(t, 10);
    ParticleType_SetSize(t, sizeMin[s], sizeMax[s], -0.01f * f, 0);
    ParticleType_SetAlpha2(t, 0.4f, 0);
    ParticleType_SetLife(t, Life(life[s], f), Life(life[s], f));
    if (rising) {
        const float speedMin[3] = {3, 5, 6}, speedMax[3] = {4, 6, 7};
        ParticleType_SetSpeed(t, speedMin[s] * f, speedMax[s] * f, 0, 0);
        ParticleType_SetDirection(t, 90, 90, 0, 0);
    }
    const int32_t count[3] = {6, 11, 16}, reach[3] = {5, 15, 30};
    const int32_t r = reach[s];
    for (int32_t i = 0; i < count[s]; ++i) {
        // Two separate statements fix which random number goes to x and which to y; as arguments
        // of one call their order would be unspecified. The puffs scatter in a square around the
        // point: with a reach of 15, a draw of 20 moves a puff by +5.
        const float a = static_cast<float>(Random_Int(2 * r));
        const float b = static_cast<float>(Random_Int(2 * r));
        ParticleSystem_CreateParticlesColour(system, t, colour, 1, (x + static_cast<float>(-r)) + a,
                                             (y + static_cast<float>(-r)) + b);
    }
}

// Star, spark and flare: one shrinking, turning particle.
void Single(int base, int32_t shape, const float (&sizeMin)[3], const float (&sizeMax)[3], int32_t system, int s,
            int32_t colour, float x, float y, float f) {
    const int32_t t = s_effectTypes[base + s];
    // Shrinking and life are matched so that the particle vanishes just as it dies: medium starts
    // at 0.75 and loses 0.03 for 25 steps, which is 0.75. With f = 0.5 the loss halves and the
    // life doubles, so the match holds. Change one table only together with the other.
    const float shrink[3] = {-0.02f, -0.03f, -0.04f}, life[3] = {20, 25, 30};
    ParticleType_SetShape(t, shape);
    ParticleType_SetSize(t, sizeMin[s], sizeMax[s], shrink[s] * f, 0);
    ParticleType_SetOrientation(t, 0, 360, 0, 0, false);
    ParticleType_SetLife(t, Life(life[s], f), Life(life[s], f));
    ParticleSystem_CreateParticlesColour(system, t, colour, 1, x, y);
}

void Cloud(int32_t system, int s, int32_t colour, float x, float y, float f) {
    const int32_t t = s_effectTypes[kCloud + s];
    const float size[3] = {2, 4, 8};
    ParticleType_SetShape(t, 10);
    ParticleType_SetSize(t, size[s], size[s], 0, 0);
    ParticleType_SetScale(t, 1, 0.5f);
    // Fades in from nothing to 0.3 and out again, so the cloud neither pops up nor cuts off. Its
    // 100 steps last about 3.3 seconds at 30 frames a second.
    ParticleType_SetAlpha3(t, 0, 0.3f, 0);
    ParticleType_SetLife(t, Life(100, f), Life(100, f));
    ParticleSystem_CreateParticlesColour(system, t, colour, 1, x, y);
}

// Rain and snow fall over the whole room from above its top edge.
void Weather(bool snow, int32_t system, int s, int32_t colour, float f) {
    // The room's size sets both the lifetime and the spread, so without a current room nothing is
    // created.
    if (Run_Room == nullptr) return;
    const int32_t t = s_effectTypes[snow ? kSnow : kRain];
    const float height = static_cast<float>(Run_Room->m_height), width = static_cast<float>(Run_Room->m_width);
    if (snow) {
        ParticleType_SetShape(t, 13);
        ParticleType_SetSize(t, 0.1f, 0.25f, 0, 0);
        ParticleType_SetAlpha1(t, 0.6f);
        ParticleType_SetOrientation(t, 0, 360, 0, 0, false);
        ParticleType_SetSpeed(t, 2.5f * f, 3 * f, 0, 0);
        ParticleType_SetDirection(t, 240, 300, 0, 20);
        // Half the height in steps at a speed of 2.5 to 3 covers at least 1.25 room heights,
        // enough to fall past the bottom edge. The factor cancels between speed and life.
        ParticleType_SetLife(t, static_cast<int32_t>(std::lrint(height * 0.5f / f)),
                             static_cast<int32_t>(std::lrint(static_cast<double>(height) * 0.5 / static_cast<double>(f))));
    } else {
        ParticleType_SetShape(t, 3);
        ParticleType_SetSize(t, 0.2f, 0.3f, 0, 0);
        // Relative orientation adds the direction of travel when drawing, so the line shape lies
        // along its path.
        ParticleType_SetOrientation(t, 0, 0, 0, 0, true);
        ParticleType_SetSpeed(t, 7 * f, 7 * f, 0, 0);
        ParticleType_SetDirection(t, 260, 260, 0, 0);
        ParticleType_SetAlpha1(t, 0.4f);
        // At speed 7 this life covers 1.4 room heights: a height of 480 gives 96 steps and 672
        // pixels.
        const int32_t life = static_cast<int32_t>(std::lrint(height * 0.2f / f));
        ParticleType_SetLife(t, life, life);
    }
    const int32_t rain[3] = {2, 5, 9}, flakes[3] = {1, 3, 7};
    const int32_t count = snow ? flakes[s] : rain[s];
    for (int32_t i = 0; i < count; ++i) {
        const double a = Random_Real(1.0);
        const double b = Random_Real(20.0);
        // The spread is 1.2 times the room's width, since rain at 260 degrees drifts left and must
        // also start beyond the right edge. In a room 1000 wide rain starts between 0 and 1200,
        // snow between -60 and 1140.
        const double px = static_cast<double>(width) * (a * 1.2000000476837158) - (snow ? 60 : 0);
        ParticleSystem_CreateParticlesColour(system, t, colour, 1, static_cast<float>(px), static_cast<float>(b - 30));
    }
}

}  // namespace

// Makes the next Effect_EnsureSystems create all the types anew; until then the stored ids are
// stale.
void Effect_TypesFreed() { s_typesMade = false; }

// Gives -1 until Effect_EnsureSystems has run, so call that before fetching an id to pass to
// Effect_Create.
int32_t Effect_BelowSystem() { return s_below; }
int32_t Effect_AboveSystem() { return s_above; }

float Effect_SpeedFactor() {
    const int32_t target = static_cast<int32_t>(FrameTimer::GetFPS());
    const int32_t measured = Run_FramesPerSecond;
    if (target >= 31 && measured >= 31) {
        // A measured rate close to the target is ignored, so small swings do not alter the
        // effects: 60 against 58 gives 0.5. At 60 against 40 the ratio is 1.5, so the measured
        // rate counts and gives 0.75. Requiring at least 31 for both also rules out division by
        // zero.
        if (static_cast<float>(target) / static_cast<float>(measured) < 1.2f) return 30.0f / static_cast<float>(target);
        return 30.0f / static_cast<float>(measured);
    }
    return 1.0f;
}

void Effect_EnsureSystems() {
    if (!ParticleSystem_Exists(s_below)) {
        s_below = ParticleSystem_Create(-1, true);
        // Greater depths lie further back, so 50 goes behind and -15000 in front.
        ParticleSystem_SetDepth(s_below, 50);
    }
    if (!ParticleSystem_Exists(s_above)) {
        s_above = ParticleSystem_Create(-1, true);
        ParticleSystem_SetDepth(s_above, -15000);
    }
    // Checked apart from the systems, because either system can disappear while the types live on,
    // and the other way round.
    if (!s_typesMade) {
        s_typesMade = true;
        for (int32_t& type : s_effectTypes) type = ParticleType_Create();
    }
}

// Removes the particles but keeps both systems and the types for the next effect.
void Effect_Clear() {
    ParticleSystem_ClearParticles(s_below);
    ParticleSystem_ClearParticles(s_above);
}

void Effect_Create(int32_t system, int32_t kind, int32_t size, int32_t colour, float x, float y) {
    Effect_EnsureSystems();
    // Any size other than 0 or 2, negative ones included, counts as medium, so s always fits the
    // three-entry tables of the helpers.
    const int s = size == 0 ? 0 : size == 2 ? 2 : 1;
    const float f = Effect_SpeedFactor();
    switch (kind) {
    case 0: Explosion(system, s, colour, x, y, f); break;
    case 1: Ring(kRing, {0.15f, 0.25f, 0.4f}, false, system, s, colour, x, y, f); break;
    case 2: Ring(kEllipse, {0.2f, 0.35f, 0.6f}, true, system, s, colour, x, y, f); break;
    case 3: Firework(system, s, colour, x, y, f); break;
    case 4: Smoke(kSmoke, false, system, s, colour, x, y, f); break;
    case 5: Smoke(kSmokeUp, true, system, s, colour, x, y, f); break;
    case 6: Single(kStar, 4, {0.4f, 0.75f, 1.2f}, {0.3f, 0.75f, 1.2f}, system, s, colour, x, y, f); break;
    case 7: Single(kSpark, 9, {0.4f, 0.75f, 1.2f}, {0.4f, 0.75f, 1.2f}, system, s, colour, x, y, f); break;
    case 8: Single(kFlare, 8, {0.4f, 0.75f, 1.2f}, {0.4f, 0.75f, 1.2f}, system, s, colour, x, y, f); break;
    case 9: Cloud(system, s, colour, x, y, f); break;
    case 10: Weather(false, system, s, colour, f); break;
    case 11: Weather(true, system, s, colour, f); break;
    // An unknown kind creates no particles, though the systems and types have been made by then.
    default: break;
    }
}
