#pragma once
// Making many files durable at once without syncing the whole file system,
// which would also wait for every dirty page of every other program, and
// without waiting for one commit of the file system's log per file.
//
// Each file still gets its own fdatasync (fsync for a directory), so each is
// on the disk by that call's own promise, whatever the file system does with
// the others. The writer starts each file's write-back as soon as its bytes
// are written (File_StartWriteBack), and the calls are then issued from
// several threads at once: the waits overlap, and a journalling file system
// answers the calls that arrive together with one commit of its log.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct FileToSync {
    std::string name;  // relative to the directory the batch is given
    bool directory = false;
};

// Opens each item below the directory open as directoryFd and syncs it; a
// regular file is opened without following a link. True when every item
// was opened and synced; false when any was not (the others are still
// synced).
bool File_SyncTogether(int directoryFd, const std::vector<FileToSync>& items);

// Runs work(i) for every i below count, on several threads at once (the
// caller's among them), for calls that mostly wait on the disk: syncs, and
// renames over files whose blocks are freed (on some disks, discarded one
// request at a time) as their last name goes. True when every call gave
// true. Threads that cannot be started leave their share to the others.
bool File_DoTogether(size_t count, const std::function<bool(size_t)>& work);

// Asks the kernel to start writing an open file's bytes to the disk without
// waiting for them; a hint only, durability is still the later sync's.
void File_StartWriteBack(int fd);

// The call that makes one open descriptor durable: 0 on success, -1 with
// errno set on failure. The real one is fdatasync for files and fsync for
// directories; a test puts a failing one in place to see a refused sync told
// as a failed write. Returns the call in place before; nullptr puts the real
// one back. Set it only while no batch runs.
using FileSyncCall = int (*)(int fd, bool directory);
FileSyncCall File_SetSyncCall(FileSyncCall call);
// Syncs one descriptor through the call in place.
bool File_SyncDescriptor(int fd, bool directory);
