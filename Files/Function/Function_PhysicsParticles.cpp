// Stand-in until the particle system lands: every physics particle built-in
// is registered under its final name and count and does nothing, so the
// table of physics built-ins has its final ids.
#include "Files/Function/Function_Physics.h"

namespace physics_builtins {
PHYSICS_BUILTIN(F_ParticleStandIn) {}
}  // namespace physics_builtins
