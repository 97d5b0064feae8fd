// The info structs of particle systems and particle-system assets, members
// in the documented order. An emitter whose particle type is gone (destroyed,
// or a script emitter left on a type 0 that does not exist) has an undefined
// "parttype".
#include "Files/Function/Function_ParticleInfo.h"

#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/StructInit.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Particle/Particle_Main.h"

namespace {

// Turns a live particle system or a particle-system asset into nested script structs. Both
// builders let Head write the shared members into the output, then collect the emitters in an
// array that they add last. ViewOf copies the settings of either kind of emitter into an
// EmitterView, so AddEmitter needs only one version, and AddEmitter calls this function to nest
// the particle type. Structs are rooted while more values are built for them, and local structs
// and arrays are freed once their container has been given them.
void AddTypeStruct(ZZObjectBase* emitter, int32_t index) {
    const CParticleType* t = ParticleType_Get(index);
    if (t == nullptr) {
        // The member is added even when there is no type, so a script can read "parttype" on any
        // emitter struct and test it for undefined.
        RValue none;
        RValue_InitUndefined(&none);
        emitter->AddValue("parttype", &none);
        return;
    }
    RValue value;
    ZZObjectBase* s = Struct_NewPlain(&value);
    // Until the emitter is given this struct, only locals refer to it, so the root keeps it alive
    // while its members are added.
    GCTempRoot root(s);
    s->AddReal("ind", index);
    s->AddReal("sprite", t->sprite);
    s->AddReal("frame", t->subimage);
    s->AddBool("animate", t->animate);
    s->AddBool("stretch", t->stretch);
    s->AddBool("random", t->randomSubimage);
    s->AddReal("shape", t->shape);
    s->AddReal("size_xmin", t->sizeXMin);
    s->AddReal("size_xmax", t->sizeXMax);
    s->AddReal("size_ymin", t->sizeYMin);
    s->AddReal("size_ymax", t->sizeYMax);
    s->AddReal("size_xincr", t->sizeXIncrement);
    s->AddReal("size_yincr", t->sizeYIncrement);
    s->AddReal("size_xwiggle", t->sizeXWiggle);
    s->AddReal("size_ywiggle", t->sizeYWiggle);
    s->AddReal("xscale", t->xScale);
    s->AddReal("yscale", t->yScale);
    s->AddReal("life_min", t->lifeMin);
    s->AddReal("life_max", t->lifeMax);
    s->AddReal("death_type", t->deathType);
    s->AddReal("death_number", t->deathNumber);
    s->AddReal("step_type", t->stepType);
    s->AddReal("step_number", t->stepNumber);
    s->AddReal("speed_min", t->speedMin);
    s->AddReal("speed_max", t->speedMax);
    s->AddReal("speed_incr", t->speedIncrement);
    s->AddReal("speed_wiggle", t->speedWiggle);
    s->AddReal("dir_min", t->directionMin);
    s->AddReal("dir_max", t->directionMax);
    s->AddReal("dir_incr", t->directionIncrement);
    s->AddReal("dir_wiggle", t->directionWiggle);
    s->AddReal("grav_amount", t->gravityAmount);
    s->AddReal("grav_dir", t->gravityDirection);
    s->AddReal("ang_min", t->orientationMin);
    s->AddReal("ang_max", t->orientationMax);
    s->AddReal("ang_incr", t->orientationIncrement);
    s->AddReal("ang_wiggle", t->orientationWiggle);
    s->AddBool("ang_relative", t->orientationRelative);
    // The cast to unsigned keeps a colour with its top bit set positive: 0xFF0000FF reaches the
    // script as 4278190335, where a signed int would give -16776961.
    s->AddReal("color1", static_cast<uint32_t>(t->colour[0]));
    s->AddReal("color2", static_cast<uint32_t>(t->colour[1]));
    s->AddReal("color3", static_cast<uint32_t>(t->colour[2]));
    s->AddReal("alpha1", t->alpha1);
    s->AddReal("alpha2", t->alpha2);
    s->AddReal("alpha3", t->alpha3);
    s->AddBool("additive", t->additive);
    emitter->AddValue("parttype", &value);
    RValue_Free(&value);
}

// What an emitter struct shows: a live emitter's settings or an asset's.
struct EmitterView {
    // Borrowed from the emitter, so a view must not outlive it; may be null, which AddEmitter
    // turns into "".
    const char* name;
    int32_t mode;
    float number;
    bool relative;
    double delayMin, delayMax;
    int32_t delayUnit;
    double intervalMin, intervalMax;
    int32_t intervalUnit;
    float xMin, xMax, yMin, yMax;
    int32_t distribution, shape;
    bool enabled;
    int32_t particleType;
};

template <typename E>
EmitterView ViewOf(const E& e) {
    // The values are matched to the fields by position, so this order must follow the declaration
    // of EmitterView. Swapping two of the same type, such as xMin and xMax, would still compile
    // and give wrong structs.
    return {e.name, e.mode, e.number, e.relative, e.delayMin, e.delayMax, e.delayUnit, e.intervalMin,
            e.intervalMax, e.intervalUnit, e.xMin, e.xMax, e.yMin, e.yMax, e.distribution, e.shape, e.enabled,
            e.particleType};
}

// The position is both the "ind" member and the array slot, so emitters[n].ind is n.
void AddEmitter(RValue* emitters, int32_t position, const EmitterView& e) {
    RValue value;
    ZZObjectBase* s = Struct_NewPlain(&value);
    // This root also covers the nested type struct that AddTypeStruct allocates further down.
    GCTempRoot root(s);
    s->AddReal("ind", position);
    s->AddString("name", e.name != nullptr ? e.name : "");
    s->AddReal("mode", e.mode);
    s->AddReal("number", e.number);
    s->AddBool("relative", e.relative);
    s->AddReal("delay_min", e.delayMin);
    s->AddReal("delay_max", e.delayMax);
    s->AddReal("delay_unit", e.delayUnit);
    s->AddReal("interval_min", e.intervalMin);
    s->AddReal("interval_max", e.intervalMax);
    s->AddReal("interval_unit", e.intervalUnit);
    s->AddReal("xmin", e.xMin);
    s->AddReal("xmax", e.xMax);
    s->AddReal("ymin", e.yMin);
    s->AddReal("ymax", e.yMax);
    s->AddReal("distribution", e.distribution);
    s->AddReal("shape", e.shape);
    s->AddBool("enabled", e.enabled);
    AddTypeStruct(s, e.particleType);
    Array_SetElement(emitters, &value, nullptr, position);
    RValue_Free(&value);
}

// Returns the struct that `out` holds, not yet rooted: the caller must root it before allocating
// anything else, as both builders do.
ZZObjectBase* Head(RValue* out, const char* name, double x, double y, bool oldToNew, bool globalSpace) {
    ZZObjectBase* s = Struct_NewPlain(out);
    s->AddString("name", name != nullptr ? name : "");
    s->AddReal("xorigin", x);
    s->AddReal("yorigin", y);
    s->AddBool("oldtonew", oldToNew);
    s->AddBool("global_space", globalSpace);
    return s;
}

}  // namespace

