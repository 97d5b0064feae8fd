// The window's handles for native code: window_handle answers the X window
// id as a pointer value and logs it each time; window_device has no device
// to give and leaves the result as the caller gave it.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/RValue.h"
#include "Linux/LinuxWindow.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/LoadedGameTest.h"

namespace {

class WindowHandleBuiltins : public LoadedGameTest {
protected:
    WindowHandleBuiltins() : LoadedGameTest({}) {}
    void SetUp() override { ASSERT_TRUE(Load("")); }
    // Calls the built-in with no argument on a result that already holds 7.
    RValue Call(const char* name) {
        RValue result;
        RValue_InitReal(&result, 7);
        CallBuiltinNamedInto(result, name, 0, nullptr);
        return result;
    }
};

TEST_F(WindowHandleBuiltins, TheHandleIsTheWindowIdAndLoggedEachTime) {
    const unsigned long window = Window_GetWindowHandle();
    const std::string line = "Window is " + std::to_string(window) + "\n";
    for (int call = 0; call < 2; ++call) {
        RValue result = Call("window_handle");
        EXPECT_EQ(result.kind & KIND_MASK, static_cast<uint32_t>(KIND_PTR));
        EXPECT_EQ(reinterpret_cast<unsigned long>(result.ptr), window);
        RValue_Free(&result);
    }
    EXPECT_EQ(output, line + line);
}

TEST_F(WindowHandleBuiltins, TheDeviceLeavesTheResultAlone) {
    RValue result = Call("window_device");
    EXPECT_EQ(result.kind & KIND_MASK, static_cast<uint32_t>(KIND_NUMBER));
    EXPECT_EQ(result.real, 7);
    EXPECT_EQ(output, "");
}

}  // namespace
