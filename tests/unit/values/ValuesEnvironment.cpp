// Runs every values test on a thread marked as the main thread, as the
// runner's start-up does.
#include <gtest/gtest.h>

#include "Quoxel.h"

namespace {
class ValuesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { MarkMainThread(); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ValuesEnvironment);
}  // namespace
