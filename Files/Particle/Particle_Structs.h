#pragma once
// The records of the particle engine: particle types (what a particle looks
// like and how it behaves over its life), the particles themselves, the
// emitters that own them and the systems that hold the emitters, and the
// emitter and system assets a game file defines.
//
// Invariants:
// - An emitter's first `liveCount` records are its living particles in birth
//   order (oldest first); records from there up to `capacity` are kept for
//   reuse and may hold an earlier particle's data.
// - An emitter is free for reuse when it is neither in use nor retiring; a
//   retiring emitter still owns living particles and emits nothing.
// - A system owns at most one particle layer element, in the current room;
//   `elementId` is -1 while it has none.
#include <cstdint>

// How a particle's colour is chosen and changes over its life.
enum ParticleColourMode : int32_t {
    PARTICLE_COLOUR_ONE = 0,
    PARTICLE_COLOUR_TWO = 1,
    PARTICLE_COLOUR_THREE = 2,
    PARTICLE_COLOUR_RGB = 3,
    PARTICLE_COLOUR_HSV = 4,
    PARTICLE_COLOUR_MIX = 5,
};

enum EmitterShape : int32_t { EMITTER_RECTANGLE = 0, EMITTER_ELLIPSE = 1, EMITTER_DIAMOND = 2, EMITTER_LINE = 3 };
enum EmitterDistribution : int32_t { EMITTER_LINEAR = 0, EMITTER_GAUSSIAN = 1, EMITTER_INVERSE_GAUSSIAN = 2 };
// -1 for emitters made by scripts, which stream like mode 0.
enum EmitterMode : int32_t { EMITTER_MODE_SCRIPT = -1, EMITTER_MODE_STREAM = 0, EMITTER_MODE_BURST = 1 };
// The units of delays and intervals, the time sources' codes.
constexpr int32_t PARTICLE_UNIT_SECONDS = 0;
constexpr int32_t PARTICLE_UNIT_FRAMES = 1;

// The fourteen built-in shapes.
constexpr int32_t PARTICLE_SHAPE_COUNT = 14;

struct CParticleType {
    int32_t sprite = -1;  // -1: drawn with its shape
    int32_t subimage = 0;
    bool animate = true;
    bool stretch = false;
    bool randomSubimage = false;
    int32_t shape = 0;
    float sizeXMin = 1, sizeXMax = 1;
    float sizeYMin = 1, sizeYMax = 1;
    float sizeXIncrement = 0, sizeYIncrement = 0;
    float sizeXWiggle = 0, sizeYWiggle = 0;
    float xScale = 1, yScale = 1;
    int32_t lifeMin = 100, lifeMax = 100;
    int32_t deathType = 0;
    int32_t deathNumber = 0;  // negative -n: one with probability 1/n
    int32_t stepType = 0;
    int32_t stepNumber = 0;
    float speedMin = 0, speedMax = 0, speedIncrement = 0, speedWiggle = 0;
    float directionMin = 0, directionMax = 0, directionIncrement = 0, directionWiggle = 0;
    float gravityAmount = 0;
    float gravityDirection = 270;
    float orientationMin = 0, orientationMax = 0, orientationIncrement = 0, orientationWiggle = 0;
    bool orientationRelative = false;
    int32_t colourMode = PARTICLE_COLOUR_ONE;
    int32_t colour[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
    float alpha1 = 1, alpha2 = 1, alpha3 = 1;
    bool additive = false;
};

struct CParticle {
    bool alive;
    int32_t type;
    int32_t age;
    int32_t life;
    float x, y;  // the system's own space, or room space in global space
    float speed;
    float direction;  // degrees, counter-clockwise, 0 pointing right
    float orientation;
    int32_t colourMode;
    int32_t colourParam[6];
    int32_t colour;  // 0xBBGGRR
    float alpha;
    float sizeX, sizeY;
    int32_t firstSubimage;
    float subimage;
    int32_t wigglePhase;  // [0, 100000)
    // The angle of the last step's motion in radians and its cosine and sine,
    // kept so that a particle moving straight on takes no trigonometry; a
    // NaN angle (at birth) matches none.
    float motionAngle, motionCos, motionSin;
};

struct CParticleEmitter {
    int32_t capacity;
    CParticle* particles;  // capacity records, zero-filled when first made
    int32_t liveCount;
    bool inUse;
    bool retiring;
    const char* name;  // the emitter asset's, never owned
    bool enabled;
    int32_t mode;
    float number;
    bool relative;
    double delayMin, delayMax, delay;
    int32_t delayUnit;
    double intervalMin, intervalMax, interval;
    int32_t intervalUnit;
    float xMin, xMax, yMin, yMax;
    int32_t distribution;
    int32_t shape;
    int32_t particleType;
};

struct CParticleSystem {
    int32_t assetIndex = -1;
    CParticleEmitter** emitters = nullptr;  // emitterCount records, each owned
    int32_t emitterCount = 0;
    bool oldToNew = true;
    float depth = 0;
    float x = 0, y = 0;
    bool automaticUpdate = true;
    bool automaticDraw = true;
    int32_t colour = 0xFFFFFF;
    float alpha = 1;
    float angle = 0;
    bool globalSpace = false;
    float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row-major, row 3 the translation
    int32_t elementId = -1;
    bool diesWithRoom = false;
};

// An emitter as the game file defines it: the emitter's settings, no particles.
struct CParticleEmitterAsset {
    char* name;  // owned
    bool enabled;
    int32_t mode;
    float number;
    bool relative;
    double delayMin, delayMax;
    int32_t delayUnit;
    double intervalMin, intervalMax;
    int32_t intervalUnit;
    float xMin, xMax, yMin, yMax;
    int32_t distribution;
    int32_t shape;
    int32_t particleType;
};

struct CParticleSystemAsset {
    char* name = nullptr;  // owned, or null
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t drawOrder = 0;  // 0 old to new, 1 new to old
    bool globalSpace = false;
    int32_t index = -1;     // its slot in the asset table
    int32_t* emitters = nullptr;  // emitter-asset indices, owned
    int32_t emitterCount = 0;
};
