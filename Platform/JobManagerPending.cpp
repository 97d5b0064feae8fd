// No worker threads exist yet: jobs cannot be queued.
#include "Platform/JobManagerPending.h"

JobManager::JobManager() = default;
void JobManager::Init() {}
void JobManager::Start() {}
JobManager* g_JobManager = nullptr;
