// Instance records released on one thread and made on another: the
// collector's thread frees the records of destroyed instances while the main
// thread makes new ones. Every record handed out must be whole (all of it
// writable: the sanitizer build poisons waiting records) and held by one
// owner only, through batches larger than any list of waiting records, with
// releases racing the makes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "Files/Instance/CInstance.h"

namespace {

void* MakeRecord() { return CInstance::operator new(sizeof(CInstance), std::nothrow); }
void ReleaseRecord(void* record) { CInstance::operator delete(record, sizeof(CInstance)); }

// Whole and owned once: each record is filled with its owner's mark, and
// the marks are read back once every record was handed out.
int32_t Faults(const std::vector<void*>& records, unsigned char mark) {
    int32_t faults = 0;
    std::set<void*> distinct;
    for (void* record : records) {
        if (record == nullptr || !distinct.insert(record).second) ++faults;
    }
    for (void* record : records) {
        if (record == nullptr) continue;
        const auto* bytes = static_cast<const unsigned char*>(record);
        for (std::size_t i = 0; i < sizeof(CInstance); ++i) {
            if (bytes[i] != mark) {
                ++faults;
                break;
            }
        }
    }
    return faults;
}

std::vector<void*> MakeMarked(int32_t count, unsigned char mark) {
    std::vector<void*> records;
    for (int32_t i = 0; i < count; ++i) {
        void* record = MakeRecord();
        if (record != nullptr) std::memset(record, mark, sizeof(CInstance));
        records.push_back(record);
    }
    return records;
}

TEST(InstanceRecords, RecordsReleasedOnAnotherThreadAreHandedOutWholeAndOnce) {
    struct Case {
        const char* what;
        int32_t count;
    };
    // A few, a frame's churn, and more than the waiting records may number.
    const Case cases[] = {{"a few", 50}, {"a frame's churn", 10000}, {"more than are kept", 40000}};
    for (const Case& c : cases) {
        std::vector<void*> first = MakeMarked(c.count, 0x11);
        EXPECT_EQ(Faults(first, 0x11), 0) << c.what << ": made before any release";
        // Released on another thread while this one makes the next batch.
        std::atomic<int32_t> released{0};
        std::thread releaser([&] {
            for (void* record : first) {
                ReleaseRecord(record);
                released.fetch_add(1, std::memory_order_release);
            }
        });
        std::vector<void*> second = MakeMarked(c.count / 2, 0x22);
        while (released.load(std::memory_order_acquire) < c.count) std::this_thread::yield();
        releaser.join();
        std::vector<void*> rest = MakeMarked(c.count - c.count / 2, 0x22);
        second.insert(second.end(), rest.begin(), rest.end());
        EXPECT_EQ(Faults(second, 0x22), 0) << c.what << ": made while and after the first were released";
        // Released here, then made again here.
        for (void* record : second) ReleaseRecord(record);
        std::vector<void*> third = MakeMarked(c.count, 0x33);
        EXPECT_EQ(Faults(third, 0x33), 0) << c.what << ": made after a release on the same thread";
        for (void* record : third) ReleaseRecord(record);
    }
}

}  // namespace
