// GIFs recorded from surfaces on the real driver, read back with giflib's
// decoder: the fixed 3-3-2 palette and its mapping, the background index,
// frames placed off the surface, the looping and control blocks of every
// frame with its delay, NeuQuant's palette of a frame's own, and the GIFs
// and surfaces that give nothing.
#include <gif_lib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Sprite/GifWriter.h"
#include "tests/support/CaptureConsole.h"
#include "tests/unit/gl/GLTestContext.h"
#include "tests/unit/values/ValuesTestSupport.h"

namespace {

// Colours carry red in the low byte and blue in the third, the order GR_Draw_Clear and Gif_Open
// take here.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;
// Their 3-3-2 entries: red 7 x 32, green 7 x 4, blue 3.
constexpr int kRedIndex = 224;
// An index is laid out as rrrgggbb, so green is shifted up by two bits and red by five.
constexpr int kGreenIndex = 28;
constexpr int kBlueIndex = 3;

// Position never passes the end of bytes, which keeps the subtraction in ReadBytes from wrapping.
struct Reader {
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

// The read callback handed to giflib. It copies what is left when less than length remains and
// returns that count; giflib takes a short count as a read error, so a truncated GIF fails to
// decode instead of reading past the vector.
int ReadBytes(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    const size_t left = reader->bytes.size() - reader->position;
    const size_t n = static_cast<size_t>(length) < left ? static_cast<size_t>(length) : left;
    std::memcpy(out, reader->bytes.data() + reader->position, n);
    reader->position += n;
    return static_cast<int>(n);
}

// A decoded GIF, freed when it goes.
class Decoded {
public:
    // giflib keeps the address of m_reader and reads through it during DGifSlurp, so the bytes are
    // moved in before the open. If the open or the decoding fails, m_gif ends up null and ok() is
    // false; tests must check that before using -> or Index.
    explicit Decoded(std::vector<uint8_t> bytes) {
        m_reader.bytes = std::move(bytes);
        int error = 0;
        m_gif = DGifOpen(&m_reader, ReadBytes, &error);
        if (m_gif != nullptr && DGifSlurp(m_gif) != GIF_OK) {
            DGifCloseFile(m_gif, &error);
            m_gif = nullptr;
        }
    }
    ~Decoded() {
        int error = 0;
        if (m_gif != nullptr) DGifCloseFile(m_gif, &error);
    }
    // A copy would close the same GIF twice, and its reader pointer would still lead to the first
    // object.
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;
    const GifFileType* operator->() const { return m_gif; }
    bool ok() const { return m_gif != nullptr; }
    int Index(int frame, int x, int y) const {
        const SavedImage& image = m_gif->SavedImages[frame];
        // Pixels lie row by row at the frame's own width: in a frame 16 wide, (15, 6) is entry 6 x
        // 16 + 15 = 111. Nothing checks the range.
        return image.RasterBits[y * image.ImageDesc.Width + x];
    }

private:
    Reader m_reader;
    GifFileType* m_gif = nullptr;
};

// Copies the used part of the buffer, not its whole capacity, and then frees it, so an index can
// be taken once. An index without a buffer gives no bytes, which Decoded then reports as not ok.
std::vector<uint8_t> TakeBuffer(int32_t index) {
    std::vector<uint8_t> bytes;
    if (IBuffer* buffer = Buffer_Get(index)) bytes.assign(buffer->m_pData, buffer->m_pData + buffer->m_UsedSize);
    Buffer_Free(index);
    return bytes;
}

// Sum of the three channel differences, ignoring the top byte: 0x0408F0 against kRed gives 15 + 8
// + 4 = 27. The casts to int come before the subtraction, which would wrap in unsigned arithmetic.
int Distance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8)
        sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return sum;
}

std::string Text(const ExtensionBlock& block) {
    // The length is passed because the block is not terminated and may hold zero bytes.
    return std::string(reinterpret_cast<const char*>(block.Bytes), static_cast<size_t>(block.ByteCount));
}

class GifWriterTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::ShowWholeWindow();
        GR_SetDrawAlpha(1);
    }
    void TearDown() override {
        for (int id : made) GR_Surface_Free(id, true);
        GR_SetDrawColour(0xFFFFFF);
        // Drops GIFs a test left open, such as one whose assertion failed before it was saved.
        Gif_FreeAll();
        errors.Reset();
        gltest::GLTest::TearDown();
    }
    // A surface of `top` over `bottom`: rows 0 .. h/2 - 1 and h/2 .. h - 1.
    int Surface(int w, int h, uint32_t top, uint32_t bottom, int format = SURFACE_FORMAT_RGBA8) {
        const int id = GR_Surface_Create(w, h, -1, format);
        if (id < 0) return id;
        // Noted before anything is drawn, so TearDown frees the surface even when a later step
        // fails.
        made.push_back(id);
        // EXPECT and not ASSERT, since ASSERT can only be used in a function returning void.
        EXPECT_TRUE(GR_Surface_SetTarget(0, id, -1));
        GR_Draw_Clear(bottom);
        GR_SetDrawColour(top);
        // Overshoots by one on three sides so the outer columns and top row are surely covered.
        // The tests sample rows well away from the seam between the halves.
        GR_Draw_Rectangle(false, -1, -1, static_cast<float>(w) + 1, static_cast<float>(h) / 2 - 0.5f);
        GR_Surface_ResetTarget();
        return id;
    }
    std::vector<int> made;
    ErrorCapture errors;
};

