// Making particles and moving them: birth from a type, emission into an
// emitter's region, creation at a point, the delay and interval timing of
// streams and bursts, and the step of every system each frame. The order of
// the random draws is part of the behaviour: a seeded game replays the same
// particles.
//
// Two bounds that the rules alone do not give: an emitter never holds more
// than kMaxParticles particles (a huge emission number is cut there), and
// particles spawned by particles (at death or every step) number at most
// kMaxSpawnedPerStep per emitter in one step, which ends chains of types that
// spawn each other at once when their lives are 1 or less.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Base/Profiler.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Run/Run.h"
#include "Files/Support/Support_Colour.h"
#include "Files/Support/Support_Random.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int32_t kMaxParticles = 1 << 19;
constexpr int32_t kMaxSpawnedPerStep = 100000;
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.2957763671875f;

// min + (max - min) x a draw in doubles, no draw for an empty range.
float DrawInRange(float min, float max) {
    if (!(max - min > 0)) return min;
    return static_cast<float>(static_cast<double>(min) + (static_cast<double>(max) - min) * Random_Real(1));
}

// The triangle wave through [-1, 1] once every `period` steps.
float Wiggle(int64_t k, int32_t period) {
    const int64_t m = ((k % period) + period) % period;
    const float f = static_cast<float>(m) / (static_cast<float>(period) / 4);
    return (f > 2 ? 4 - f : f) - 1;
}

// Room for `needed` particles, grown to `grownTo` records (new ones zero);
// false when the memory manager has none.
bool Reserve(CParticleEmitter* e, int64_t needed, int64_t grownTo) {
    if (e->capacity > needed) return true;
    grownTo = std::min<int64_t>(grownTo, kMaxParticles + 100);
    auto* block = static_cast<CParticle*>(
        MemoryManager::ReAlloc(e->particles, sizeof(CParticle) * static_cast<uint64_t>(grownTo), __FILE__, __LINE__));
    if (block == nullptr) return false;
    std::memset(static_cast<void*>(block + e->capacity), 0, sizeof(CParticle) * static_cast<size_t>(grownTo - e->capacity));
    e->particles = block;
    e->capacity = static_cast<int32_t>(grownTo);
    return true;
}

// The next record at the live count, kept or made; null when the emitter is full.
CParticle* NextRecord(CParticleEmitter* e) {
    if (e->liveCount >= kMaxParticles) return nullptr;
    if (!Reserve(e, e->liveCount + 1, e->liveCount + 101)) return nullptr;
    return &e->particles[e->liveCount];
}

// A whole count from a number of particles that may be negative (one with
// probability 1/n) or fractional (one more with the fraction's chance).
int64_t EmissionCount(float number) {
    if (!std::isfinite(number)) return 0;
    if (number < 0) {
        // Between -1 and 0 the chance is 1 or more: one particle, no draw.
        const double limit = std::trunc(-static_cast<double>(number));
        if (limit >= 1 && Random_Int(static_cast<int32_t>(std::min(limit, 2147483647.0))) != 0) return 0;
        number = 1;
    }
    const double whole = std::trunc(static_cast<double>(number));
    int64_t n = static_cast<int64_t>(std::min(whole, static_cast<double>(kMaxParticles)));
    const float fraction = number - static_cast<float>(whole);
    if (fraction > 0 && Random_Real(1) <= fraction) ++n;
    return n;
}

// Colour_Merge of two colour words, inline for the step of every particle:
// each channel the nearest integer to b x t + a x (1 - t), in floats.
inline uint32_t Merge(int32_t a, int32_t b, float t) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float x = static_cast<float>((static_cast<uint32_t>(b) >> shift) & 0xFF) * t +
                        static_cast<float>((static_cast<uint32_t>(a) >> shift) & 0xFF) * (1.0f - t);
        result |= (static_cast<uint32_t>(std::lrint(x)) & 0xFF) << shift;
    }
    return result;
}

// The type of a particle, looked up once for a run of particles of one type.
struct TypeCache {
    int32_t index = -1;
    const CParticleType* type = nullptr;
    const CParticleType* Get(int32_t i) {
        if (i != index) index = i, type = ParticleType_Get(i);
        return type;
    }
};

