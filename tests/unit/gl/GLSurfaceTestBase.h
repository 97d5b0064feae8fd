#pragma once
// Tests that draw into surfaces: the whole window shown, drawing opaque and
// surfaces made with depth; every surface a test made is freed, and the
// target stack emptied, whatever the test left.
#include <vector>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "tests/unit/gl/GLTestContext.h"
#include "tests/unit/values/ValuesTestSupport.h"

namespace gltest {

class SurfaceTest : public GLTest {
protected:
    void SetUp() override {
        ShowWholeWindow();
        GR_SetDrawAlpha(1);
        SurfaceDepthEnabled = true;
    }
    void TearDown() override {
        while (GR_Surface_StackDepth() > 0) GR_Surface_ResetTarget();
        for (int id : made) GR_Surface_Free(id, true);
        GR_SetDrawColour(0xFFFFFF);
        errors.Reset();
        GLTest::TearDown();
    }
    int Make(int w, int h, int format = SURFACE_FORMAT_RGBA8) {
        const int id = GR_Surface_Create(w, h, -1, format);
        if (id >= 0) made.push_back(id);
        return id;
    }
    std::vector<int> made;
    ErrorCapture errors;
};

}  // namespace gltest
