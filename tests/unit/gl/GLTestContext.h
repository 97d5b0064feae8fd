#pragma once
// One GL context for the whole test binary: the project's own window layer
// opens a window (on a private Xvfb started here when no display is
// reachable) and the back end is started on it as the runner does. Tests
// call the back end directly and read GL state back.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Files/Graphics_API/CommonOpenGL/GLFunctions.h"

namespace gltest {

// Every GL test leaves the states as the start-up made them and no GL error set.
class GLTest : public ::testing::Test {
protected:
    void TearDown() override;
};

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Draws fill the whole window: its viewport and a 2D view of its pixels.
void ShowWholeWindow();

// Everything the back end logged while it started.
const std::string& StartupLog();
// The window-layer pixel at (x, y), y counted from the top; RGBA bytes in
// memory order packed as red in the low byte.
uint32_t BackBufferPixel(int x, int y);
// The GL error state, emptied; GL_NO_ERROR when none is pending.
GLenum TakeGLError();

// Counts the draws that reach GL while it lives, listed or indexed.
class DrawCounter {
public:
    DrawCounter();
    ~DrawCounter();
    DrawCounter(const DrawCounter&) = delete;
    DrawCounter& operator=(const DrawCounter&) = delete;
    int draws() const;
    int lastCount() const;
};

}  // namespace gltest
