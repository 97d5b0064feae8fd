#pragma once
// The particle engine: the table of particle types, the table of systems with
// their emitters and layer elements, emission and the per-frame step, drawing,
// the particle-system assets of the game file and room changes. Handles are
// slot numbers; every routine here silently ignores a slot outside its table
// or an empty one (the built-ins check their arguments and report).
//
// Randomness comes from the shared generator in a fixed order, so a seeded
// game replays the same particles.
#include <cstdint>

#include "Files/Particle/Particle.h"
#include "Files/Particle/Particle_Structs.h"

class CRoom;
struct CLayerParticleElement;

// ---- Particle types ----
int32_t ParticleType_Create();
bool ParticleType_Exists(int32_t index);
CParticleType* ParticleType_Get(int32_t index);  // null for a bad slot
// Back to the defaults, except the additive flag and colour parameters 4 to 6.
void ParticleType_Clear(int32_t index);
void ParticleType_Destroy(int32_t index);
int32_t ParticleType_Count();
// The number of used slots; the last used index (-1 for none) and the table size.
int32_t ParticleType_UsageStats(int32_t* lastUsed, int32_t* tableSize);
void ParticleType_SetShape(int32_t index, int32_t shape);
void ParticleType_SetSprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_SetSubimage(int32_t index, int32_t subimage);
void ParticleType_SetSize(int32_t index, float min, float max, float increment, float wiggle);
void ParticleType_SetSizeX(int32_t index, float min, float max, float increment, float wiggle);
void ParticleType_SetSizeY(int32_t index, float min, float max, float increment, float wiggle);
void ParticleType_SetScale(int32_t index, float xScale, float yScale);
void ParticleType_SetLife(int32_t index, int32_t min, int32_t max);
void ParticleType_SetStep(int32_t index, int32_t number, int32_t type);
void ParticleType_SetDeath(int32_t index, int32_t number, int32_t type);
void ParticleType_SetSpeed(int32_t index, float min, float max, float increment, float wiggle);
void ParticleType_SetDirection(int32_t index, float min, float max, float increment, float wiggle);
void ParticleType_SetOrientation(int32_t index, float min, float max, float increment, float wiggle, bool relative);
void ParticleType_SetGravity(int32_t index, float amount, float direction);
void ParticleType_SetColour1(int32_t index, int32_t colour);
void ParticleType_SetColour2(int32_t index, int32_t colour1, int32_t colour2);
void ParticleType_SetColour3(int32_t index, int32_t colour1, int32_t colour2, int32_t colour3);
void ParticleType_SetColourRGB(int32_t index, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                               int32_t bmax);
void ParticleType_SetColourHSV(int32_t index, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                               int32_t vmax);
void ParticleType_SetColourMix(int32_t index, int32_t colour1, int32_t colour2);
void ParticleType_SetAlpha1(int32_t index, float alpha);
void ParticleType_SetAlpha2(int32_t index, float alpha1, float alpha2);
void ParticleType_SetAlpha3(int32_t index, float alpha1, float alpha2, float alpha3);
void ParticleType_SetBlend(int32_t index, bool additive);

// ---- Systems ----
// layerId -1: on the dynamic layer at depth 0 of the current room. -1 when
// the target room or the layer is missing.
int32_t ParticleSystem_Create(int32_t layerId, bool persistent);
// For an element already placed (a room's, or one made above).
int32_t ParticleSystem_CreateWithElement(int32_t layerId, bool persistent, CLayerParticleElement* element);
CParticleSystem* ParticleSystem_Get(int32_t index);  // null for a bad slot
bool ParticleSystem_Exists(int32_t index);
int32_t ParticleSystem_Count();
int32_t ParticleSystem_UsageStats(int32_t* lastUsed, int32_t* tableSize);
void ParticleSystem_Reset(int32_t index, bool moveToDepthZero);
void ParticleSystem_Destroy(int32_t index);
void ParticleSystem_DestroyAll();
void ParticleSystem_ClearParticles(int32_t index);
int32_t ParticleSystem_ParticleCount(int32_t index);
int32_t ParticleSystem_GetLayer(int32_t index);
void ParticleSystem_SetLayer(int32_t index, int32_t layerId);
// Stores the depth; the element moves once after the pass under way.
void ParticleSystem_SetDepth(int32_t index, float depth);
void ParticleSystem_RefreshLayerElement(int32_t index);
// The frame loop's list of systems whose depth changed: each gets its
// element again, then the list is empty.
void ParticleSystem_ProcessDepthChanges();
void ParticleSystem_SetPosition(int32_t index, float x, float y);
void ParticleSystem_SetAngle(int32_t index, float angle);
void ParticleSystem_SetColour(int32_t index, int32_t colour, float alpha);
void ParticleSystem_SetDrawOrder(int32_t index, bool oldToNew);
void ParticleSystem_SetGlobalSpace(int32_t index, bool on);
void ParticleSystem_SetAutoUpdate(int32_t index, bool on);
void ParticleSystem_SetAutoDraw(int32_t index, bool on);
void ParticleSystem_SetMatrix(int32_t index, const float* matrix);
// The number of emitters in use over every system.
int32_t ParticleEmitter_InUseCount();

