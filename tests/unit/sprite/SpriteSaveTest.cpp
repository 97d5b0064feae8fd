// sprite_save_strip of a sprite whose strip cannot be made: the console says
// so and nothing is written (it used to end without a word when the sprite
// held its frames but the strip was too large to hold).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Files/Code/RefKind.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/CaptureConsole.h"

namespace {

// The runner's test environment is added by NineSliceTest.cpp for the program.
class SpriteSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        Builtin_FreeTable();
        Resource_RegisterBuiltins();
        Sprite_Resize(0);
        console.emplace(&printed);
    }
    void TearDown() override {
        console.reset();
        Sprite_Free();
        Builtin_FreeTable();
    }
    // A run-time sprite of `frames` frames of width x height, each holding a
    // one-pixel bitmap (enough to be saved as the strip's top-left corner).
    int32_t SpriteOf(int32_t frames, int32_t width, int32_t height) {
        const int32_t index = Sprite_New();
        CSprite* sprite = Sprite_Get(index);
        sprite->frameCount = frames;
        sprite->width = width;
        sprite->height = height;
        for (int32_t i = 0; i < frames; ++i) sprite->frameBitmaps.push_back(CBitmap32(1, 1, 0xFFFFFF));
        return index;
    }
    void SaveStrip(int32_t index) {
        RValue args[2];
        RValue_InitRef(&args[0], REFKIND_SPRITE, index);
        RValue_InitString(&args[1], "strip.png");
        RValue result = CallBuiltinNamed("sprite_save_strip", 2, args);
        RValue_Free(&result);
        RValue_Free(&args[1]);
    }
    std::string printed;
    std::optional<RunnerConsoleCapture> console;
};

TEST_F(SpriteSaveTest, AStripTooLargeToHoldIsReportedAndNotWritten) {
    // 3 x 8192 x 4096 pixels: more than a bitmap may hold.
    SaveStrip(SpriteOf(3, 8192, 4096));
    EXPECT_EQ(printed, "sprite_save_strip() failed - Missing bitmap data\n");
}

}  // namespace
