#pragma once
// Background archive work on the job workers. Each job is counted from the
// moment it is queued until it has posted its result, so that shutdown can
// wait for the files it is writing.

using ZipJobRun = void (*)(void* job);
using ZipJobDrop = void (*)(void* job);

// Queues run(job) on a worker; drop(job) instead when the workers are shut
// down first. False (nothing queued) when no worker can take it.
bool ZipJob_Queue(ZipJobRun run, ZipJobDrop drop, void* job);
