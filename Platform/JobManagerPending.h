#pragma once
// Temporary stand-in for the job manager the start-up creates in every pass.

class JobManager {
public:
    JobManager();
    void Init();
    void Start();
};
// The job manager of the current pass.
extern JobManager* g_JobManager;
