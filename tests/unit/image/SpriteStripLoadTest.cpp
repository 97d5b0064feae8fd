// Sprites built from encoded images: the kind sniffed by the first bytes,
// strips cut into frames, and damaged or unusable images refused. The frames'
// textures are made on a GL table that does nothing (no window is needed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "ImageTestSupport.h"
#include "fuzz/support/NoDriverGL.h"
#include "tests/support/CaptureConsole.h"

namespace {

// A w x h RGBA image whose pixel (x, y) is (x, y, x + y, 255).
Bytes StripGradient(int w, int h) {
    Bytes rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rgba.insert(rgba.end(), {uint8_t(x), uint8_t(y), uint8_t(x + y), 255});
    return rgba;
}

uint32_t StripWord(const Bytes& rgba, int w, int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}

class SpriteStripLoad : public ::testing::Test {
protected:
    void SetUp() override { fuzz_detail::InstallNoDriverGL(); }
};

bool LoadStrip(CSprite& sprite, const Bytes& file, int frames, bool removeBackground = false) {
    SpriteLoadOptions options;
    options.frames = frames;
    options.removeBackground = removeBackground;
    options.keepAlpha = !removeBackground;
    return sprite.LoadFromImageBytes(file.data(), file.size(), options);
}

TEST_F(SpriteStripLoad, AStripIsCutIntoWholeFrames) {
    const Bytes rgba = StripGradient(100, 20);
    CSprite sprite;
    ASSERT_TRUE(LoadStrip(sprite, EncodePNG(rgba, 100, 20), 3));
    EXPECT_EQ(sprite.frameCount, 3);
    EXPECT_EQ(sprite.width, 33);
    EXPECT_EQ(sprite.height, 20);
    ASSERT_EQ(sprite.frameBitmaps.size(), 3u);
    for (int f = 0; f < 3; ++f) {
        const CBitmap32& frame = sprite.frameBitmaps[static_cast<size_t>(f)];
        ASSERT_EQ(frame.GetWidth(), 33);
        for (int y = 0; y < 20; y += 7)
            for (int x = 0; x < 33; x += 8)
                ASSERT_EQ(frame.Pixels()[y * 33 + x], StripWord(rgba, 100, f * 33 + x, y)) << f << " " << x << "," << y;
    }
    // Every frame has its own page entry over its own texture.
    ASSERT_TRUE(sprite.ownsPageEntries);
    for (int f = 0; f < 3; ++f) EXPECT_EQ(sprite.GetFrameTPE(f)->untrimmedWidth, 33);
    EXPECT_EQ(sprite.bbox.right, 32);
}

TEST_F(SpriteStripLoad, FrameCountsBelowOneAndPastTheColumns) {
    const Bytes png = EncodePNG(StripGradient(4, 2), 4, 2);
    struct Case {
        int frames;
        bool loads;
        int width;
    };
    for (const Case c : {Case{0, true, 4}, Case{-3, true, 4}, Case{4, true, 1}, Case{5, false, 1}}) {
        CSprite sprite;
        EXPECT_EQ(LoadStrip(sprite, png, c.frames), c.loads) << c.frames;
        EXPECT_EQ(sprite.width, c.width) << c.frames;
        if (!c.loads) {
            EXPECT_EQ(sprite.frameCount, 0) << c.frames;
        }
    }
}

TEST_F(SpriteStripLoad, BackgroundRemovalKeysOutTheBottomLeftColour) {
    // White around one red pixel: without keeping alpha, white becomes
    // transparent and the box fits the red pixel.
    Bytes rgba(3 * 3 * 4, 255);
    rgba[4 * 4 + 1] = rgba[4 * 4 + 2] = 0;
    CSprite sprite;
    ASSERT_TRUE(LoadStrip(sprite, EncodePNG(rgba, 3, 3), 1, true));
    EXPECT_EQ(sprite.frameBitmaps[0].Pixels()[0] >> 24, 0u);
    EXPECT_EQ(sprite.frameBitmaps[0].Pixels()[4], 0xFF0000FFu);
    EXPECT_EQ(sprite.bbox.left, 1);
    EXPECT_EQ(sprite.bbox.right, 1);
    EXPECT_EQ(sprite.maskCount, 0);  // sprite_add asks for bounding-box collisions
}

TEST_F(SpriteStripLoad, KeyingOutAndSmoothingReachAcrossFrameBorders) {
    // Two frames of 3 columns and a dropped seventh column, white around a
    // green pixel at the start of frame 1 and a blue one in the dropped
    // column:
    //   W W W | W W W | W
    //   W W W | G W W | B
    //   W W W | W W W | W
    // White (the bottom-left colour) is keyed out over the whole image
    // before it is cut: a keyed pixel takes the colour of its first
    // neighbour left, right, up or down that is not keyed, also when that
    // neighbour lies in the other frame or the dropped column; smoothing
    // takes 32 of alpha off green for each of its keyed neighbours, those
    // of frame 0 included (8 of them: 7 times, down to 31).
    const uint8_t white[4] = {255, 255, 255, 255}, green[4] = {0, 255, 0, 255}, blue[4] = {0, 0, 255, 255};
    Bytes rgba;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 7; ++x) {
            const uint8_t* p = y == 1 && x == 3 ? green : y == 1 && x == 6 ? blue : white;
            rgba.insert(rgba.end(), p, p + 4);
        }
    }
    const Bytes png = EncodePNG(rgba, 7, 3);
    const uint32_t W = 0x00FFFFFFu, G = 0x0000FF00u, B = 0x00FF0000u;
    struct Case {
        bool smooth;
        uint32_t greenAlpha;
    };
    for (const Case c : {Case{false, 0xFF000000u}, Case{true, 0x1F000000u}}) {
        SpriteLoadOptions options;
        options.frames = 2;
        options.removeBackground = true;
        options.smooth = c.smooth;
        options.keepAlpha = false;
        CSprite sprite;
        ASSERT_TRUE(sprite.LoadFromImageBytes(png.data(), png.size(), options));
        ASSERT_EQ(sprite.frameBitmaps.size(), 2u);
        const std::vector<uint32_t> expected[2] = {{W, W, W, W, W, G, W, W, W},
                                                   {G, W, W, G | c.greenAlpha, G, B, G, W, W}};
        for (size_t f = 0; f < 2; ++f) {
            const CBitmap32& frame = sprite.frameBitmaps[f];
            ASSERT_EQ(frame.GetWidth(), 3);
            ASSERT_EQ(frame.GetHeight(), 3);
            EXPECT_EQ(std::vector<uint32_t>(frame.Pixels(), frame.Pixels() + 9), expected[f])
                << "frame " << f << (c.smooth ? ", smoothed" : "");
        }
    }
}

