#include "multiplayer/RollbackConstants.h"

const char* const Rollback_StateNames[3] = {"INTERRUPTED", "RESUMED", "DISCONNECTED"};

// The service has a test, a staging and a production pair; only production
// is ever used. No public service exists for this runner, so the hosts lie
// under the reserved .invalid domain and fail to resolve.
RollbackServiceHosts Rollback_ServiceHosts = {"api.rollback.quoxel.invalid", "rollback.quoxel.invalid"};
