// What the hot path's test of the native stack answers in each state of the
// thread's bounds: never read, unreadable, and read with the stack pointer
// well above or well below the reserve's edge.
#include "Platform/NativeStack.h"
#include <gtest/gtest.h>

namespace {

TEST(NativeStack, TheInPlaceTestAnswersForEveryStateOfTheBounds) {
    const uintptr_t saved = t_NativeStackLow;
    constexpr unsigned long kReserve = 256 * 1024;
    // Far enough from the edge that the stack pointer's moves within this
    // test do not matter.
    constexpr uintptr_t kMargin = 64 * 1024;
    const uintptr_t at = NativeStack_At();
    const struct {
        const char* what;
        uintptr_t low;
        bool shortOfStack;
    } cases[] = {
        {"bounds never read: left to the full test", 0, true},
        {"bounds that could not be read: never short", 1, false},
        {"the reserve and a margin left below", at - kReserve - kMargin, false},
        {"less than the reserve left below", at - kReserve + kMargin, true},
        {"the stack's low end above the stack pointer", at + kMargin, true},
    };
    for (const auto& c : cases) {
        t_NativeStackLow = c.low;
        EXPECT_EQ(NativeStack_ShortInPlace(kReserve), c.shortOfStack) << c.what;
    }
    t_NativeStackLow = saved;
}

} // namespace
