// The particle built-ins: particle types, systems, emitters, particles and
// the built-in effects. Each reads its arguments (strict handles must name a
// live slot, loose ones are only converted), calls the particle engine
// (Files/Particle/Particle_Main.h) and turns its answer into a script value.
// A report ends the call.
#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_ParticleInfo.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

// Looks the name up when a report is made. Handlers registered under two spellings, and helpers
// shared by many built-ins, could not carry a fixed name of their own.
const char* Name() { return Builtin_GetName(CurrentBuiltin); }

// A handle that must lie in [0, bound) and name a live slot of the table.
bool Strict(RValue* args, int i, uint32_t kind, int32_t bound, void* const* table, int32_t* out) {
    *out = Arg_GetRefBounded(args, i, kind, bound, table, false, false);
    // The range is tested before the table is indexed: with a bound of 4, handle 4 fails without
    // reading table[4]. A null table means that only the range counts. Callers may use *out as an
    // index only when this returns true.
    return *out >= 0 && *out < bound && (table == nullptr || table[*out] != nullptr);
}

// The slots of a table of pointers, for the strict check.
template <typename T>
void* const* Slots(T* const* table) {
    // Strict only compares the slots with null and never follows them, so one untyped view serves
    // tables of different element types.
    return reinterpret_cast<void* const*>(table);
}

// Range reporting is switched off in the conversion, so an index outside the table and an empty
// slot both end in the single report below. *out is written even on failure and must not be used
// then.
bool TypeArg(RValue* args, int i, int32_t* out) {
    // The type table's slots are read one by one: an empty slot fails.
    *out = Arg_GetRefBounded(args, i, REFKIND_PARTICLE_TYPE, ParticleType_Count(), nullptr, true, false);
    if (ParticleType_Exists(*out)) return true;
    // The argument number is shown counting from one, so i = 0 prints as argument 1. The last
    // number is the slot count, one above the highest index.
    RuntimeError_Report("%s argument %d invalid reference to (%s) - requested %d max is %d", Name(), i + 1,
                        RefKind_GetName(REFKIND_PARTICLE_TYPE), *out, ParticleType_Count());
    return false;
}

// Works like TypeArg, for system instances. A true result is what lets EmitterArgs follow the
// system pointer without a null test.
bool SystemArg(RValue* args, int i, int32_t* out) {
    *out = Arg_GetRefBounded(args, i, REFKIND_PARTICLE_SYSTEM_INSTANCE, ParticleSystem_Count(), nullptr, true, false);
    if (ParticleSystem_Exists(*out)) return true;
    RuntimeError_Report("%s argument %d invalid reference to (%s) - requested %d max is %d", Name(), i + 1,
                        RefKind_GetName(REFKIND_PARTICLE_SYSTEM_INSTANCE), *out, ParticleSystem_Count());
    return false;
}

// A system (argument 0) and one of its emitters (argument 1).
bool EmitterArgs(RValue* args, int32_t* system, int32_t* emitter) {
    // The system has to be settled first, because it supplies both the bound and the slots for the
    // emitter check. Emitter indices belong to one system: emitter 2 of one system and emitter 2
    // of another are different emitters.
    if (!SystemArg(args, 0, system)) return false;
    const CParticleSystem* s = ParticleSystem_Get(*system);
    return Strict(args, 1, REFKIND_PARTICLE_EMITTER, s->emitterCount, Slots(s->emitters), emitter);
}

// Converts the handle and checks nothing about whether its slot is live. It serves the exists
// queries, the destroy calls and the step and death types, where the engine function receives the
// index as it is.
int32_t Loose(RValue* args, int i, uint32_t kind, bool silent) { return Arg_GetRefTyped(args, i, kind, silent); }