void ParticleInfo_BuildSystem(RValue* out, int32_t system) {
    const CParticleSystem* ps = ParticleSystem_Get(system);
    // For an unknown system `out` is left as it came, so the caller has to give it a value
    // beforehand.
    if (ps == nullptr) return;
    // The asset supplies only the name; origin, order and space come from the live system, and
    // without an asset the name is "".
    const CParticleSystemAsset* asset = ParticleSystemAsset_Get(ps->assetIndex);
    ZZObjectBase* s = Head(out, asset != nullptr ? asset->name : "", ps->x, ps->y, ps->oldToNew, ps->globalSpace);
    GCTempRoot root(s);
    RValue emitters;
    RValue_NewArray(&emitters);
    int32_t position = 0;
    // Walks the emitters backwards while the positions count up: with three emitters, index 2
    // becomes position 0 and index 0 becomes position 2.
    for (int32_t i = ps->emitterCount - 1; i >= 0; --i) AddEmitter(&emitters, position++, ViewOf(*ps->emitters[i]));
    s->AddValue("emitters", &emitters);
    RValue_Free(&emitters);
}

void ParticleInfo_BuildAsset(RValue* out, int32_t index) {
    const CParticleSystemAsset* asset = ParticleSystemAsset_Get(index);
    if (asset == nullptr) return;
    // An asset stores its order as a number, of which 0 is reported as old to new.
    ZZObjectBase* s = Head(out, asset->name, asset->xOrigin, asset->yOrigin, asset->drawOrder == 0, asset->globalSpace);
    GCTempRoot root(s);
    RValue emitters;
    RValue_NewArray(&emitters);
    int32_t position = 0;
    // The position advances only for emitters that are found, so the array has no gaps: if the
    // second of three is gone, the others get positions 0 and 1.
    for (int32_t k = 0; k < asset->emitterCount; ++k)
        if (const CParticleEmitterAsset* e = ParticleEmitterAsset_Get(asset->emitters[k]))
            AddEmitter(&emitters, position++, ViewOf(*e));
    s->AddValue("emitters", &emitters);
    RValue_Free(&emitters);
}
