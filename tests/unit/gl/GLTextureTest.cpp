// Textures: made from raw pixels and encoded images, uploaded at their first
// bind, with mipmaps when the stage asks for them, and bad sizes refused
// without a GL error.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "tests/support/CaptureConsole.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::GLTest;

namespace {

// Works below the texture table, on texture objects that Graphics hands out and each test destroys
// itself. Encoded images are built as byte arrays, most of them no more than a header, because the
// size is read at creation and the pixels are decoded at the first bind. The tests then look at
// the reported size, the GL name, the flags and the pixels on screen. A GL name of GL_NAME_NONE is
// the sign that nothing was uploaded.
std::vector<uint8_t> RawImage(int w, int h, uint32_t colour) {
    std::vector<uint8_t> data(16 + static_cast<size_t>(w) * h * 4);
    // Four words make up the 16-byte header, with width at byte 4 and height at byte 8. A later
    // test overwrites the width there.
    const uint32_t header[4] = {0x20574152u, static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0};
    std::memcpy(data.data(), header, sizeof header);
    for (int i = 0; i < w * h; ++i) std::memcpy(data.data() + 16 + i * 4, &colour, 4);
    return data;
}

// Asks about the texture bound to the active unit, so the texture must be set first. The starting
// value of 0 is what a level without storage yields.
GLint LevelWidth(int level) {
    GLint w = 0;
    g_GL.GetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    return w;
}

TEST_F(GLTest, AnEncodedImageIsReadForItsSizeAndUploadedAtItsFirstBind) {
    std::vector<uint8_t> image = RawImage(4, 2, 0xFFFF0000u);
    TextureSizeFormat info = {};
    GraphicsTexture* t = Graphics::CreateTextureFromImage(image.data(), static_cast<int>(image.size()), &info, 6, 1);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.bitsPerPixel, 32);
    // Creation has read the size but made no GL texture yet. The name appears once the quad below
    // is drawn and flushed.
    EXPECT_EQ(t->glName, GL_NAME_NONE);
    GR_Draw_Clear(0xFF000000u);
    Graphics::DrawTexturedQuad(t, 0xFFFFFFFFu, 0, 0, 8, 8, 0, 0, 1, 1);
    Graphics::Flush();
    EXPECT_NE(t->glName, GL_NAME_NONE);
    EXPECT_TRUE(t->flags & TEXFLAG_RESIDENT);
    // 4 and 2 are both powers of two, so the flag stays clear. The render target of 300 x 200
    // further down has it set.
    EXPECT_FALSE(t->flags & TEXFLAG_NOT_POW2);
    EXPECT_EQ(gltest::BackBufferPixel(3, 3), 0xFFFF0000u);
    Graphics::DestroyTexture(t);
}

// A file that cannot be opened gives an empty vector and no error here. The JPEG case would then
// have no bytes from which to get its 7 x 5.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(GLTest, HeaderSizesOfTheImageKinds) {
    // Several sizes exceed 255 so that a wrong byte order shows: PNG bytes 0, 0, 1, 2 are 258
    // big-endian, and GIF bytes 5, 1 are 261 little-endian. DDS stores height first, so 32 then 64
    // means 64 x 32. Headers that are cut short or unknown must give 0 x 0.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int w, h;
    } cases[] = {
        {"PNG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 1, 2, 0, 0, 0, 3}, 258, 3},
        // The logical screen descriptor: width and height little-endian, then
        // flags (no colour map), background and aspect.
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 5, 1, 7, 0, 0, 0, 0}, 261, 7},
        {"GIF cut inside its screen descriptor", {'G', 'I', 'F', '8', '9', 'a', 5, 1, 7, 0}, 0, 0},
        // QOIF: the magic as a little-endian word, then width and height as
        // little-endian 16-bit words.
        {"QOIF", {'f', 'i', 'o', 'q', 9, 0, 4, 0, 0, 0, 0, 0}, 9, 4},
        {"compressed QOIF", {'2', 'z', 'o', 'q', 3, 1, 5, 0, 40, 0, 0, 0, 'B', 'Z', 'h'}, 259, 5},
        {"QOIF cut inside its header", {'f', 'i', 'o', 'q', 9, 0, 4, 0}, 0, 0},
        {"DDS", {'D', 'D', 'S', ' ', 124, 0, 0, 0, 7, 0, 0, 0, 32, 0, 0, 0, 64, 0, 0, 0}, 64, 32},
        // A 7 x 5 JPEG that ImageMagick wrote (the image decoders' fixture).
        {"JPEG", ReadFile(QX_SOURCE_DIR "/tests/unit/image/fixtures/rgb.jpg"), 7, 5},
        {"JPEG without a frame header", {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xD9}, 0, 0},
        {"bzipped QOI", {0x13, 0xAB, 0xA1, 0x5C, 0, 0, 0, 3, 1, 0, 5, 0, 0}, 259, 5},
        {"unknown", {'A', 'B', 'C', 'D', 1, 2, 3}, 0, 0},
    };
    for (const Case& c : cases) {
        TextureSizeFormat info = {};
        // A texture object comes back even for unknown or cut data, so each one is destroyed. None
        // is ever bound, which is why bare headers are enough here.
        GraphicsTexture* t = Graphics::CreateTextureFromImage(c.bytes.data(), static_cast<int>(c.bytes.size()), &info, 6, 1);
        EXPECT_EQ(info.width, c.w) << c.name;
        EXPECT_EQ(info.height, c.h) << c.name;
        Graphics::DestroyTexture(t);
    }
}

