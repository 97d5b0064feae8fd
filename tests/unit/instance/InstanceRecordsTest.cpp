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

// A thread that makes instances keeps the records it releases past its own
// stack for itself; when it ends they go back, none lost (the sanitizer
// build's leak check counts a record left behind by an ended thread) and
// none handed out twice to the threads that go on making records.
TEST(InstanceRecords, RecordsKeptByAThreadThatEndsAreGivenBack) {
    const int32_t counts[] = {50, 1000, 20000};
    for (int32_t count : counts) {
        std::vector<void*> kept;
        std::thread maker([&] {
            std::vector<void*> made = MakeMarked(count, 0x44);
            EXPECT_EQ(Faults(made, 0x44), 0) << count << " made on the thread";
            for (void* record : made) ReleaseRecord(record);
            // Made again from what the thread kept, then kept past its end.
            kept = MakeMarked(count / 2, 0x55);
        });
        maker.join();
        EXPECT_EQ(Faults(kept, 0x55), 0) << count << " made again on the thread";
        std::vector<void*> here = MakeMarked(count, 0x66);
        EXPECT_EQ(Faults(here, 0x66), 0) << count << " made here after the thread ended";
        const std::set<void*> keptSet(kept.begin(), kept.end());
        int32_t shared = 0;
        for (void* record : here) shared += keptSet.count(record) != 0 ? 1 : 0;
        EXPECT_EQ(shared, 0) << count << ": records held by both threads";
        for (void* record : kept) ReleaseRecord(record);
        for (void* record : here) ReleaseRecord(record);
    }
}

}  // namespace
