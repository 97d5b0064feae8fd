#pragma once
// The physics built-ins' routines, split over the world and body file, the
// joints file and the particles file, and registered by the one table in
// Function_Physics.cpp in the order that fixes their ids.
#include <cstdint>

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;
struct RValue;

// Every routine has the one built-in signature; most read only some of it.
#define PHYSICS_BUILTIN(name)                                                                           \
    void name([[maybe_unused]] RValue& result, [[maybe_unused]] CInstance* self,                        \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, [[maybe_unused]] RValue* args)

namespace physics_builtins {
// Messages shared by the built-ins.
inline constexpr const char* kNoWorld = "The current room does not have a physics world representation";
inline constexpr const char* kNoFixture = "The physics fixture does not exist";
inline constexpr const char* kNoBody = "The instance does not have an associated physics representation";

// The calling instance's body, or null.
CPhysicsObject* SelfBody(CInstance* self);

// Function_PhysicsJoints.cpp
PHYSICS_BUILTIN(F_JointDistanceCreate);
PHYSICS_BUILTIN(F_JointRopeCreate);
PHYSICS_BUILTIN(F_JointRevoluteCreate);
PHYSICS_BUILTIN(F_JointPrismaticCreate);
PHYSICS_BUILTIN(F_JointPulleyCreate);
PHYSICS_BUILTIN(F_JointWheelCreate);
PHYSICS_BUILTIN(F_JointGearCreate);
PHYSICS_BUILTIN(F_JointWeldCreate);
PHYSICS_BUILTIN(F_JointFrictionCreate);
PHYSICS_BUILTIN(F_JointEnableMotor);
PHYSICS_BUILTIN(F_JointGetValue);
PHYSICS_BUILTIN(F_JointSetValue);
PHYSICS_BUILTIN(F_JointDelete);

// Function_PhysicsParticles.cpp: the particle built-ins.
PHYSICS_BUILTIN(F_ParticleDraw);
PHYSICS_BUILTIN(F_ParticleDrawExt);
PHYSICS_BUILTIN(F_ParticleCreate);
PHYSICS_BUILTIN(F_ParticleDelete);
PHYSICS_BUILTIN(F_ParticleSetFlags);
PHYSICS_BUILTIN(F_ParticleSetCategoryFlags);
PHYSICS_BUILTIN(F_ParticleDeleteRegionCircle);
PHYSICS_BUILTIN(F_ParticleDeleteRegionBox);
PHYSICS_BUILTIN(F_ParticleGroupBegin);
PHYSICS_BUILTIN(F_ParticleGroupCircle);
PHYSICS_BUILTIN(F_ParticleGroupBox);
PHYSICS_BUILTIN(F_ParticleGroupPolygon);
PHYSICS_BUILTIN(F_ParticleGroupAddPoint);
PHYSICS_BUILTIN(F_ParticleGroupEnd);
PHYSICS_BUILTIN(F_ParticleGroupJoin);
PHYSICS_BUILTIN(F_ParticleGroupDelete);
PHYSICS_BUILTIN(F_ParticleGroupCount);
PHYSICS_BUILTIN(F_ParticleGroupGetMass);
PHYSICS_BUILTIN(F_ParticleGroupGetInertia);
PHYSICS_BUILTIN(F_ParticleGroupGetCentreX);
PHYSICS_BUILTIN(F_ParticleGroupGetCentreY);
PHYSICS_BUILTIN(F_ParticleGroupGetVelX);
PHYSICS_BUILTIN(F_ParticleGroupGetVelY);
PHYSICS_BUILTIN(F_ParticleGroupGetAngVel);
PHYSICS_BUILTIN(F_ParticleGroupGetX);
PHYSICS_BUILTIN(F_ParticleGroupGetY);
PHYSICS_BUILTIN(F_ParticleGroupGetAngle);
PHYSICS_BUILTIN(F_ParticleGetGroupFlags);
PHYSICS_BUILTIN(F_ParticleSetGroupFlags);
PHYSICS_BUILTIN(F_ParticleGetData);
PHYSICS_BUILTIN(F_ParticleGetDataParticle);
PHYSICS_BUILTIN(F_ParticleGroupGetData);
PHYSICS_BUILTIN(F_ParticleDeleteRegionPoly);
PHYSICS_BUILTIN(F_ParticleCount);
PHYSICS_BUILTIN(F_ParticleGetMaxCount);
PHYSICS_BUILTIN(F_ParticleGetRadius);
PHYSICS_BUILTIN(F_ParticleGetDensity);
PHYSICS_BUILTIN(F_ParticleGetDamping);
PHYSICS_BUILTIN(F_ParticleGetGravityScale);
PHYSICS_BUILTIN(F_ParticleSetMaxCount);
PHYSICS_BUILTIN(F_ParticleSetRadius);
PHYSICS_BUILTIN(F_ParticleSetDensity);
PHYSICS_BUILTIN(F_ParticleSetDamping);
PHYSICS_BUILTIN(F_ParticleSetGravityScale);
}  // namespace physics_builtins
