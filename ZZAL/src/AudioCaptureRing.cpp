/*
 * Passes bytes between two threads through a pair of indices that wrap at the capacity. Write and
 * Read mirror each other: each asks how much can move, copies it in up to two pieces, then
 * advances its own index. The mutex guards the indices and not the copying, so a second writer or
 * reader would break the scheme.
 */
#include "ZZAL/src/AudioCaptureRing.h"
#include "ZZAL/src/ZZALHost.h"
#include <algorithm>
#include <cstring>

bool AudioCaptureRing_Init(AudioCaptureRing& ring, uint64_t capacity) {
    AudioMutex_Create(ring.mutex);
    ring.storage = capacity ? static_cast<uint8_t*>(ZZAL_Alloc(capacity)) : nullptr;
    ring.capacity = ring.storage ? capacity : 0;
    ring.readIndex = 0;
    ring.writeIndex = 0;
    return ring.storage != nullptr;
}

void AudioCaptureRing_Free(AudioCaptureRing& ring) {
    // Both sides must be finished with the ring by now, since their copies run outside the lock.
    ZZAL_Free(ring.storage);
    ring.storage = nullptr;
    ring.capacity = 0;
    AudioMutex_Destroy(ring.mutex);
}

uint64_t AudioCaptureRing_Available(AudioCaptureRing& ring) {
    if (ring.capacity == 0) return 0;
    AudioMutexLock hold(ring.mutex);
    // With capacity 8, read 6 and write 2 this is (8 + 2 - 6) % 8 = 4.
    return (ring.capacity + ring.writeIndex - ring.readIndex) % ring.capacity;
}

uint64_t AudioCaptureRing_FreeSpace(AudioCaptureRing& ring) {
    if (ring.capacity == 0) return 0;
    AudioMutexLock hold(ring.mutex);
    // The same indices give (8 + 6 - 2 - 1) % 8 = 3, and 4 + 3 = 7; without the spare byte a full
    // ring would have equal indices and look empty.
    return (ring.capacity + ring.readIndex - ring.writeIndex - 1) % ring.capacity;
}

// The space and the count are taken under the lock, which is then let go
// for the copy: only this side moves its own index, so the bytes it copies
// cannot be touched by the other side meanwhile.
uint64_t AudioCaptureRing_Write(AudioCaptureRing& ring, const void* bytes, uint64_t length) {
    uint64_t n = std::min(AudioCaptureRing_FreeSpace(ring), length);
    if (n == 0) return 0;
    uint64_t at;
    {
        AudioMutexLock hold(ring.mutex);
        at = ring.writeIndex;
    }
    // A run that meets the end goes on at the start: 4 bytes from index 6 of 8 split into 2 and 2.
    uint64_t first = std::min(n, ring.capacity - at);
    memcpy(ring.storage + at, bytes, first);
    memcpy(ring.storage, static_cast<const uint8_t*>(bytes) + first, n - first);
    AudioMutexLock hold(ring.mutex);
    // Moved only after the copy, so the reader never counts bytes that are still being written.
    ring.writeIndex = static_cast<int32_t>((at + n) % ring.capacity);
    return n;
}

uint64_t AudioCaptureRing_Read(AudioCaptureRing& ring, void* destination, uint64_t length) {
    uint64_t n = std::min(AudioCaptureRing_Available(ring), length);
    if (n == 0) return 0;
    uint64_t at;
    {
        AudioMutexLock hold(ring.mutex);
        at = ring.readIndex;
    }
    uint64_t first = std::min(n, ring.capacity - at);
    memcpy(destination, ring.storage + at, first);
    memcpy(static_cast<uint8_t*>(destination) + first, ring.storage, n - first);
    AudioMutexLock hold(ring.mutex);
    // Until this moves, the writer sees the bytes as occupied and cannot overwrite them during the
    // copy.
    ring.readIndex = static_cast<int32_t>((at + n) % ring.capacity);
    return n;
}