// A layer by name (in the layer functions' target room) or by id.
CLayer* LayerArg(RValue* args, int i) {
    CRoom* room = Layer_GetTargetRoom();
    // A string is taken as a name and anything else as a layer id. Both paths report their own
    // failure, so a caller that gets null just returns and must not report again.
    if (RValue_IsString(&args[i])) {
        const char* name = Arg_GetString(args, i);
        CLayer* layer = Layer_FindByName(room, name);
        if (layer == nullptr)
            RuntimeError_Report("%s invalid argument %d layer name (%s) does not exist", Name(), i + 1, name);
        return layer;
    }
    const int32_t id = Arg_GetRefTyped(args, i, REFKIND_LAYER, false);
    CLayer* layer = Layer_FindById(room, id);
    if (layer == nullptr) RuntimeError_Report("%s invalid argument %d layer ID (%d) does not exist", Name(), i + 1, id);
    return layer;
}

// Checks existence by asking the asset table instead of comparing against a bound. As with the
// other argument helpers, a false result means the report has already been made.
bool AssetArg(RValue* args, int i, int32_t* out) {
    *out = Arg_GetRefTyped(args, i, REFKIND_PARTICLE_SYSTEM_RESOURCE, false);
    if (ParticleSystemAsset_Exists(*out)) return true;
    RuntimeError_Report("%s particle system resource %d does not exist", Name(), *out);
    return false;
}

// Also used with -1, so a failed create still gives the script a reference of the right kind that
// names no system.
void SystemRef(RValue& result, int32_t index) { RValue_InitRef(&result, REFKIND_PARTICLE_SYSTEM_INSTANCE, index); }

// ---- Types ----

void F_PartTypeCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitRef(&result, REFKIND_PARTICLE_TYPE, ParticleType_Create());
}

// Declares `t` in the handler's own scope and returns from the handler on failure. It expands to
// two statements, so it cannot be wrapped in a block or used as the body of an `if`, and it fits
// only functions that return void.
#define TYPE_OR_RETURN(t)       \
    int32_t t;                  \
    if (!TypeArg(args, 0, &t)) return

void F_PartTypeDestroy(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    ParticleType_Destroy(t);
}

void F_PartTypeExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // The silent conversion lets a script test an old or odd handle without a report; the answer
    // is the real 1 or 0.
    RValue_InitReal(&result, ParticleType_Exists(Loose(args, 0, REFKIND_PARTICLE_TYPE, true)) ? 1 : 0);
}

void F_PartTypeClear(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    ParticleType_Clear(t);
}

void F_PartTypeShape(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    ParticleType_SetShape(t, Arg_GetInt32(args, 1));
}

void F_PartTypeSprite(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    int32_t sprite;
    // The sprite is checked before the setter is called, so a bad sprite leaves the type's current
    // look untouched.
    if (!Strict(args, 1, REFKIND_SPRITE, Sprite_Count(), Sprite_Slots(), &sprite)) return;
    ParticleType_SetSprite(t, sprite, Arg_GetBool(args, 2), Arg_GetBool(args, 3), Arg_GetBool(args, 4));
}

void F_PartTypeSubimage(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    ParticleType_SetSubimage(t, Arg_GetInt32(args, 1));
}

using FourFloats = void (*)(int32_t, float, float, float, float);
// One body for the setters that take a type and four floats, such as size, speed and direction.
// The setter is a template argument, so each table entry gets a plain function pointer and any
// setter used here must match FourFloats exactly.
template <FourFloats set>
void F_PartTypeFour(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    set(t, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4));
}