void Spawn(const CParticleSystem* system, CParticleEmitter* e, int32_t type, int32_t number, float x, float y,
           int32_t* spawned) {
    int64_t k = number;
    if (number < 0) k = std::trunc(-static_cast<double>(number) * Random_Real(1)) == 0 ? 1 : 0;
    k = std::min<int64_t>(k, kMaxSpawnedPerStep - *spawned);
    k = std::min<int64_t>(k, kMaxParticles - e->liveCount);
    if (k <= 0) return;
    if (!Reserve(e, e->liveCount + k, e->liveCount + k + 100)) return;
    for (int64_t j = 0; j < k; ++j) Particle_Init(system, type, &e->particles[e->liveCount++], x, y);
    *spawned += static_cast<int32_t>(k);
}

// Ages every particle, lets the dead and the living spawn and keeps the
// living at the front in birth order. False after the same-type step spawn,
// which is reported and ends the system's step.
bool StepLife(const CParticleSystem* system, CParticleEmitter* e) {
    TypeCache types;
    int32_t spawned = 0;
    bool sameType = false;
    for (int32_t i = 0; i < e->liveCount; ++i) {
        CParticle& p = e->particles[i];
        ++p.age;
        const float x = p.x, y = p.y;
        const int32_t own = p.type;
        const CParticleType* t = types.Get(own);
        if (p.age >= p.life) {
            p.alive = false;
            if (t != nullptr && t->deathNumber != 0) Spawn(system, e, t->deathType, t->deathNumber, x, y, &spawned);
        }
        CParticle& q = e->particles[i];  // the array may have moved
        if (t != nullptr && q.alive && t->stepNumber != 0) {
            if (t->stepType == own) {
                sameType = true;
                break;
            }
            Spawn(system, e, t->stepType, t->stepNumber, x, y, &spawned);
        }
    }
    int32_t front = 0;
    for (int32_t k = 0; k < e->liveCount; ++k) {
        if (!e->particles[k].alive) continue;
        if (k != front) e->particles[front] = e->particles[k];
        ++front;
    }
    e->liveCount = front;
    if (sameType) ErrorHook_Report("Error: a particle cannot spawn another of the same type");
    return !sameType;
}

// Motion, then growth, colour and alpha over life, of each living particle
// whose type exists. The two go in one walk: a particle's look never reads
// another's motion, and no draw is taken (every particle here is past its
// birth step), so the result is that of two walks.
void StepMotionAndLook(CParticleEmitter* e) {
    TypeCache types;
    for (int32_t i = 0; i < e->liveCount; ++i) {
        CParticle& p = e->particles[i];
        const CParticleType* t = types.Get(p.type);
        if (t == nullptr) continue;
        p.speed = std::max(0.0f, p.speed + t->speedIncrement);
        p.direction += t->directionIncrement;
        p.orientation += t->orientationIncrement;
        if (t->gravityAmount != 0) {
            const float d = p.direction * kDegToRad, g = t->gravityDirection * kDegToRad;
            const float vx = std::cos(d) * p.speed + std::cos(g) * t->gravityAmount;
            const float vy = -std::sin(d) * p.speed - std::sin(g) * t->gravityAmount;
            float direction;
            if (vx == 0) {
                direction = vy > 0 ? 270.0f : 90.0f;
            } else {
                const float h = std::atan2(vy, vx) * kRadToDeg;
                direction = h > 0 ? 360 - h : -h;
            }
            p.direction = direction - std::floor(direction / 360) * 360;
            p.speed = std::sqrt(vx * vx + vy * vy);
        }
        // A wiggle of 0 adds nothing (the wave is finite), so it is not worked out.
        const int64_t phase = p.wigglePhase;
        float angle = p.direction;
        if (t->directionWiggle != 0) angle += Wiggle(p.age + 3 * phase, 24) * t->directionWiggle;
        float length = p.speed;
        if (t->speedWiggle != 0) length += Wiggle(p.age + 4 * phase, 20) * t->speedWiggle;
        angle *= kDegToRad;
        if (!(angle == p.motionAngle)) {
            p.motionAngle = angle;
            p.motionCos = std::cos(angle);
            p.motionSin = std::sin(angle);
        }
        p.x += p.motionCos * length;
        p.y -= p.motionSin * length;

        p.sizeX = std::max(0.0f, p.sizeX + t->sizeXIncrement);
        p.sizeY = std::max(0.0f, p.sizeY + t->sizeYIncrement);
        Particle_UpdateColour(&p);
        const float life = 2.0f * static_cast<float>(p.age) / static_cast<float>(p.life);
        const float s = p.life >= 1 ? life : 1.0f;
        p.alpha = s < 1 ? (1 - s) * t->alpha1 + s * t->alpha2 : (2 - s) * t->alpha2 + (s - 1) * t->alpha3;
    }
}

