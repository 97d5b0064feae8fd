// The buffer tests run on a thread marked as the main thread, with the
// buffer built-ins registered once.
#include <gtest/gtest.h>

#include "Files/Buffer/Buffer.h"
#include "Quoxel.h"

namespace {
class BufferEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        MarkMainThread();
        InitBufferFunctions();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new BufferEnvironment);
}  // namespace