void F_PartTypeScale(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    ParticleType_SetScale(t, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

void F_PartTypeLife(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    ParticleType_SetLife(t, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_PartTypeStep(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    // Argument 0 must be a live type, but the type in argument 2 is only converted. An index that
    // names no live type therefore reaches the engine instead of ending the call here.
    ParticleType_SetStep(t, Arg_GetInt32(args, 1), Loose(args, 2, REFKIND_PARTICLE_TYPE, false));
}

void F_PartTypeDeath(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    // The second type is read loosely, as in the step built-in above, so a type can name one that
    // has no live slot at this moment.
    ParticleType_SetDeath(t, Arg_GetInt32(args, 1), Loose(args, 2, REFKIND_PARTICLE_TYPE, false));
}

void F_PartTypeOrientation(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    // Four floats are followed by one bool, which is why this does not go through the shared
    // four-float template.
    ParticleType_SetOrientation(t, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                                Arg_GetFloat(args, 4), Arg_GetBool(args, 5));
}

void F_PartTypeGravity(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    ParticleType_SetGravity(t, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

void F_PartTypeColourMix(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    ParticleType_SetColourMix(t, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_PartTypeColourRGB(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    // C++ does not fix the order in which the arguments of one call are evaluated, so nothing may
    // rely on one of these six conversions running before another.
    ParticleType_SetColourRGB(t, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                              Arg_GetInt32(args, 4), Arg_GetInt32(args, 5), Arg_GetInt32(args, 6));
}

void F_PartTypeColourHSV(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    ParticleType_SetColourHSV(t, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                              Arg_GetInt32(args, 4), Arg_GetInt32(args, 5), Arg_GetInt32(args, 6));
}

void F_PartTypeColour1(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    ParticleType_SetColour1(t, Arg_GetInt32(args, 1));
}

void F_PartTypeColour2(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    ParticleType_SetColour2(t, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_PartTypeColour3(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    ParticleType_SetColour3(t, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3));
}

void F_PartTypeAlpha1(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    ParticleType_SetAlpha1(t, Arg_GetFloat(args, 1));
}

void F_PartTypeAlpha2(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    ParticleType_SetAlpha2(t, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

void F_PartTypeAlpha3(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    ParticleType_SetAlpha3(t, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
}

void F_PartTypeBlend(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TYPE_OR_RETURN(t);
    ParticleType_SetBlend(t, Arg_GetBool(args, 1));
}

#undef TYPE_OR_RETURN

// ---- Systems ----

void F_PartSystemCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The "no system" reference goes in first, so a missing asset below returns without having to
    // set the result again.
    SystemRef(result, -1);
    if (argc < 1) {
        // Without arguments an empty system is made: layer id -1, so no layer is named, and
        // persistent. The asset form below passes the same two values.
        SystemRef(result, ParticleSystem_Create(-1, true));
        return;
    }
    int32_t asset;
    if (!AssetArg(args, 0, &asset)) return;
    SystemRef(result, ParticleSystemAsset_CreateInstance(asset, -1, true, nullptr));
}

void F_PartSystemCreateLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SystemRef(result, -1);
    // The table registers this built-in with -1 arguments, so the count is checked here, before
    // any argument is touched.
    if (!Arg_CheckCount(argc, 1, 3)) return;
    CLayer* layer = LayerArg(args, 0);
    if (layer == nullptr) return;
    // The count test comes first so that args[1] is read only when it was passed. Left out, it
    // means not persistent, unlike part_system_create, which passes true.
    const bool persistent = argc >= 2 && Arg_GetBool(args, 1);
    // With one or two arguments the layer gets an empty system; a third names the asset to build
    // it from. The asset is checked before anything is created, so a bad one leaves no half-made
    // system on the layer.
    if (argc >= 3) {
        int32_t asset;
        if (!AssetArg(args, 2, &asset)) return;
        SystemRef(result, ParticleSystemAsset_CreateInstance(asset, layer->m_id, persistent, nullptr));
        return;
    }
    SystemRef(result, ParticleSystem_Create(layer->m_id, persistent));
}

void F_PartSystemDestroy(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // The handle is only converted, so one whose system is already gone is handed on to the engine
    // instead of being reported by SystemArg.
    ParticleSystem_Destroy(Loose(args, 0, REFKIND_PARTICLE_SYSTEM_INSTANCE, false));
}

void F_PartSystemExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, ParticleSystem_Exists(Loose(args, 0, REFKIND_PARTICLE_SYSTEM_INSTANCE, true)) ? 1 : 0);
}

// The system counterpart of TYPE_OR_RETURN, with the same limits: it declares `s` in the handler's
// scope and returns from it. A handler with a result to give on failure must set it before this
// line.
#define SYSTEM_OR_RETURN(s)       \
    int32_t s;                    \
    if (!SystemArg(args, 0, &s)) return

void F_PartSystemClear(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    ParticleSystem_Reset(s, true);
}

void F_PartSystemDrawOrder(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    ParticleSystem_SetDrawOrder(s, Arg_GetBool(args, 1));
}

void F_PartSystemDepth(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    ParticleSystem_SetDepth(s, Arg_GetFloat(args, 1));
}

void F_PartSystemColour(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    ParticleSystem_SetColour(s, Arg_GetInt32(args, 1), Arg_GetFloat(args, 2));
}

void F_PartSystemPosition(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    ParticleSystem_SetPosition(s, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

void F_PartSystemAngle(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    ParticleSystem_SetAngle(s, Arg_GetFloat(args, 1));
}

void F_PartSystemAutoUpdate(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    ParticleSystem_SetAutoUpdate(s, Arg_GetBool(args, 1));
}

void F_PartSystemAutoDraw(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    ParticleSystem_SetAutoDraw(s, Arg_GetBool(args, 1));
}

void F_PartSystemUpdate(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    ParticleSystem_Update(s);
}

void F_PartSystemDrawIt(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    ParticleSystem_DrawIt(s);
}

void F_PartSystemGetLayer(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // This must stand before the macro, which may return: a system that is not found then reads as
    // -1.
    RValue_InitReal(&result, -1);
    SYSTEM_OR_RETURN(s);
    RValue_InitReal(&result, ParticleSystem_GetLayer(s));
}

void F_PartSystemLayer(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    CLayer* layer = LayerArg(args, 1);
    // The system and the layer are both settled before anything changes, so a wrong layer leaves
    // the system where it was.
    if (layer == nullptr) return;
    ParticleSystem_SetLayer(s, layer->m_id);
}

void F_PartSystemGlobalSpace(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    ParticleSystem_SetGlobalSpace(s, Arg_GetBool(args, 1));
}

void F_PartSystemGetInfo(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    ParticleInfo_BuildSystem(&result, s);
}

void F_ParticleGetInfo(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Only a reference that carries the instance kind is taken as a live system; everything else
    // is read as an asset. A plain number 3 therefore means asset 3, not system 3. The kind is
    // looked at only after the value is known to be a reference.
    if (RValue_IsRef(&args[0]) && RValue_RefKindOf(&args[0]) == REFKIND_PARTICLE_SYSTEM_INSTANCE) {
        SYSTEM_OR_RETURN(s);
        ParticleInfo_BuildSystem(&result, s);
        return;
    }
    const int32_t asset = Arg_GetRefValidated(args, 0, REFKIND_PARTICLE_SYSTEM_RESOURCE, ParticleSystemAsset_Exists,
                                              false, false);
    // The conversion hands back an index even when it is not valid, so existence is tested again
    // before the info is built.
    if (!ParticleSystemAsset_Exists(asset)) return;
    ParticleInfo_BuildAsset(&result, asset);
}

void F_ParticleExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Answers with a bool value, where part_type_exists and part_system_exists answer with a real
    // 1 or 0. It asks about the asset, not about a running instance.
    RValue_InitBool(&result, ParticleSystemAsset_Exists(Loose(args, 0, REFKIND_PARTICLE_SYSTEM_RESOURCE, true)));
}

// ---- Particles ----

void F_PartParticlesCreate(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    int32_t type;
    // The system and the type are both checked before any particle is made, so a failed call adds
    // nothing.
    if (!TypeArg(args, 3, &type)) return;
    // The script's order is system, x, y, type, number, while the engine wants the position last:
    // (s, 10, 20, t, 5) becomes (s, t, 5, 10, 20).
    ParticleSystem_CreateParticles(s, type, Arg_GetInt32(args, 4), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

void F_PartParticlesCreateColour(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    int32_t type;
    if (!TypeArg(args, 3, &type)) return;
    // The same reordering with the colour added: argument 5 goes after the number and before the
    // position.
    ParticleSystem_CreateParticlesColour(s, type, Arg_GetInt32(args, 4), Arg_GetInt32(args, 5), Arg_GetFloat(args, 1),
                                         Arg_GetFloat(args, 2));
}

void F_PartParticlesBurst(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    const int32_t asset = Arg_GetRefValidated(args, 3, REFKIND_PARTICLE_SYSTEM_RESOURCE, ParticleSystemAsset_Exists,
                                              false, false);
    // As in particle_get_info, the returned index is tested again, and nothing is burst when it
    // names no asset.
    if (!ParticleSystemAsset_Exists(asset)) return;
    ParticleSystem_BurstAsset(s, asset, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

void F_PartParticlesClear(RValue&, CInstance*, CInstance*, int, RValue* args) {
    SYSTEM_OR_RETURN(s);
    ParticleSystem_ClearParticles(s);
}

void F_PartParticlesCount(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // A system that is not found counts as holding no particles; the value has to be in place
    // before the macro can return.
    RValue_InitReal(&result, 0);
    SYSTEM_OR_RETURN(s);
    RValue_InitReal(&result, ParticleSystem_ParticleCount(s));
}

// ---- Emitters ----

void F_PartEmitterCreate(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Prepares an emitter reference of -1 for the case where the system check ends the call.
    RValue_InitRef(&result, REFKIND_PARTICLE_EMITTER, -1);
    SYSTEM_OR_RETURN(s);
    RValue_InitRef(&result, REFKIND_PARTICLE_EMITTER, ParticleEmitter_Create(s));
}

#undef SYSTEM_OR_RETURN

void F_PartEmitterDestroy(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // Both handles are only converted and go to the engine as a pair. Unlike the built-ins that
    // use EmitterArgs, this one does not require the system to be live before the emitter is read.
    const int32_t s = Loose(args, 0, REFKIND_PARTICLE_SYSTEM_INSTANCE, false);
    ParticleEmitter_Destroy(s, Loose(args, 1, REFKIND_PARTICLE_EMITTER, false));
}

void F_PartEmitterDestroyAll(RValue&, CInstance*, CInstance*, int, RValue* args) {
    int32_t s;
    // Written out in full because SYSTEM_OR_RETURN is undefined above this point.
    if (!SystemArg(args, 0, &s)) return;
    ParticleEmitter_DestroyAll(s);
}

void F_PartEmitterExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t s = Loose(args, 0, REFKIND_PARTICLE_SYSTEM_INSTANCE, true);
    // Both conversions are silent, and the engine is asked about the pair: an emitter index means
    // nothing without its system. A dead system gives 0 like a dead emitter.
    RValue_InitReal(&result, ParticleEmitter_Exists(s, Loose(args, 1, REFKIND_PARTICLE_EMITTER, true)) ? 1 : 0);
}

// Declares both indices in the handler's scope and returns when either check fails. `e` is valid
// only together with this `s`, so the two must be passed on as a pair.
#define EMITTER_OR_RETURN(s, e) \
    int32_t s, e;               \
    if (!EmitterArgs(args, &s, &e)) return

void F_PartEmitterEnable(RValue&, CInstance*, CInstance*, int, RValue* args) {
    EMITTER_OR_RETURN(s, e);
    ParticleEmitter_Enable(s, e, Arg_GetBool(args, 2));
}

void F_PartEmitterClear(RValue&, CInstance*, CInstance*, int, RValue* args) {
    EMITTER_OR_RETURN(s, e);
    ParticleEmitter_Clear(s, e);
}

void F_PartEmitterRegion(RValue&, CInstance*, CInstance*, int, RValue* args) {
    EMITTER_OR_RETURN(s, e);
    ParticleEmitter_SetRegion(s, e, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4),
                              Arg_GetFloat(args, 5), Arg_GetInt32(args, 6), Arg_GetInt32(args, 7));
}

// The number's fraction goes before the emission's own chance rule sees it.
float WholeNumber(RValue* args, int i) {
    // Truncation goes toward zero: 2.9 gives 2, -2.9 gives -2 and 0.5 gives 0. It is done on the
    // double, before narrowing, because a value just under 3 could round up to 3 as a float and
    // keep a unit it should lose. NaN and infinities give 0.
    const double number = Arg_GetReal(args, i);
    return std::isfinite(number) ? static_cast<float>(std::trunc(number)) : 0.0f;
}

void F_PartEmitterBurst(RValue&, CInstance*, CInstance*, int, RValue* args) {
    EMITTER_OR_RETURN(s, e);
    int32_t type;
    // The type is checked before the emitter is asked to emit, so a bad type leaves the emitter as
    // it was.
    if (!TypeArg(args, 2, &type)) return;
    ParticleEmitter_Burst(s, e, type, WholeNumber(args, 3));
}

void F_PartEmitterStream(RValue&, CInstance*, CInstance*, int, RValue* args) {
    EMITTER_OR_RETURN(s, e);
    int32_t type;
    if (!TypeArg(args, 2, &type)) return;
    // Takes the same arguments as the burst, with the number cut to a whole one in the same way;
    // only the engine call differs.
    ParticleEmitter_Stream(s, e, type, WholeNumber(args, 3));
}

void F_PartEmitterRelative(RValue&, CInstance*, CInstance*, int, RValue* args) {
    EMITTER_OR_RETURN(s, e);
    ParticleEmitter_SetRelative(s, e, Arg_GetBool(args, 2));
}

// The unit is always read from index 4, the last of five arguments, so this fits only built-ins
// laid out like the delay and the interval.
bool UnitArg(RValue* args, int32_t* unit) {
    *unit = Arg_GetInt32(args, 4);
    // Exactly two units are accepted; any other number is reported, and the caller returns without
    // touching the emitter.
    if (*unit == PARTICLE_UNIT_SECONDS || *unit == PARTICLE_UNIT_FRAMES) return true;
    RuntimeError_Report("%s invalid argument %d expecting a time source unit", Name(), 5);
    return false;
}

void F_PartEmitterDelay(RValue&, CInstance*, CInstance*, int, RValue* args) {
    EMITTER_OR_RETURN(s, e);
    int32_t unit;
    // The unit is checked before the two times are read, although the script passes it after them.
    if (!UnitArg(args, &unit)) return;
    ParticleEmitter_SetDelay(s, e, unit, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
}

void F_PartEmitterInterval(RValue&, CInstance*, CInstance*, int, RValue* args) {
    EMITTER_OR_RETURN(s, e);
    int32_t unit;
    if (!UnitArg(args, &unit)) return;
    // The engine takes the unit ahead of the two times, so the script's (s, e, 1, 2, unit) becomes
    // (s, e, unit, 1, 2).
    ParticleEmitter_SetInterval(s, e, unit, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
}

#undef EMITTER_OR_RETURN

// ---- Effects ----

// kind, x, y, size, colour from argument `first` on.
void CreateEffect(int32_t system, RValue* args, int first) {
    // The engine takes the position last, so the arguments are picked out of order. With `first` =
    // 1 the kind is argument 1, x and y are 2 and 3, the size is 4 and the colour is 5. With
    // `first` = 0 each index is one lower.
    Effect_Create(system, Arg_GetInt32(args, first), Arg_GetInt32(args, first + 3), Arg_GetInt32(args, first + 4),
                  Arg_GetFloat(args, first + 1), Arg_GetFloat(args, first + 2));
}

void F_EffectCreateBelow(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // Must come before the system is fetched, since the index that is fetched goes straight into
    // the effect call.
    Effect_EnsureSystems();
    CreateEffect(Effect_BelowSystem(), args, 0);
}

void F_EffectCreateAbove(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // The same order as for the effects below: the systems are ensured, then the upper one is
    // asked for.
    Effect_EnsureSystems();
    CreateEffect(Effect_AboveSystem(), args, 0);
}

// The layer's own effect system, made (not persistent) when it has none.
void CreateOnLayer(CLayer* layer, RValue* args) {
    // Asks whether the stored system exists instead of testing for a marker value, so an index
    // whose system is gone also leads to a new one. The new index is stored on the layer, and
    // later effects there share that system. `layer` must not be null.
    if (!ParticleSystem_Exists(layer->m_effectSystem)) layer->m_effectSystem = ParticleSystem_Create(layer->m_id, false);
    // Starts at argument 1 because argument 0 named the layer or the depth.
    CreateEffect(layer->m_effectSystem, args, 1);
}

void F_EffectCreateLayer(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CRoom* room = Layer_GetTargetRoom();
    // Does its own lookup by name or id instead of calling LayerArg, so a missing layer gives the
    // fixed text below, without the built-in's name or an argument number.
    CLayer* layer = RValue_IsString(&args[0]) ? Layer_FindByName(room, Arg_GetString(args, 0))
                                              : Layer_FindById(room, Arg_GetRefTyped(args, 0, REFKIND_LAYER, false));
    if (layer == nullptr) {
        RuntimeError_Report("Specified layer does not exist");
        return;
    }
    CreateOnLayer(layer, args);
}

void F_EffectCreateDepth(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CRoom* room = Layer_GetTargetRoom();
    // Without a target room there is nowhere to find or make a layer, so the call ends without a
    // report.
    if (room == nullptr) return;
    const int32_t depth = Arg_GetInt32(args, 0);
    CLayer* layer = Layer_FindAtDepth(room, depth, true);
    // A layer is made only when the search at this depth finds none, so an existing one is used
    // where possible.
    if (layer == nullptr) layer = Layer_CreateDynamic(room, depth);
    CreateOnLayer(layer, args);
}

void F_EffectClear(RValue&, CInstance*, CInstance*, int, RValue*) { Effect_Clear(); }

// Where a name has a color and a colour spelling, both point to one handler, so a change to either
// entry must be made to the other. The third column must cover the highest argument read: the
// emitter region reads up to args[7] and so has 8. The two entries with -1 take a varying number
// and look at `argc` themselves.
constexpr BuiltinTableEntry PARTICLE_BUILTINS[] = {
    {"part_type_create", F_PartTypeCreate, 0},
    {"part_type_destroy", F_PartTypeDestroy, 1},
    {"part_type_exists", F_PartTypeExists, 1},
    {"part_type_clear", F_PartTypeClear, 1},
    {"part_type_shape", F_PartTypeShape, 2},
    {"part_type_sprite", F_PartTypeSprite, 5},
    {"part_type_subimage", F_PartTypeSubimage, 2},
    {"part_type_size", F_PartTypeFour<ParticleType_SetSize>, 5},
    {"part_type_size_x", F_PartTypeFour<ParticleType_SetSizeX>, 5},
    {"part_type_size_y", F_PartTypeFour<ParticleType_SetSizeY>, 5},
    {"part_type_scale", F_PartTypeScale, 3},
    {"part_type_life", F_PartTypeLife, 3},
    {"part_type_step", F_PartTypeStep, 3},
    {"part_type_death", F_PartTypeDeath, 3},
    {"part_type_speed", F_PartTypeFour<ParticleType_SetSpeed>, 5},
    {"part_type_direction", F_PartTypeFour<ParticleType_SetDirection>, 5},
    {"part_type_orientation", F_PartTypeOrientation, 6},
    {"part_type_gravity", F_PartTypeGravity, 3},
    {"part_type_color_mix", F_PartTypeColourMix, 3},
    {"part_type_colour_mix", F_PartTypeColourMix, 3},
    {"part_type_color_rgb", F_PartTypeColourRGB, 7},
    {"part_type_colour_rgb", F_PartTypeColourRGB, 7},
    {"part_type_color_hsv", F_PartTypeColourHSV, 7},
    {"part_type_colour_hsv", F_PartTypeColourHSV, 7},
    {"part_type_color1", F_PartTypeColour1, 2},
    {"part_type_colour1", F_PartTypeColour1, 2},
    {"part_type_color2", F_PartTypeColour2, 3},
    {"part_type_colour2", F_PartTypeColour2, 3},
    {"part_type_color3", F_PartTypeColour3, 4},
    {"part_type_colour3", F_PartTypeColour3, 4},
    {"part_type_alpha1", F_PartTypeAlpha1, 2},
    {"part_type_alpha2", F_PartTypeAlpha2, 3},
    {"part_type_alpha3", F_PartTypeAlpha3, 4},
    {"part_type_blend", F_PartTypeBlend, 2},
    {"part_system_create", F_PartSystemCreate, -1},
    {"part_system_create_layer", F_PartSystemCreateLayer, -1},
    {"part_system_destroy", F_PartSystemDestroy, 1},
    {"part_system_exists", F_PartSystemExists, 1},
    {"part_system_clear", F_PartSystemClear, 1},
    {"part_system_draw_order", F_PartSystemDrawOrder, 2},
    {"part_system_depth", F_PartSystemDepth, 2},
    {"part_system_color", F_PartSystemColour, 3},
    {"part_system_colour", F_PartSystemColour, 3},
    {"part_system_position", F_PartSystemPosition, 3},
    {"part_system_angle", F_PartSystemAngle, 2},
    {"part_system_automatic_update", F_PartSystemAutoUpdate, 2},
    {"part_system_automatic_draw", F_PartSystemAutoDraw, 2},
    {"part_system_update", F_PartSystemUpdate, 1},
    {"part_system_drawit", F_PartSystemDrawIt, 1},
    {"part_system_get_layer", F_PartSystemGetLayer, 1},
    {"part_system_layer", F_PartSystemLayer, 2},
    {"part_system_global_space", F_PartSystemGlobalSpace, 2},
    {"part_system_get_info", F_PartSystemGetInfo, 1},
    {"particle_get_info", F_ParticleGetInfo, 1},
    {"particle_exists", F_ParticleExists, 1},
    {"part_particles_create", F_PartParticlesCreate, 5},
    {"part_particles_create_color", F_PartParticlesCreateColour, 6},
    {"part_particles_create_colour", F_PartParticlesCreateColour, 6},
    {"part_particles_burst", F_PartParticlesBurst, 4},
    {"part_particles_clear", F_PartParticlesClear, 1},
    {"part_particles_count", F_PartParticlesCount, 1},
    {"part_emitter_create", F_PartEmitterCreate, 1},
    {"part_emitter_destroy", F_PartEmitterDestroy, 2},
    {"part_emitter_destroy_all", F_PartEmitterDestroyAll, 1},
    {"part_emitter_enable", F_PartEmitterEnable, 3},
    {"part_emitter_exists", F_PartEmitterExists, 2},
    {"part_emitter_clear", F_PartEmitterClear, 2},
    {"part_emitter_region", F_PartEmitterRegion, 8},
    {"part_emitter_burst", F_PartEmitterBurst, 4},
    {"part_emitter_stream", F_PartEmitterStream, 4},
    {"part_emitter_relative", F_PartEmitterRelative, 3},
    {"part_emitter_delay", F_PartEmitterDelay, 5},
    {"part_emitter_interval", F_PartEmitterInterval, 5},
    {"effect_create_below", F_EffectCreateBelow, 5},
    {"effect_create_above", F_EffectCreateAbove, 5},
    {"effect_create_layer", F_EffectCreateLayer, 6},
    {"effect_create_depth", F_EffectCreateDepth, 6},
    {"effect_clear", F_EffectClear, 0},
};

}  // namespace

// The table has static storage, so its entries stay valid for the whole run, even if the registry
// keeps pointers to them.
void Particle_RegisterBuiltins() { Builtin_RegisterTable(PARTICLE_BUILTINS); }
