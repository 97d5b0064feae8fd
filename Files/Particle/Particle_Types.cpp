// The table of particle types: first-fit slots that never shrink, the
// defaults a new or cleared type takes, and the setters scripts and assets
// use.
#include <new>

#include "Files/Particle/Particle_Main.h"
#include "Platform/MemoryManager.h"

namespace {

// Null marks a free slot. Growth moves only the pointers, so a CParticleType* from
// ParticleType_Get stays good while other types are created, until its own type is destroyed.
CParticleType** s_types = nullptr;
int32_t s_typeCount = 0;

}  // namespace

CParticleType* ParticleType_Get(int32_t index) {
    if (index < 0 || index >= s_typeCount) return nullptr;
    return s_types[index];
}

bool ParticleType_Exists(int32_t index) { return ParticleType_Get(index) != nullptr; }

int32_t ParticleType_Count() { return s_typeCount; }

// Takes the lowest free index, so the index of a destroyed type is handed out again: with types 0,
// 1 and 2 and type 1 destroyed, the next call returns 1. Returns -1 when memory runs out.
int32_t ParticleType_Create() {
    int32_t slot = 0;
    while (slot < s_typeCount && s_types[slot] != nullptr) ++slot;
    if (slot == s_typeCount) {
        auto* grown = static_cast<CParticleType**>(
            MemoryManager::ReAlloc(s_types, sizeof(CParticleType*) * (s_typeCount + 1), __FILE__, __LINE__));
        if (grown == nullptr) return -1;
        s_types = grown;
        // The new entry is set to null before the record is allocated, so if that allocation fails
        // the table simply has one more free slot.
        s_types[s_typeCount++] = nullptr;
    }
    void* block = MemoryManager::Alloc(sizeof(CParticleType), __FILE__, __LINE__, true);
    if (block == nullptr) return -1;
    s_types[slot] = new (block) CParticleType();
    return slot;
}

// Restores the defaults except for the blend setting and the last three colour values. After
// ParticleType_SetColourRGB, for example, colour[0] to colour[2] go back to white and the mode to
// one colour, while colour[3] to colour[5] keep gmax, bmin and bmax.
void ParticleType_Clear(int32_t index) {
    CParticleType* type = ParticleType_Get(index);
    if (type == nullptr) return;
    const bool additive = type->additive;
    // Saved first because the assignment below overwrites the whole record.
    const int32_t kept[3] = {type->colour[3], type->colour[4], type->colour[5]};
    *type = CParticleType();
    type->additive = additive;
    for (int k = 0; k < 3; ++k) type->colour[3 + k] = kept[k];
}

void ParticleType_Destroy(int32_t index) {
    CParticleType* type = ParticleType_Get(index);
    if (type == nullptr) return;
    type->~CParticleType();
    MemoryManager::Free(type);
    // Setting the entry to null frees the index for reuse. Emitters and particles hold type
    // indices, not pointers, so an index kept elsewhere means whichever type takes the slot next.
    s_types[index] = nullptr;
}

// Frees the types, then the table, then tells the effects, and finally destroys the particle
// systems, whose particles and emitters refer to types by index. The loop can run forwards because
// destroying a type empties its slot without shifting the others.
void ParticleType_FreeAll() {
    for (int32_t i = 0; i < s_typeCount; ++i) ParticleType_Destroy(i);
    MemoryManager::Free(s_types);
    s_types = nullptr;
    s_typeCount = 0;
    Effect_TypesFreed();
    ParticleSystem_DestroyAll();
}

// Counts filled slots, not the table's length: with types at 0 and 3 in a table of five it returns
// 2, with lastUsed 3 and tableSize 5. Either pointer may be null.
int32_t ParticleType_UsageStats(int32_t* lastUsed, int32_t* tableSize) {
    int32_t used = 0, last = -1;
    for (int32_t i = 0; i < s_typeCount; ++i)
        if (s_types[i] != nullptr) ++used, last = i;
    if (lastUsed != nullptr) *lastUsed = last;
    if (tableSize != nullptr) *tableSize = s_typeCount;
    return used;
}

// ---- Setters: each stores its arguments and nothing else ----

void ParticleType_SetShape(int32_t index, int32_t shape) {
    // The comma joins both assignments into one statement, so the if guards the two together.
    // Resetting sprite to -1 is what makes the type draw with its shape again.
    if (CParticleType* t = ParticleType_Get(index)) t->shape = shape, t->sprite = -1;
}

// The shape is kept but has no effect while sprite is not -1. The starting subimage is set apart
// from this, by ParticleType_SetSubimage.
void ParticleType_SetSprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool random) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->sprite = sprite;
        t->animate = animate;
        t->stretch = stretch;
        t->randomSubimage = random;
    }
}

void ParticleType_SetSubimage(int32_t index, int32_t subimage) {
    if (CParticleType* t = ParticleType_Get(index)) t->subimage = subimage;
}

void ParticleType_SetSizeX(int32_t index, float min, float max, float increment, float wiggle) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->sizeXMin = min, t->sizeXMax = max;
        t->sizeXIncrement = increment, t->sizeXWiggle = wiggle;
    }
}

void ParticleType_SetSizeY(int32_t index, float min, float max, float increment, float wiggle) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->sizeYMin = min, t->sizeYMax = max;
        t->sizeYIncrement = increment, t->sizeYWiggle = wiggle;
    }
}