TEST_F(GLTest, ImagesThatCannotBeDecodedLeaveTheStageWhite) {
    // Both arrays end right after their sizes. Creation can read 4 x 4 from them, but there is no
    // pixel data for the upload to use.
    const uint8_t dds[20] = {'D', 'D', 'S', ' ', 124, 0, 0, 0, 7, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0};
    const uint8_t broken[24] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 4, 0, 0, 0, 4};
    for (const uint8_t* data : {dds, broken}) {
        // A capture for each image keeps the messages of one pass out of the next.
        RunnerConsoleCapture log;
        // In the loop both arrays have become plain pointers, so the length is chosen by comparing
        // addresses.
        GraphicsTexture* t = Graphics::CreateTextureFromImage(data, data == dds ? 20 : 24, nullptr, 6, 1);
        GR_Draw_Clear(0xFF000000u);
        Graphics::DrawTexturedQuad(t, 0xFF00FF00u, 0, 0, 8, 8, 0, 0, 1, 1);
        Graphics::Flush();
        EXPECT_EQ(t->glName, GL_NAME_NONE);
        EXPECT_EQ(gltest::BackBufferPixel(3, 3), 0xFF00FF00u);  // drawn with the white texture
        if (data == broken) {
            EXPECT_NE(log.text.find("LoadTextureFromPNG :: a PNG error occured"), std::string::npos);
        }
        Graphics::DestroyTexture(t);
    }
}

TEST_F(GLTest, TexturesOfZeroOrHugeSizeAreSafe) {
    RunnerConsoleCapture log;
    // A zero side gives an object with neither pixels nor a GL name. Drawing with it must still
    // get through the flush, and destroying it must work as for other textures.
    GraphicsTexture* empty = Graphics::AllocateTexture(0, 16, 0, 0, 6);
    EXPECT_EQ(empty->width, 0);
    EXPECT_EQ(empty->pixels, nullptr);
    EXPECT_EQ(empty->glName, GL_NAME_NONE);
    Graphics::DrawTexturedQuad(empty, 0xFFFFFFFFu, 0, 0, 4, 4, 0, 0, 1, 1);
    Graphics::Flush();
    Graphics::DestroyTexture(empty);

    const int huge = Graphics::GetMaxTextureSize() * 2;
    // Twice the limit is cut down to the limit and logged, and the caller still gets a texture.
    // Code that needs the real width has to read it from the object.
    GraphicsTexture* target = Graphics::AllocateTexture(huge, 8, 0, 0x02, 6);
    EXPECT_EQ(target->width, Graphics::GetMaxTextureSize());
    EXPECT_NE(log.text.find("exceeds the maximum texture size"), std::string::npos);
    Graphics::DestroyTexture(target);

    std::vector<uint8_t> image = RawImage(1, 1, 0xFFFFFFFFu);
    const uint32_t hugeSide = static_cast<uint32_t>(huge);
    // The buffer holds 20 bytes, a 16-byte header and one pixel, while the width now claims twice
    // the maximum texture size. The upload must be refused before memory is read for pixels that
    // are not there.
    std::memcpy(image.data() + 4, &hugeSide, 4);  // a header that claims more than it holds
    GraphicsTexture* lying = Graphics::CreateTextureFromImage(image.data(), static_cast<int>(image.size()), nullptr, 6, 1);
    Graphics::DrawTexturedQuad(lying, 0xFFFFFFFFu, 0, 0, 4, 4, 0, 0, 1, 1);
    Graphics::Flush();
    EXPECT_EQ(lying->glName, GL_NAME_NONE);
    Graphics::DestroyTexture(lying);
}