// One value drawn for a timing range: frames draw a whole number of steps.
double DrawTiming(double a, double b, int32_t unit) {
    const double lo = std::min(a, b);
    const double range = std::max(a, b) - lo;
    if (!(range != 0) || !std::isfinite(range)) return std::isfinite(lo) ? lo : 0;
    if (unit == PARTICLE_UNIT_FRAMES) {
        const double whole = std::trunc(range);
        // A range below one frame has only one whole number to give.
        if (whole < 1) return lo;
        return lo + Random_Int(static_cast<int32_t>(std::min(whole, 2147483647.0)));
    }
    return lo + Random_Real(range);
}

float StepLength(int32_t unit) {
    return unit == PARTICLE_UNIT_FRAMES ? 1.0f : static_cast<float>(static_cast<double>(Run_DeltaTimeMicros) * 0.000001);
}

void EmitFromRegion(int32_t system, int32_t index, CParticleEmitter* e) {
    ParticleEmitter_Emit(system, index, e->shape, e->distribution, e->particleType, e->xMin, e->yMin,
                         e->xMax - e->xMin, e->yMax - e->yMin, e->number);
}

}  // namespace

float Particle_RandomInRange(int32_t distribution, float min, float max) {
    const float range = max - min;
    if (range <= 0) return min;
    if (distribution == EMITTER_GAUSSIAN || distribution == EMITTER_INVERSE_GAUSSIAN) {
        float u;
        for (;;) {
            u = static_cast<float>((Random_Real(1) - 0.5) * 6);
            const float p = std::exp(-0.5f * u * u);
            if (p > Random_Real(1)) break;
        }
        if (distribution == EMITTER_GAUSSIAN) return min + range * (u + 3) * (1.0f / 6);
        return min + range * (u < 0 ? u + 6 : u) * (1.0f / 6);
    }
    return static_cast<float>(min + range * Random_Real(1));
}

void Particle_Init(const CParticleSystem* system, int32_t type, CParticle* p, float x, float y) {
    const CParticleType* t = ParticleType_Get(type);
    if (t == nullptr) return;
    p->alive = true;
    p->type = type;
    p->x = x;
    p->y = y;
    p->speed = DrawInRange(t->speedMin, t->speedMax);
    p->direction = DrawInRange(t->directionMin, t->directionMax);
    p->orientation = DrawInRange(t->orientationMin, t->orientationMax);
    p->life = static_cast<int32_t>(DrawInRange(static_cast<float>(t->lifeMin), static_cast<float>(t->lifeMax)));
    p->age = 0;
    p->colourMode = t->colourMode;
    std::memcpy(p->colourParam, t->colour, sizeof p->colourParam);
    Particle_UpdateColour(p);
    p->alpha = t->alpha1;
    const float r = static_cast<float>(Random_Real(1));
    p->sizeX = t->sizeXMin + (t->sizeXMax - t->sizeXMin) * r;
    p->sizeY = t->sizeYMin + (t->sizeYMax - t->sizeYMin) * r;
    p->firstSubimage = t->randomSubimage ? static_cast<int32_t>(Random_Int(10000)) : t->subimage;
    p->subimage = static_cast<float>(p->firstSubimage);
    if (system != nullptr && system->globalSpace)
        p->direction += std::atan2(system->transform[4], system->transform[0]) * kRadToDeg;
    p->wigglePhase = static_cast<int32_t>(Random_Int(100000));
    p->motionAngle = std::numeric_limits<float>::quiet_NaN();
}