// Gives both axes the same range, increment and wiggle, replacing values set for one axis alone.
// The separate scale factors are untouched.
void ParticleType_SetSize(int32_t index, float min, float max, float increment, float wiggle) {
    ParticleType_SetSizeX(index, min, max, increment, wiggle);
    ParticleType_SetSizeY(index, min, max, increment, wiggle);
}

void ParticleType_SetScale(int32_t index, float xScale, float yScale) {
    if (CParticleType* t = ParticleType_Get(index)) t->xScale = xScale, t->yScale = yScale;
}

// The bounds are stored as given, without being put in order or held to a range.
void ParticleType_SetLife(int32_t index, int32_t min, int32_t max) {
    if (CParticleType* t = ParticleType_Get(index)) t->lifeMin = min, t->lifeMax = max;
}

// The number comes before the type in the argument list. Both are int32_t, so swapping them
// compiles without complaint.
void ParticleType_SetStep(int32_t index, int32_t number, int32_t type) {
    if (CParticleType* t = ParticleType_Get(index)) t->stepNumber = number, t->stepType = type;
}

// A negative number is a chance and is stored with its sign: -4 means one particle with
// probability 1/4.
void ParticleType_SetDeath(int32_t index, int32_t number, int32_t type) {
    if (CParticleType* t = ParticleType_Get(index)) t->deathNumber = number, t->deathType = type;
}

void ParticleType_SetSpeed(int32_t index, float min, float max, float increment, float wiggle) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->speedMin = min, t->speedMax = max;
        t->speedIncrement = increment, t->speedWiggle = wiggle;
    }
}

void ParticleType_SetDirection(int32_t index, float min, float max, float increment, float wiggle) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->directionMin = min, t->directionMax = max;
        t->directionIncrement = increment, t->directionWiggle = wiggle;
    }
}

void ParticleType_SetOrientation(int32_t index, float min, float max, float increment, float wiggle, bool relative) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->orientationMin = min, t->orientationMax = max;
        t->orientationIncrement = increment, t->orientationWiggle = wiggle;
        t->orientationRelative = relative;
    }
}

// Replaces the direction along with the amount, so a caller who wants the default downward pull
// has to pass 270.
void ParticleType_SetGravity(int32_t index, float amount, float direction) {
    if (CParticleType* t = ParticleType_Get(index)) t->gravityAmount = amount, t->gravityDirection = direction;
}

// The colour setters share one array and one mode, so the last one called decides how the values
// are read. Entries this setter does not write keep their old contents.
void ParticleType_SetColour1(int32_t index, int32_t colour) {
    if (CParticleType* t = ParticleType_Get(index)) t->colourMode = PARTICLE_COLOUR_ONE, t->colour[0] = colour;
}

void ParticleType_SetColour2(int32_t index, int32_t colour1, int32_t colour2) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->colourMode = PARTICLE_COLOUR_TWO;
        t->colour[0] = colour1, t->colour[1] = colour2;
    }
}

void ParticleType_SetColour3(int32_t index, int32_t colour1, int32_t colour2, int32_t colour3) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->colourMode = PARTICLE_COLOUR_THREE;
        t->colour[0] = colour1, t->colour[1] = colour2, t->colour[2] = colour3;
    }
}

namespace {
// The parameter is a reference to an array of exactly six, so a longer list does not compile. The
// values are stored as min and max pairs: for RGB, red in 0 and 1, green in 2 and 3, blue in 4 and
// 5.
void SetSix(int32_t index, int32_t mode, const int32_t (&values)[6]) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->colourMode = mode;
        for (int k = 0; k < 6; ++k) t->colour[k] = values[k];
    }
}
}  // namespace

void ParticleType_SetColourRGB(int32_t index, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                               int32_t bmax) {
    SetSix(index, PARTICLE_COLOUR_RGB, {rmin, rmax, gmin, gmax, bmin, bmax});
}

void ParticleType_SetColourHSV(int32_t index, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                               int32_t vmax) {
    SetSix(index, PARTICLE_COLOUR_HSV, {hmin, hmax, smin, smax, vmin, vmax});
}

// Fills the same two entries as ParticleType_SetColour2; only the mode tells the two apart.
void ParticleType_SetColourMix(int32_t index, int32_t colour1, int32_t colour2) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->colourMode = PARTICLE_COLOUR_MIX;
        t->colour[0] = colour1, t->colour[1] = colour2;
    }
}

// Sets the three alphas alike, so the value is constant over the particle's life.
void ParticleType_SetAlpha1(int32_t index, float alpha) {
    if (CParticleType* t = ParticleType_Get(index)) t->alpha1 = t->alpha2 = t->alpha3 = alpha;
}

void ParticleType_SetAlpha2(int32_t index, float alpha1, float alpha2) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->alpha1 = alpha1;
        // The middle value is the average, which puts it on the straight line between the ends: 1
        // and 0 give 1, 0.5, 0.
        t->alpha2 = (alpha1 + alpha2) / 2;
        t->alpha3 = alpha2;
    }
}

void ParticleType_SetAlpha3(int32_t index, float alpha1, float alpha2, float alpha3) {
    if (CParticleType* t = ParticleType_Get(index)) t->alpha1 = alpha1, t->alpha2 = alpha2, t->alpha3 = alpha3;
}

// This setting survives ParticleType_Clear, so going back to normal blending takes a call with
// false.
void ParticleType_SetBlend(int32_t index, bool additive) {
    if (CParticleType* t = ParticleType_Get(index)) t->additive = additive;
}
