// Times small-cell allocation and release through the memory manager and
// through the system allocator with the same request pattern, and the growth
// of one block 16 bytes at a time, and prints the time per operation and the
// ratio (manager / system; below 1 is faster).
#include "Platform/MemoryManager.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kLive = 1024;   // blocks kept alive at once
constexpr int kRounds = 400;  // passes over the live set
constexpr int kThreadCounts[] = {1, 2, 4};

struct Allocator {
    void* (*alloc)(size_t);
    void (*release)(void*);
};

void* ManagerAlloc(size_t size) { return MemoryManager::Alloc(size, __FILE__, __LINE__, false); }
void ManagerFree(void* p) { MemoryManager::Free(p); }

// Replaces every block of the live set kRounds times, with request sizes
// cycling through the small classes; returns nanoseconds per alloc+free pair.
double Run(const Allocator& allocator, int threads) {
    auto body = [&allocator] {
        std::vector<void*> live(kLive, nullptr);
        static const size_t sizes[] = {8, 16, 24, 32, 48, 64, 100, 128, 200, 256, 400, 512};
        for (int round = 0; round < kRounds; ++round) {
            for (int i = 0; i < kLive; ++i) {
                if (live[i] != nullptr) allocator.release(live[i]);
                size_t size = sizes[(i + round) % 12];
                live[i] = allocator.alloc(size);
                std::memset(live[i], i, 8);
            }
        }
        for (void* p : live) allocator.release(p);
    };
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back(body);
    for (std::thread& worker : workers) worker.join();
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return ns / (double(kLive) * kRounds * threads);
}

// Grows one block from 16 bytes to kGrowBytes, 16 bytes a step, as an array
// filled from its first element does; returns nanoseconds per step.
constexpr uint64_t kGrowBytes = 16 << 20;

double Grow(void* (*resize)(void*, size_t), void (*release)(void*)) {
    auto start = std::chrono::steady_clock::now();
    void* p = nullptr;
    for (uint64_t size = 16; size <= kGrowBytes; size += 16) {
        p = resize(p, size);
        static_cast<uint8_t*>(p)[size - 1] = 1;
    }
    release(p);
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return ns / double(kGrowBytes / 16);
}

void* ManagerResize(void* p, size_t size) { return MemoryManager::ReAlloc(p, size, __FILE__, __LINE__); }

}  // namespace

int main() {
    MemoryManager::Init();
    const Allocator manager{ManagerAlloc, ManagerFree};
    const Allocator system{std::malloc, std::free};
    Run(manager, 1);  // warm-up: the pools make their pages once
    Run(system, 1);
    std::printf("small-cell alloc+free, %d live blocks, sizes 8..512 bytes\n", kLive);
    std::printf("%-8s %14s %14s %8s\n", "threads", "manager ns/op", "system ns/op", "ratio");
    for (int threads : kThreadCounts) {
        double managerNs = Run(manager, threads);
        double systemNs = Run(system, threads);
        std::printf("%-8d %14.1f %14.1f %8.2f\n", threads, managerNs, systemNs, managerNs / systemNs);
    }
    double managerGrow = Grow(ManagerResize, ManagerFree);
    double systemGrow = Grow(std::realloc, std::free);
    std::printf("\none block grown 16 bytes at a time to %llu MB\n", static_cast<unsigned long long>(kGrowBytes >> 20));
    std::printf("%-8s %14.1f %14.1f %8.2f\n", "ns/step", managerGrow, systemGrow, managerGrow / systemGrow);
    return 0;
}