TEST_F(GifWriterTest, FixedPaletteFramesLoopWithTheirDelays) {
    const int surface = Surface(16, 8, kRed, kGreen);
    ASSERT_GE(surface, 0);
    const int32_t gif = Gif_Open(16, 8, true, kBlue);
    ASSERT_GE(gif, 0);
    EXPECT_EQ(Gif_AddSurface(gif, surface, 7, 0, 0, 0), 0);
    // Two columns left of the surface: the background shows there.
    EXPECT_EQ(Gif_AddSurface(gif, surface, 300, -2, 0, 0), 0);
    const int32_t buffer = Gif_SaveBuffer(gif);
    ASSERT_GE(buffer, 0);
    const Decoded decoded(TakeBuffer(buffer));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->SWidth, 16);
    EXPECT_EQ(decoded->SHeight, 8);
    EXPECT_EQ(decoded->SBackGroundColor, kBlueIndex);
    ASSERT_NE(decoded->SColorMap, nullptr);
    ASSERT_EQ(decoded->SColorMap->ColorCount, 256);
    // Entry r x 32 + g x 4 + b sits at the middle of its share of each channel.
    const struct {
        int index, red, green, blue;
    } entries[] = {{0, 15, 15, 31}, {kBlueIndex, 15, 15, 223}, {kGreenIndex, 15, 239, 31},
                   {kRedIndex, 239, 15, 31}, {255, 239, 239, 223}, {0x49, 79, 79, 95}};
    for (const auto& e : entries) {
        const GifColorType& c = decoded->SColorMap->Colors[e.index];
        EXPECT_EQ(c.Red, e.red) << e.index;
        EXPECT_EQ(c.Green, e.green) << e.index;
        EXPECT_EQ(c.Blue, e.blue) << e.index;
    }
    ASSERT_EQ(decoded->ImageCount, 2);
    const int delays[] = {7, 300};
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const SavedImage& frame = decoded->SavedImages[f];
        // The frame still starts at the left edge and covers the whole screen: an offset changes
        // its pixels, not its placement.
        EXPECT_EQ(frame.ImageDesc.Left, 0);
        EXPECT_EQ(frame.ImageDesc.Width, 16);
        // No palette of its own, so the frame uses the screen's.
        EXPECT_EQ(frame.ImageDesc.ColorMap, nullptr);
        ASSERT_EQ(frame.ExtensionBlockCount, 3);
        EXPECT_EQ(frame.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
        EXPECT_EQ(Text(frame.ExtensionBlocks[0]), "NETSCAPE2.0");
        EXPECT_EQ(frame.ExtensionBlocks[1].Function, CONTINUE_EXT_FUNC_CODE);
        // Sub-block number 1, then a 16-bit loop count of 0, which means without end. The explicit
        // length keeps the zeros, where a plain literal would stop at the first.
        EXPECT_EQ(Text(frame.ExtensionBlocks[1]), std::string("\x01\x00\x00", 3));
        EXPECT_EQ(frame.ExtensionBlocks[2].Function, GRAPHICS_EXT_FUNC_CODE);
        GraphicsControlBlock control;
        ASSERT_EQ(DGifExtensionToGCB(frame.ExtensionBlocks[2].ByteCount, frame.ExtensionBlocks[2].Bytes, &control),
                  GIF_OK);
        // 300 does not fit in one byte (1 x 256 + 44), so this covers both bytes of the delay.
        EXPECT_EQ(control.DelayTime, delays[f]);
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
    }
    EXPECT_EQ(decoded.Index(0, 0, 1), kRedIndex);
    EXPECT_EQ(decoded.Index(0, 15, 6), kGreenIndex);
    EXPECT_EQ(decoded.Index(1, 0, 1), kBlueIndex);
    EXPECT_EQ(decoded.Index(1, 1, 6), kBlueIndex);
    EXPECT_EQ(decoded.Index(1, 2, 1), kRedIndex);
    EXPECT_EQ(decoded.Index(1, 15, 6), kGreenIndex);
    // Saved: the slot is empty now.
    EXPECT_EQ(Gif_SaveBuffer(gif), -1);
    EXPECT_EQ(Gif_AddSurface(gif, surface, 1, 0, 0, 0), -1);
}

