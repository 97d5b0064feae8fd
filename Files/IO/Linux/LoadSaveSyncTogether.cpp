/*
 * Spreads blocking disk calls over several threads and tells whether all of them succeeded.
 * File_SyncTogether hands File_DoTogether a function that opens, syncs and closes one item, and
 * the sync itself goes through the replaceable call in s_syncTogetherCall.
 */
#include "Files/IO/Linux/LoadSaveSyncTogether.h"
#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

int RealSyncCall(int fd, bool directory) { return directory ? fsync(fd) : fdatasync(fd); }

std::atomic<FileSyncCall> s_syncTogetherCall{RealSyncCall};

// Threads at work at once. Measured on ext4 with 1,000 small files: 4
// threads wait for about a third longer than 16 on the syncs, and more than
// 16 gain nothing.
constexpr size_t kSyncTogetherThreads = 16;

bool SyncTogetherItem(int directoryFd, const FileToSync& item) {
    const int flags = item.directory ? O_RDONLY | O_DIRECTORY | O_CLOEXEC : O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
    const int fd = openat(directoryFd, item.name.c_str(), flags);
    if (fd < 0) return false;
    const bool synced = File_SyncDescriptor(fd, item.directory);
    // close stands first so that the descriptor is released even when the sync failed.
    return close(fd) == 0 && synced;
}

}  // namespace

FileSyncCall File_SetSyncCall(FileSyncCall call) {
    return s_syncTogetherCall.exchange(call != nullptr ? call : RealSyncCall);
}

bool File_SyncDescriptor(int fd, bool directory) { return s_syncTogetherCall.load()(fd, directory) == 0; }

// Offset 0 with length 0 means the whole file, from its start to its end.
void File_StartWriteBack(int fd) { sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }

bool File_DoTogether(size_t count, const std::function<bool(size_t)>& work) {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    const auto share = [&] {
        // Each index is drawn once by whichever thread is free, so the caller alone gets through
        // them all if no helper started. work must bear being called from several threads at once.
        for (size_t i; (i = next.fetch_add(1)) < count;) {
            if (!work(i)) failed.store(true);
        }
    };
    std::vector<std::thread> helpers;
    // The caller is one of the threads: 5 items take 4 helpers, 1,000 take 15. The test for 0
    // keeps the unsigned subtraction from wrapping.
    const size_t wanted = std::min(count, kSyncTogetherThreads) - (count == 0 ? 0 : 1);
    for (size_t i = 0; i < wanted; ++i) {
        try {
            helpers.emplace_back(share);
        } catch (const std::system_error&) {
            break;  // the threads already started and this one do the rest
        }
    }
    share();
    // The helpers use this call's locals by reference, so it must not return before they end.
    for (std::thread& helper : helpers) helper.join();
    return !failed.load();
}

bool File_SyncTogether(int directoryFd, const std::vector<FileToSync>& items) {
    return File_DoTogether(items.size(), [&](size_t i) { return SyncTogetherItem(directoryFd, items[i]); });
}