void Particle_UpdateColour(CParticle* p) {
    const int32_t* c = p->colourParam;
    if (p->age < 1 || p->life < 1) {
        auto channel = [&](int k) {
            const float lo = static_cast<float>(static_cast<uint32_t>(c[2 * k]));
            const float hi = static_cast<float>(static_cast<uint32_t>(c[2 * k + 1]));
            const float v = hi - lo > 0 ? lo + (hi - lo) * static_cast<float>(Random_Real(1)) : lo;
            return std::trunc(v);
        };
        switch (p->colourMode) {
        case PARTICLE_COLOUR_RGB: {
            const float r = channel(0), g = channel(1), b = channel(2);
            auto byte = [](float v) { return static_cast<uint32_t>(static_cast<int64_t>(v)) & 0xFFu; };
            p->colour = static_cast<int32_t>(byte(r) | byte(g) << 8 | byte(b) << 16);
            break;
        }
        case PARTICLE_COLOUR_HSV: {
            const float h = channel(0), s = channel(1), v = channel(2);
            p->colour = static_cast<int32_t>(Colour_FromHSV(Colour_ClampHSV(h, s, v)));
            break;
        }
        case PARTICLE_COLOUR_MIX:
            p->colour = static_cast<int32_t>(
                Colour_Merge(static_cast<uint32_t>(c[0]), static_cast<uint32_t>(c[1]), static_cast<float>(Random_Real(1))));
            break;
        case PARTICLE_COLOUR_ONE:
        case PARTICLE_COLOUR_TWO:
        case PARTICLE_COLOUR_THREE: p->colour = c[0]; break;
        default: break;
        }
        return;
    }
    const float age = static_cast<float>(p->age), life = static_cast<float>(p->life);
    switch (p->colourMode) {
    case PARTICLE_COLOUR_ONE: p->colour = c[0]; break;
    case PARTICLE_COLOUR_TWO: p->colour = static_cast<int32_t>(Merge(c[0], c[1], std::min(1.0f, age / life))); break;
    case PARTICLE_COLOUR_THREE: {
        const float t = std::min(2.0f, 2 * age / life);
        p->colour = static_cast<int32_t>(t < 1 ? Merge(c[0], c[1], t) : Merge(c[1], c[2], t - 1));
        break;
    }
    default: break;
    }
}

void ParticleEmitter_Emit(int32_t system, int32_t emitter, int32_t shape, int32_t distribution, int32_t type,
                          float xmin, float ymin, float width, float height, float number) {
    const CParticleSystem* s = ParticleSystem_Get(system);
    CParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (s == nullptr || e == nullptr) return;
    if (e->relative) number = width * height * number * 2.9999999e-05f;
    int64_t n = std::min<int64_t>(EmissionCount(number), kMaxParticles - e->liveCount);
    if (n <= 0) return;
    if (!Reserve(e, e->liveCount + n, e->liveCount + n + 100)) return;
    float ox = xmin, oy = ymin, ax = width, ay = 0, bx = 0, by = height;
    if (s->globalSpace) {
        const float* m = s->transform;
        const float px = xmin + s->x, py = ymin + s->y;
        ox = px * m[0] + py * m[4] + m[12];
        oy = px * m[1] + py * m[5] + m[13];
        ax = width * m[0], ay = width * m[1];
        bx = height * m[4], by = height * m[5];
    }
    for (int64_t i = 0; i < n; ++i) {
        float u, v;
        for (;;) {
            if (distribution == EMITTER_INVERSE_GAUSSIAN && shape != EMITTER_LINE) {
                const float p = Particle_RandomInRange(EMITTER_INVERSE_GAUSSIAN, 0, 1);
                const float q = Particle_RandomInRange(EMITTER_INVERSE_GAUSSIAN, 0, 1);
                const double side = Random_Real(1);
                const float w = static_cast<float>(Random_Real(1));
                if (side < 0.5) u = w, v = q;
                else u = p, v = w;
            } else {
                u = Particle_RandomInRange(distribution, 0, 1);
                v = Particle_RandomInRange(distribution, 0, 1);
            }
            if (shape == EMITTER_ELLIPSE && (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) > 0.25f) continue;
            if (shape == EMITTER_DIAMOND && std::fabs(u - 0.5f) + std::fabs(v - 0.5f) > 0.5f) continue;
            break;
        }
        if (shape == EMITTER_LINE) v = u;
        CParticle* record = NextRecord(e);
        if (record == nullptr) return;
        Particle_Init(s, type, record, ox + u * ax + v * bx, oy + u * ay + v * by);
        ++e->liveCount;
    }
}

void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, float number) {
    CParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (e == nullptr || !e->inUse || !e->enabled) return;
    ParticleEmitter_Emit(system, emitter, e->shape, e->distribution, type, e->xMin, e->yMin, e->xMax - e->xMin,
                         e->yMax - e->yMin, number);
}