TEST_F(SpriteStripLoad, EveryImageKindByItsFirstBytes) {
    struct Case {
        const char* file;
        const char* pixels;
    };
    for (const Case c : {Case{"rgba16.png", "rgba16-png.rgba"}, Case{"palette.gif", "palette-gif.rgba"},
                         Case{"rgb.jpg", "rgb-jpg.rgba"}}) {
        const Bytes rgba = ReadFixture(c.pixels);
        CSprite sprite;
        ASSERT_TRUE(LoadStrip(sprite, ReadFixture(c.file), 1)) << c.file;
        const CBitmap32& frame = sprite.frameBitmaps[0];
        ASSERT_EQ(static_cast<size_t>(frame.ByteSize()), rgba.size()) << c.file;
        EXPECT_EQ(Bytes(reinterpret_cast<const uint8_t*>(frame.Pixels()),
                        reinterpret_cast<const uint8_t*>(frame.Pixels()) + frame.ByteSize()),
                  rgba)
            << c.file;
    }
}

TEST_F(SpriteStripLoad, DamagedAndUnknownFilesAreRefused) {
    Bytes png = EncodePNG(StripGradient(8, 8), 8, 8);
    const Bytes truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    Bytes corrupt = png;
    for (size_t i = 40; i < corrupt.size(); i += 3) corrupt[i] ^= 0x5A;
    const Bytes cases[] = {truncated, corrupt, Bytes{0x89, 'P', 'N'}, Bytes{'B', 'M', 0, 0, 0, 0},
                           Bytes{0xFF, 0xD8, 0xFF, 0, 1, 2}, Bytes{'G', 'I', 'F', '8', '9'}, Bytes{}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        CSprite sprite;
        EXPECT_FALSE(LoadStrip(sprite, cases[i], 1)) << i;
        EXPECT_EQ(sprite.frameCount, 0) << i;
    }
}

// A damaged image of each kind is told on the console; the JPEG line has the
// form of the GIF decoder's own "ReadGIF :: a GIF error occured".
TEST_F(SpriteStripLoad, DamagedImagesOfEveryKindAreLogged) {
    Bytes jpeg = ReadFixture("rgb.jpg");
    Bytes png = EncodePNG(StripGradient(8, 8), 8, 8);
    png.resize(png.size() / 2);
    struct Case {
        const char* what;
        Bytes file;
        const char* line;  // null: any line
    } cases[] = {
        {"a JPEG with only its start marker", Bytes{0xFF, 0xD8, 0xFF, 0, 1, 2}, "ReadJPEG :: a JPEG error occured\n"},
        {"a JPEG cut after its header", Bytes(jpeg.begin(), jpeg.begin() + 20), "ReadJPEG :: a JPEG error occured\n"},
        {"a GIF signature only", Bytes{'G', 'I', 'F', '8', '9'}, "ReadGIF :: a GIF error occured\n"},
        {"half a PNG", png, nullptr},
    };
    for (const Case& c : cases) {
        std::string log;
        CaptureConsole console(&log);
        tagIConsole* saved = g_RunnerConsole;
        g_RunnerConsole = &console;
        CSprite sprite;
        EXPECT_FALSE(LoadStrip(sprite, c.file, 1)) << c.what;
        g_RunnerConsole = saved;
        if (c.line != nullptr) {
            EXPECT_EQ(log, c.line) << c.what;
        } else {
            EXPECT_FALSE(log.empty()) << c.what;
        }
    }
}

}  // namespace
