/*
 * Marks the test's thread as the main one, then checks that a worker fails the query and gets a
 * report on stdout for each check.
 */
#include "Quoxel.h"
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

TEST(MainThread, OnlyTheMarkedThreadPassesTheCheck) {
    MarkMainThread();
    EXPECT_TRUE(IsMainThread());
    testing::internal::CaptureStdout();
    CheckMainThread("on main");
    // Starts as true, so a false afterwards can only come from the worker.
    bool workerIsMain = true;
    std::thread worker([&] {
        workerIsMain = IsMainThread();
        CheckMainThread("from a worker");
        CheckMainThread("again");
    });
    worker.join();
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(workerIsMain);
    EXPECT_EQ(log,
              "THREAD SAFETY ERROR, this code can only be executed on the main thread:\nfrom a worker\n"
              "THREAD SAFETY ERROR, this code can only be executed on the main thread:\nagain\n");
}

}  // namespace