TEST_F(GLTest, CopySurfaceChecksFormatAndSizeAndZeroesTheRest) {
    GraphicsTexture* t = Graphics::AllocateTexture(16, 16, 0, 0, 6);
    // 10 x 10 x 4 = 400 bytes, exactly what the copy needs. One byte less is refused below, and so
    // is a format number other than the texture's.
    std::vector<uint8_t> source(10 * 10 * 4, 0xAB);
    RunnerConsoleCapture log;
    EXPECT_FALSE(Graphics::CopySurface(t, 0, 10, 10, source.data(), static_cast<int>(source.size()), 11));
    EXPECT_FALSE(Graphics::CopySurface(t, 0, 10, 10, source.data(), static_cast<int>(source.size()) - 1, 6));
    EXPECT_EQ(log.text,
              "Graphics::CopySurface - source buffer does not match format of destination texture\n"
              "Graphics::CopySurface - source buffer does not have enough data for specified width/height\n");
    EXPECT_TRUE(Graphics::CopySurface(t, 0, 10, 10, source.data(), static_cast<int>(source.size()), 6));
    EXPECT_EQ(t->pixels[0], 0xAB);
    // A copied row is 10 x 4 = 40 bytes, so 39 is its last byte. The destination rows are 16 x 4 =
    // 64 bytes apart, which puts row 10 at byte 640.
    EXPECT_EQ(t->pixels[39], 0xAB);
    EXPECT_EQ(t->pixels[40], 0);          // beyond the 10 copied pixels of the row
    EXPECT_EQ(t->pixels[10 * 64], 0);     // row 10 and below
    EXPECT_NE(t->glName, GL_NAME_NONE);   // uploaded as it had no GL texture
    Graphics::DestroyTexture(t);
}

TEST_F(GLTest, MipmapsFollowTheStageSettingAndHalveToOne) {
    RenderStateManager& m = g_RenderStateManager;
    std::vector<uint32_t> pixels(5 * 3, 0xFF808080u);
    GraphicsTexture* t = Graphics::CreateTextureFromPixels(pixels.data(), static_cast<int>(pixels.size() * 4), 5, 3,
                                                           nullptr, 6, 0);
    m.SetSamplerState(0, rs::MIPENABLE, 0);
    // The sampler setting has to be applied by the flush before the bind, because the bind decides
    // from it whether mipmaps are made.
    Graphics::Flush();
    Graphics::SetTexture(0, t);
    EXPECT_FALSE(t->flags & TEXFLAG_MIPS_PRESENT);
    const GLuint first = t->glName;

    m.SetSamplerState(0, rs::MIPENABLE, 1);
    Graphics::Flush();
    // Unbinding first makes the next call a real change of texture, so the upload decision is
    // taken again with the new setting.
    Graphics::SetTexture(0, nullptr);
    Graphics::SetTexture(0, t);  // uploaded again, now with mipmaps
    EXPECT_TRUE(t->flags & TEXFLAG_MIPS_PRESENT);
    EXPECT_EQ(LevelWidth(0), 5);
    // Each level halves the one above and rounds down, but not below 1: 5 x 3, then 2 x 1, then 1
    // x 1.
    EXPECT_EQ(LevelWidth(1), 2);
    EXPECT_EQ(LevelWidth(2), 1);
    const int binds = Graphics::GetTextureBindCount();
    const GLuint second = t->glName;
    Graphics::SetTexture(0, nullptr);
    Graphics::SetTexture(0, t);
    EXPECT_EQ(t->glName, second);  // already as asked: not uploaded again
    // Both calls count as binds, the one with no texture included, although neither uploads
    // anything.
    EXPECT_EQ(Graphics::GetTextureBindCount(), binds + 2);
    (void)first;
    Graphics::DestroyTexture(t);
}

TEST_F(GLTest, ARenderTargetIsClearedToTransparentAndMarkedNotPowerOfTwo) {
    GraphicsTexture* t = Graphics::AllocateTexture(300, 200, 0, 0x02, 6);
    ASSERT_NE(t->framebuffer, GL_NAME_NONE);
    EXPECT_TRUE(t->flags & TEXFLAG_NOT_POW2);
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
    // The array starts at 1 so that a read which wrote nothing would fail the check. The OR below
    // is 0 only when all four channels are 0.
    uint8_t rgba[4] = {1, 1, 1, 1};
    g_GL.ReadPixels(150, 100, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The framebuffer was bound with direct GL calls, so the default one is put back the same way
    // before the target is destroyed.
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(rgba[0] | rgba[1] | rgba[2] | rgba[3], 0);
    Graphics::DestroyTexture(t);
}

}  // namespace