TEST_F(GifWriterTest, NeuQuantFramesCarryAPaletteOfTheirOwn) {
    const int surface = Surface(40, 20, kRed, kBlue);
    ASSERT_GE(surface, 0);
    const int32_t gif = Gif_Open(40, 20, false, 0);
    ASSERT_GE(gif, 0);
    // Ten columns off the surface: transparent black there, mapped to black.
    EXPECT_EQ(Gif_AddSurface(gif, surface, 5, -10, 0, 1), 0);
    EXPECT_FALSE(errors.Reported());
    const Decoded decoded(TakeBuffer(Gif_SaveBuffer(gif)));
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded->ImageCount, 1);
    EXPECT_EQ(decoded->SBackGroundColor, 0);
    const ColorMapObject* map = decoded->SavedImages[0].ImageDesc.ColorMap;
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->ColorCount, 256);
    // Looks the pixel up in the frame's palette and packs it with red low, to match the colour
    // constants. The index itself says nothing here, as the palette order is learnt.
    auto colourAt = [&](int x, int y) {
        const GifColorType& c = map->Colors[decoded.Index(0, x, y)];
        return static_cast<uint32_t>(c.Red | c.Green << 8 | c.Blue << 16);
    };
    // Black is always in the palette as it is; learnt colours come close.
    EXPECT_EQ(colourAt(0, 2), 0u);
    EXPECT_EQ(colourAt(9, 17), 0u);
    // Column 10 is the first on the surface, just past the ten empty ones. A learnt colour may be
    // off by 48 over all three channels together.
    EXPECT_LE(Distance(colourAt(10, 2), kRed), 48);
    EXPECT_LE(Distance(colourAt(39, 17), kBlue), 48);
    EXPECT_EQ(decoded->SavedImages[0].ExtensionBlockCount, 3);
}

// 32 pixels are too few for the quantiser, which reports an error, while the 800 of the test above
// raise none. The call still returns 0 and the frame is kept, so the return value alone does not
// show the report.
TEST_F(GifWriterTest, TinyNeuQuantFrameIsReportedAndStillAdded) {
    const int surface = Surface(8, 4, kRed, kGreen);
    ASSERT_GE(surface, 0);
    const int32_t gif = Gif_Open(8, 4, false, 0);
    EXPECT_EQ(Gif_AddSurface(gif, surface, 1, 0, 0, 1), 0);
    EXPECT_TRUE(errors.Reported());
    const Decoded decoded(TakeBuffer(Gif_SaveBuffer(gif)));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->ImageCount, 1);
}

// A file that cannot be written (a name leading out of the save area) fails
// and says so.
TEST_F(GifWriterTest, AFileThatCannotBeWrittenIsReported) {
    const int surface = Surface(8, 4, kRed, kGreen);
    const int32_t gif = Gif_Open(8, 4, false, 0);
    ASSERT_GE(gif, 0);
    ASSERT_EQ(Gif_AddSurface(gif, surface, 1, 0, 0, 0), 0);
    RunnerConsoleCapture log;
    // The console line repeats the name exactly as it was passed.
    EXPECT_EQ(Gif_Save(gif, "../../outside.gif"), -1);
    EXPECT_EQ(log.text, "gif_save: unable to write ../../outside.gif\n");
}

TEST_F(GifWriterTest, NothingIsAddedFromMissingGifsOrSurfacesOrOtherFormats) {
    const int surface = Surface(8, 4, kRed, kGreen);
    const int32_t gif = Gif_Open(8, 4, false, 0);
    ASSERT_GE(gif, 0);
    EXPECT_EQ(Gif_AddSurface(gif + 1, surface, 1, 0, 0, 0), -1);
    EXPECT_EQ(Gif_AddSurface(-1, surface, 1, 0, 0, 0), -1);
    EXPECT_EQ(Gif_AddSurface(gif, surface + 100, 1, 0, 0, 0), -1);
    EXPECT_EQ(Gif_SaveBuffer(gif + 1), -1);
    EXPECT_EQ(Gif_Save(-5, "never.gif"), -1);
    // Support for this format depends on the driver, so the refusal is checked only where such a
    // surface can be made.
    if (Graphics::IsFormatSupported(12)) {
        const int single = GR_Surface_Create(8, 4, -1, 12);
        ASSERT_GE(single, 0);
        made.push_back(single);
        RunnerConsoleCapture log;
        EXPECT_EQ(Gif_AddSurface(gif, single, 1, 0, 0, 0), -1);
        EXPECT_EQ(log.text,
                  "gif_add_surface - can't add surface with format surface_r8unorm, must be surface_rgba8unorm\n");
    }
    // Still a GIF, of no frame: header, screen, palette, trailer (giflib's
    // decoder refuses a GIF without images, so the bytes are looked at).
    const std::vector<uint8_t> bytes = TakeBuffer(Gif_SaveBuffer(gif));
    // 6 + 7 + 768 + 1 = 782 bytes. An exact size also shows that none of the refused additions
    // left anything behind.
    ASSERT_EQ(bytes.size(), 6u + 7u + 3u * 256u + 1u);
    // Four characters only, so either GIF version passes.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "GIF8");
    // The screen width follows the six header bytes, low byte first.
    EXPECT_EQ(bytes[6] | bytes[7] << 8, 8);
    EXPECT_EQ(bytes.back(), 0x3B);
}

}  // namespace