void ParticleEmitter_CreateParticles(int32_t system, int32_t emitter, int32_t type, int32_t number,
                                     bool forceColour, int32_t colour, float x, float y) {
    const CParticleSystem* s = ParticleSystem_Get(system);
    CParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (s == nullptr || e == nullptr) return;
    const int64_t n = std::min<int64_t>(number, kMaxParticles - e->liveCount);
    if (n <= 0 || !Reserve(e, e->liveCount + n, e->liveCount + n + 100)) return;
    for (int64_t i = 0; i < n; ++i) {
        CParticle* p = &e->particles[e->liveCount];
        Particle_Init(s, type, p, x, y);
        if (forceColour) {
            p->colourMode = PARTICLE_COLOUR_ONE;
            p->colourParam[0] = colour;
        }
        ++e->liveCount;
    }
}

namespace {
void CreateAtPoint(int32_t system, int32_t type, bool forceColour, int32_t colour, int32_t number, float x, float y) {
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) {
        g_RunnerConsole->Output("part_particles_create :: particle system does not exist!");
        return;
    }
    if (!ParticleType_Exists(type)) {
        g_RunnerConsole->Output("part_particles_create :: particle type does not exist!");
        return;
    }
    int32_t emitter = -1;
    for (int32_t i = 0; i < s->emitterCount && emitter == -1; ++i)
        if (s->emitters[i]->enabled && s->emitters[i]->inUse) emitter = i;
    if (emitter == -1) emitter = ParticleEmitter_Create(system);
    ParticleEmitter_CreateParticles(system, emitter, type, number, forceColour, colour, x, y);
}
}  // namespace

void ParticleSystem_CreateParticles(int32_t system, int32_t type, int32_t number, float x, float y) {
    CreateAtPoint(system, type, false, 0, number, x, y);
}

void ParticleSystem_CreateParticlesColour(int32_t system, int32_t type, int32_t colour, int32_t number, float x,
                                          float y) {
    CreateAtPoint(system, type, true, colour, number, x, y);
}

void ParticleEmitter_ResetDelay(CParticleEmitter* e) {
    if (e != nullptr) e->delay = DrawTiming(e->delayMin, e->delayMax, e->delayUnit);
}

void ParticleEmitter_ResetInterval(CParticleEmitter* e) {
    if (e != nullptr) e->interval = DrawTiming(e->intervalMin, e->intervalMax, e->intervalUnit);
}

void ParticleEmitter_SetDelay(int32_t system, int32_t emitter, int32_t unit, float min, float max) {
    CParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (e == nullptr || !e->inUse) return;
    e->delayMin = min, e->delayMax = max, e->delayUnit = unit;
    ParticleEmitter_ResetDelay(e);
}

void ParticleEmitter_SetInterval(int32_t system, int32_t emitter, int32_t unit, float min, float max) {
    CParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (e == nullptr || !e->inUse) return;
    e->intervalMin = min, e->intervalMax = max, e->intervalUnit = unit;
    ParticleEmitter_ResetInterval(e);
}

void ParticleSystem_Update(int32_t index) {
    CParticleSystem* s = ParticleSystem_Get(index);
    if (s == nullptr) return;
    for (int32_t i = 0; i < s->emitterCount; ++i) {
        CParticleEmitter* e = s->emitters[i];
        if (!e->enabled || (!e->inUse && !e->retiring)) continue;
        if (!StepLife(s, e)) return;
        StepMotionAndLook(e);
        if (e->delay > 0) {
            e->delay -= StepLength(e->delayUnit);
            if (e->delay <= 0 && e->inUse && e->enabled) EmitFromRegion(index, i, e);
            continue;
        }
        if (e->mode != EMITTER_MODE_BURST) {
            e->interval -= StepLength(e->intervalUnit);
            if (e->interval <= 0) {
                if (e->inUse && e->enabled) EmitFromRegion(index, i, e);
                ParticleEmitter_ResetInterval(e);
            }
        }
        if (e->liveCount == 0) e->retiring = false;
    }
}

void ParticleSystem_UpdateAll() {
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_PARTICLES);
    for (int32_t i = 0; i < ParticleSystem_Count(); ++i) {
        const CParticleSystem* s = ParticleSystem_Get(i);
        if (s != nullptr && s->automaticUpdate) ParticleSystem_Update(i);
    }
}