// ---- Emitters ----
int32_t ParticleEmitter_Create(int32_t system);
CParticleEmitter* ParticleEmitter_Get(int32_t system, int32_t emitter);  // any record of the array
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Enable(int32_t system, int32_t emitter, bool enabled);
void ParticleEmitter_SetRelative(int32_t system, int32_t emitter, bool relative);
void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution);
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, float number);
void ParticleEmitter_SetDelay(int32_t system, int32_t emitter, int32_t unit, float min, float max);
void ParticleEmitter_SetInterval(int32_t system, int32_t emitter, int32_t unit, float min, float max);
void ParticleEmitter_ResetDelay(CParticleEmitter* emitter);
void ParticleEmitter_ResetInterval(CParticleEmitter* emitter);

// ---- Simulation ----
float Particle_RandomInRange(int32_t distribution, float min, float max);
void Particle_Init(const CParticleSystem* system, int32_t type, CParticle* particle, float x, float y);
void Particle_UpdateColour(CParticle* particle);
void ParticleEmitter_Emit(int32_t system, int32_t emitter, int32_t shape, int32_t distribution, int32_t type,
                          float xmin, float ymin, float width, float height, float number);
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, float number);
void ParticleSystem_CreateParticles(int32_t system, int32_t type, int32_t number, float x, float y);
void ParticleSystem_CreateParticlesColour(int32_t system, int32_t type, int32_t colour, int32_t number, float x,
                                          float y);
void ParticleEmitter_CreateParticles(int32_t system, int32_t emitter, int32_t type, int32_t number,
                                     bool forceColour, int32_t colour, float x, float y);
// One step of every enabled emitter: life, motion, look, then its timing.
void ParticleSystem_Update(int32_t index);
void ParticleSystem_UpdateAll();

// ---- Drawing ----
void ParticleSystem_Draw(int32_t index, int32_t colour, float alpha);
void ParticleEmitter_Draw(int32_t system, int32_t emitter, int32_t first, int32_t end, int32_t step, int32_t colour,
                          float alpha);
// part_system_drawit: at the system's position and angle, untinted.
void ParticleSystem_DrawIt(int32_t index);
// A room's particle element at its depth (the layer pass): the element's
// offset, scale, angle, colour and alpha over the system's own.
void Layer_DrawParticleSystem(const CLayerParticleElement* element);

// ---- Assets and rooms ----
// The PSEM and PSYS chunk bodies; records lie at offsets into the game image.
// False, with the damage reported, when a count, offset or index leaves its
// chunk, the file or the emitter-asset table.
bool ParticleEmitterAsset_Load(const uint8_t* body, uint32_t size);
bool ParticleSystemAsset_Load(const uint8_t* body, uint32_t size);
void ParticleAssets_Free();
bool ParticleSystemAsset_Exists(int32_t index);
int32_t ParticleSystemAsset_Count();
const CParticleSystemAsset* ParticleSystemAsset_Get(int32_t index);
const CParticleEmitterAsset* ParticleEmitterAsset_Get(int32_t index);
// A live system made from the asset, on a layer or for an element; -1 on failure.
int32_t ParticleSystemAsset_CreateInstance(int32_t asset, int32_t layerId, bool persistent,
                                           CLayerParticleElement* element);
void ParticleSystem_BurstAsset(int32_t system, int32_t asset, float x, float y);
void Particle_RoomEnd();
void Particle_RoomStart();

// ---- Built-in effects ----
// Forgets the effect types (the type table was freed); they are made again.
void Effect_TypesFreed();
void Effect_Clear();
// kind 0..11, size 0 small, 2 large, else medium.
void Effect_Create(int32_t system, int32_t kind, int32_t size, int32_t colour, float x, float y);
float Effect_SpeedFactor();
int32_t Effect_BelowSystem();
int32_t Effect_AboveSystem();
void Effect_EnsureSystems();
