// Surfaces through buffers: a surface's pixels (and depth) written into a
// buffer and from there into another surface come back pixel for pixel;
// missing surfaces are reported.
#include <cstring>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RefKind.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Platform/MemoryManager.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/unit/gl/GLTestContext.h"
#include "tests/unit/values/ValuesTestSupport.h"

namespace buffer_surface_test {

// Reads the surface's colour texture back as w * h packed pixels, row by row, so (x, y) is at y *
// w + x. The id must name an existing surface, as its entry is used unchecked. A failed read gives
// all zeros, not an empty vector.
std::vector<uint32_t> SurfacePixels(int id, int w, int h) {
    const CSurface* s = GR_Surface_Get(id);
    uint8_t* pixels = Graphics::ReadTargetPixels(GR_Texture_GetHandle(s->colourTexture), 0, 0, w, h);
    std::vector<uint32_t> out(static_cast<size_t>(w * h));
    if (pixels != nullptr) std::memcpy(out.data(), pixels, out.size() * 4);
    MemoryManager::Free(pixels);
    return out;
}

// Tests call the buffer functions by name and check surfaces by reading them back. Surfaces must
// come from Make, so that TearDown frees them even when an ASSERT ends the test early.
class BufferSurfaceTest : public gltest::GLTest {
protected:
    void SetUp() override {
        Builtin_FreeTable();
        InitBufferFunctions();
        gltest::ShowWholeWindow();
        // Full alpha keeps drawn colours unblended, so pixels can be compared exactly.
        GR_SetDrawAlpha(1);
    }
    void TearDown() override {
        while (GR_Surface_StackDepth() > 0) GR_Surface_ResetTarget();
        // The target stack is unwound first, so no surface is freed while it is still being drawn
        // to.
        for (int id : made) GR_Surface_Free(id, true);
        Buffer_FreeAll();
        GR_SetDrawColour(0xFFFFFF);
        Builtin_FreeTable();
        errors.Reset();
        gltest::GLTest::TearDown();
    }
    int Make(int w, int h) {
        const int id = GR_Surface_Create(w, h, -1, SURFACE_FORMAT_RGBA8);
        // A failed creation is returned to the caller but not recorded, so TearDown frees only
        // real ids.
        if (id >= 0) made.push_back(id);
        return id;
    }
    std::vector<int> made;
    ErrorCapture errors;
};

TEST_F(BufferSurfaceTest, PixelsGoThroughABufferAndBackUnchanged) {
    const int source = Make(16, 8), copy = Make(16, 8);
    ASSERT_GE(copy, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, source, -1));
    GR_Draw_Clear(0x000000);
    GR_SetDrawColour(0x0000FF);
    GR_Draw_Rectangle(false, 2, 1, 5, 6);
    GR_SetDrawColour(0x00FF00);
    GR_Draw_Rectangle(false, 10, 3, 14, 4);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    ASSERT_TRUE(GR_Surface_SetTarget(0, copy, -1));
    // White differs from everything in the source, so a match later can only come from the buffer.
    GR_Draw_Clear(0xFFFFFF);
    ASSERT_TRUE(GR_Surface_ResetTarget());

    RValue buffer = CallBuiltinNamed("buffer_create", {Real(4), Real(1), Real(1)});  // grows to fit
    CallBuiltinNamed("buffer_get_surface", {buffer, Ref(REFKIND_SURFACE, source), Real(8)});
    IBuffer* b = Buffer_Get(Arg_GetInt32(&buffer, 0));
    ASSERT_NE(b, nullptr);
    // 16 * 8 pixels of 4 bytes are 512, and the offset of 8 makes 520.
    EXPECT_EQ(b->m_UsedSize, 8 + 16 * 8 * 4);
    CallBuiltinNamed("buffer_set_surface", {buffer, Ref(REFKIND_SURFACE, copy), Real(8)});
    EXPECT_FALSE(errors.Reported());
    const std::vector<uint32_t> expected = SurfacePixels(source, 16, 8), actual = SurfacePixels(copy, 16, 8);
    // Index 18 is x 2, y 1, the first rectangle's top-left corner. Two failed reads would both be
    // zeros and compare equal; this check rules that out.
    EXPECT_EQ(expected[static_cast<size_t>(1 * 16 + 2)], 0xFF0000FFu);  // red where it was drawn
    EXPECT_EQ(actual, expected);

    // Bytes that do not reach the end of the surface change nothing.
    CallBuiltinNamed("buffer_set_surface", {buffer, Ref(REFKIND_SURFACE, source), Real(b->m_Size - 16 * 8 * 4 + 4)});
    // That offset left 508 bytes where 512 are needed, one pixel short.
    EXPECT_EQ(SurfacePixels(source, 16, 8), expected);
    CallBuiltinNamed("buffer_get_surface", {buffer, Ref(REFKIND_SURFACE, 999), Real(0)});
    EXPECT_EQ(errors.Take(), "surface does not exist 999");
    RValue depth = CallBuiltinNamed("buffer_set_surface_depth", {buffer, Ref(REFKIND_SURFACE, 999), Real(0)});
    EXPECT_EQ(errors.Take(), "surface does not exist 999");
    EXPECT_FALSE(Arg_GetBool(&depth, 0));
}

TEST_F(BufferSurfaceTest, DepthValuesGoThroughABufferAndBack) {
    // Set before the surfaces are made; the HasDepth check confirms that the source got its depth.
    SurfaceDepthEnabled = true;
    const int source = Make(8, 4), copy = Make(8, 4);
    ASSERT_TRUE(GR_Surface_HasDepth(source));
    ASSERT_TRUE(GR_Surface_SetTarget(0, source, -1));
    // A depth of 0.5 can't be mistaken for zeroed memory or for OpenGL's default clear depth of 1.
    GR_Draw_ClearExt(false, 0, true, false, 0, 0.5f);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    // One 4-byte float per pixel: 8 * 4 * 4 = 128 bytes, an exact fit.
    RValue buffer = CallBuiltinNamed("buffer_create", {Real(8 * 4 * 4), Real(0), Real(1)});
    RValue read = CallBuiltinNamed("buffer_get_surface_depth", {buffer, Ref(REFKIND_SURFACE, source), Real(0)});
    ASSERT_TRUE(Arg_GetBool(&read, 0));
    IBuffer* b = Buffer_Get(Arg_GetInt32(&buffer, 0));
    float first;
    std::memcpy(&first, b->m_pData, 4);
    EXPECT_NEAR(first, 0.5f, 1e-3f);
    RValue written = CallBuiltinNamed("buffer_set_surface_depth", {buffer, Ref(REFKIND_SURFACE, copy), Real(0)});
    EXPECT_TRUE(Arg_GetBool(&written, 0));
    // A second buffer is used because the first already holds the expected values and would hide a
    // failed read.
    RValue again = CallBuiltinNamed("buffer_create", {Real(8 * 4 * 4), Real(0), Real(1)});
    CallBuiltinNamed("buffer_get_surface_depth", {again, Ref(REFKIND_SURFACE, copy), Real(0)});
    float copied;
    // Value 13 is x 5 on row 1 (8 + 5), so the check reaches beyond the first row.
    std::memcpy(&copied, Buffer_Get(Arg_GetInt32(&again, 0))->m_pData + 4 * 13, 4);
    EXPECT_NEAR(copied, 0.5f, 1e-3f);
    EXPECT_FALSE(errors.Reported());
}

}  // namespace buffer_surface_test
