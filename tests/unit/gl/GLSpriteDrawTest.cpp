// Sprite drawing: which frame each operation picks, culling against the
// view, the guards that draw nothing, the logged failures, and the
// draw_sprite built-ins' defaults and refusals.
#include <functional>
#include <string>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RefKind.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/Graphics_API/CommonOpenGL/GLBackendState.h"
#include "Files/Instance/CInstance.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/InstanceWorld.h"
#include "tests/support/CaptureConsole.h"
#include "tests/unit/gl/GLTestContext.h"
#include "tests/unit/values/ValuesTestSupport.h"

using gltest::BackBufferPixel;
using gltest::GLTest;

namespace {

// Finds out which frame of a sprite a drawing call used by giving each frame its own part of one
// texture page and reading the texture coordinate back from the vertex batch. SetUp builds the
// page, the frames and the sprite and puts the sprite in the sprite table, where the built-ins
// look it up by slot. FrameDrawn opens an empty batch, runs one drawing call and turns the last
// quad into a frame number. The last test reads window pixels instead, where these colours tell
// the frames apart.
constexpr uint32_t kFrameColours[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF00FFFFu};
constexpr int kNoFrame = -1;

// A sprite of four 4 x 4 frames side by side on one 16 x 4 page, each its
// own colour; it is slot 0 of the sprite table (slot 1 stays empty).
class SpriteDrawTest : public GLTest {
protected:
    void SetUp() override {
        // The manager is made by the first test that needs it and stays for the later ones;
        // TearDown does not delete it.
        if (g_TextureLoadManager == nullptr) {
            g_TextureLoadManager = new TextureLoadManager();
            g_TextureLoadManager->Init();
        }
        std::vector<uint32_t> pixels(16 * 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x) pixels[y * 16 + x] = kFrameColours[x / 4];
        page = GR_Texture_CreateFromData(16, 4, pixels.data(), 16 * 4 * 4, 6, 0);
        // Frame k starts at x = 4 * k on the page, so frame 3 covers columns 12..15. FrameDrawn
        // relies on this even spacing.
        for (int k = 0; k < 4; ++k)
            frames[k] = {static_cast<uint16_t>(4 * k), 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(page)};
        sprite = new CSprite();
        sprite->name = "spr";
        sprite->width = sprite->height = 4;
        sprite->frameCount = 4;
        // Just the array of pointers is allocated here. The entries it points to are members of
        // the fixture, so they outlive the sprite's use in the test.
        sprite->pageEntries = static_cast<TPE**>(MemoryManager::Alloc(sizeof(TPE*) * 4, __FILE__, __LINE__, false));
        for (int k = 0; k < 4; ++k) sprite->pageEntries[k] = &frames[k];
        // The radius depends on width and height, so it is worked out after they are set; culling
        // uses it.
        sprite->GetMaxRadius();
        // The table needs its slots before one can be filled. Slot 1 is within the table but holds
        // no sprite, which the refusal test depends on.
        Sprite_Resize(2);
        Sprite_SetSlot(0, sprite, "spr");
        Builtin_FreeTable();
        SpriteDraw_RegisterBuiltins();
        GR_SetView2D(0, 0, gltest::kWidth, gltest::kHeight, 0);
        // Culling measures against this area, so it is set to the whole window for each test.
        GR_SetVisibleArea(0, 0, gltest::kWidth, gltest::kHeight, 0);
        GR_SetDepth(0);
        GR_SpriteCull = true;
        Graphics::Flush();
        GR_Draw_Clear(0xFF000000u);
    }
    void TearDown() override {
        // Vertices still in the batch refer to the page's texture, so they are sent before the
        // textures are freed.
        Graphics::Flush();
        GR_SpriteCull = true;
        Builtin_FreeTable();
        Sprite_Free();
        GR_Texture_FreeAll();
        GLTest::TearDown();
    }

    // The frame the draw put into the batch, kNoFrame when it added nothing.
    // Read from the batch as it stands after the draw: a pointer taken before
    // it goes stale when the draw gives the batch a larger buffer.
    int FrameDrawn(const std::function<void()>& draw) {
        Graphics::Flush();
        // Asking for zero vertices opens a triangle batch on the page's texture without adding
        // any. A draw that does nothing then leaves the count at 0, and a draw from the page adds
        // to this batch.
        Graphics::AllocVerts(PRIM_TRIANGLES, GR_Texture_GetHandle(page), sizeof(SplashVertex), 0);
        draw();
        const Graphics::VertexBatch& batch = Graphics::g_GLState.batch;
        int frame = kNoFrame;
        // A quad is two triangles, six vertices, so fewer than six means nothing was drawn. A
        // change of primitive or texture also counts as no frame from this page.
        if (batch.primitive == PRIM_TRIANGLES && batch.texture == GR_Texture_GetHandle(page) && batch.count >= 6) {
            const auto* vertices = reinterpret_cast<const SplashVertex*>(batch.buffer);
            // The first vertex of the last quad carries the frame's left edge: frame 3 starts at
            // 12 / 16 = 0.75, times 4 is 3. Adding 0.5 before the cut keeps a slightly smaller
            // coordinate from falling to the frame before.
            frame = static_cast<int>(vertices[batch.count - 6].u * 4 + 0.5f);
        }
        Graphics::Flush();
        return frame;
    }

    // Leaving self out calls the built-in with no instance, which changes how negative sub-images
    // are treated.
    RValue Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
        return CallBuiltinNamed(name, static_cast<int>(args.size()), args.data(), self);
    }

    int page = -1;
    TPE frames[4];
    CSprite* sprite = nullptr;
    ErrorCapture errors;
};

// Whole and wrapped indexes are taken modulo the frame count, but the operations differ below
// zero. Draw and DrawSimple refuse a negative index when the sprite has a sequence, while
// DrawInstance still wraps it. At -0.5 DrawInstance floors to -1 and shows frame 3, and
// DrawInstanceSimple cuts to 0 and shows frame 0. For a part, index 6 wraps to 6 - 4 = 2.
TEST_F(SpriteDrawTest, FrameChoiceAndGuards) {
    InstanceWorld world;
    world.AddObject(0, "obj");
    world.Link();
    CInstance* instance = world.AddInstance(100001, 0);
    instance->i_x = instance->i_y = 20;
    // The draw member is a plain function pointer, so the lambdas capture nothing and get the
    // sprite, instance and index as arguments.
    struct Case {
        const char* name;
        float index;
        bool sequence;
        int frameCount;
        void (*draw)(CSprite*, CInstance*, float);
        int frame;
    } cases[] = {
        {"minus one is the last frame", -1, false, 4, [](CSprite* s, CInstance*, float i) { s->Draw(0xFFFFFF, i, 20, 20, 1, 1, 0, 1); }, 3},
        {"past the end wraps", 4.7f, false, 4, [](CSprite* s, CInstance*, float i) { s->Draw(0xFFFFFF, i, 20, 20, 1, 1, 0, 1); }, 0},
        {"negative with a sequence", -1, true, 4, [](CSprite* s, CInstance*, float i) { s->Draw(0xFFFFFF, i, 20, 20, 1, 1, 0, 1); }, kNoFrame},
        {"simple, negative with a sequence", -1, true, 4, [](CSprite* s, CInstance*, float i) { s->DrawSimple(i, 20, 20); }, kNoFrame},
        {"instance, negative with a sequence", -1, true, 4,
         [](CSprite* s, CInstance* in, float i) { in->i_imageindex = i; s->DrawInstance(in); }, 3},
        {"instance floors", -0.5f, false, 4, [](CSprite* s, CInstance* in, float i) { in->i_imageindex = i; s->DrawInstance(in); }, 3},
        {"untransformed instance truncates", -0.5f, false, 4,
         [](CSprite* s, CInstance* in, float i) { in->i_imageindex = i; s->DrawInstanceSimple(in); }, 0},
        {"no frames", 0, false, 0, [](CSprite* s, CInstance*, float i) { s->Draw(0xFFFFFF, i, 20, 20, 1, 1, 0, 1); }, kNoFrame},
        {"stretched to no width", 1, false, 4, [](CSprite* s, CInstance*, float i) { s->DrawStretched(0xFFFFFF, i, 0, 0, 0, 8, 1); }, kNoFrame},
        {"stretched to a negative height", 1, false, 4, [](CSprite* s, CInstance*, float i) { s->DrawStretched(0xFFFFFF, i, 0, 0, 8, -1, 1); }, kNoFrame},
        {"stretched", 1, false, 4, [](CSprite* s, CInstance*, float i) { s->DrawStretched(0xFFFFFF, i, 0, 0, 8, 8, 1); }, 1},
        {"part", 6, false, 4, [](CSprite* s, CInstance*, float i) { s->DrawPart(0xFFFFFF, i, 0, 0, 2, 2, 0, 0, 1, 1, 1); }, 2},
    };
    for (const Case& c : cases) {
        // The sprite is shared by the rows, so both fields are written each time; otherwise the
        // row with no frames would affect those after it.
        sprite->hasSequence = c.sequence;
        sprite->frameCount = c.frameCount;
        EXPECT_EQ(FrameDrawn([&] { c.draw(sprite, instance, c.index); }), c.frame) << c.name;
    }
}

TEST_F(SpriteDrawTest, SpritesOutsideTheViewAreCulledUnlessCullingIsOff) {
    // Frames of 4 x 4 with the origin at the corner: the bounding sphere has radius 6.
    ASSERT_EQ(sprite->radius, 6);
    // At x -5 the sphere reaches -5 + 6 = 1, inside the view, so the sprite is drawn although its
    // pixels end at -1. At -7 it reaches -1 and is culled. Below the view, 48 + 7 - 6 = 49 is past
    // the height of 48.
    struct Case {
        const char* name;
        float x, y;
        bool cull;
        bool drawn;
    } cases[] = {
        {"inside", 10, 10, true, true},
        {"overlapping the left edge", -5, 10, true, true},
        {"just beyond the left edge", -7, 10, true, false},
        {"below the view", 10, gltest::kHeight + 7, true, false},
        {"beyond, culling off", -7, 10, false, true},
    };
    for (const Case& c : cases) {
        GR_SpriteCull = c.cull;
        EXPECT_EQ(FrameDrawn([&] { sprite->Draw(0xFFFFFF, 0, c.x, c.y, 1, 1, 0, 1); }) != kNoFrame, c.drawn) << c.name;
        EXPECT_EQ(FrameDrawn([&] { sprite->DrawSimple(0, c.x, c.y); }) != kNoFrame, c.drawn) << c.name << " (simple)";
    }
    // Stretched drawing is never culled.
    GR_SpriteCull = true;
    // The quad lies far left of the view, yet frame 0 still reaches the batch.
    EXPECT_EQ(FrameDrawn([&] { sprite->DrawStretched(0xFFFFFF, 0, -70, 10, 4, 4, 1); }), 0);
}

TEST_F(SpriteDrawTest, FailuresAreLoggedAndNineSliceSpritesRefused) {
    // Frame 1 now has no page entry, while the frame count still includes it, so the index is
    // valid and the failure comes from the missing entry.
    sprite->pageEntries[1] = nullptr;
    {
        RunnerConsoleCapture log;
        sprite->Draw(0xFFFFFF, 1, 10, 10, 1, 1, 0, 1);
        sprite->DrawSimple(1, 10, 10);
        sprite->DrawStretched(0xFFFFFF, 1, 10, 10, 4, 4, 1);
        // The whole log is compared, so the order of the three calls matters. The number in
        // brackets tells the operations apart; Draw has none.
        EXPECT_EQ(log.text,
                  "Error attempting to draw sprite spr\n"
                  "Error attempting to draw sprite (7) spr\n"
                  "Error attempting to draw sprite (10) spr\n");
    }
    // A missing entry goes to the console log and does not raise a runner error, unlike the
    // nine-slice refusals below.
    EXPECT_FALSE(errors.Reported());
    auto* slice = new CNineSliceData();
    slice->enabled = true;
    sprite->SetNineSlice(slice);
    // These calls use frame 0, whose page entry is still there, so drawing nothing is due to the
    // nine-slice data and not to the entry cleared above.
    for (const auto& draw : std::vector<std::function<void()>>{
             [&] { sprite->DrawPart(0xFFFFFF, 0, 0, 0, 2, 2, 0, 0, 1, 1, 1); },
             [&] { sprite->DrawGeneral(0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 1, 1, 0, 1); },
             [&] { sprite->DrawPos(0xFFFFFF, 0, 0, 0, 4, 0, 4, 4, 0, 4, 1); },
             [&] { sprite->DrawTiled(true, true, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 0, 64, 48, 1); }}) {
        EXPECT_EQ(FrameDrawn(draw), kNoFrame);
        EXPECT_EQ(errors.Take(), "This function can't be used to draw sprites that have nine-slice drawing enabled");
    }
}

TEST_F(SpriteDrawTest, SubImagesOfTheBuiltins) {
    InstanceWorld world;
    world.AddObject(0, "obj");
    world.Link();
    CInstance* instance = world.AddInstance(100001, 0);
    // The fraction shows that the index is cut to a frame: 2.5 draws frame 2.
    instance->i_imageindex = 2.5f;
    // The sprite comes from this reference. The instance has not been given a sprite index yet, so
    // draw_sprite takes nothing but the image index from it.
    RValue spriteRef = Ref(REFKIND_SPRITE, 0);
    // A negative sub-image from an instance is its own image index; from
    // anything else it is passed on.
    EXPECT_EQ(FrameDrawn([&] { Call("draw_sprite", {spriteRef, Real(-1), Real(10), Real(10)}, instance); }), 2);
    // With no instance to ask, -1 reaches the sprite itself, which wraps it to the last frame.
    EXPECT_EQ(FrameDrawn([&] { Call("draw_sprite", {spriteRef, Real(-1), Real(10), Real(10)}); }), 3);
    EXPECT_EQ(FrameDrawn([&] {
                  Call("draw_sprite_ext", {spriteRef, Real(1), Real(10), Real(10), Real(1), Real(1), Real(0),
                                           Real(0xFFFFFF), Real(1)});
              }),
              1);

    // draw_self draws the index plus the wrap carry once, then clears the carry.
    instance->i_spriteindex = 0;
    instance->i_imageindex = 0.5f;
    // The carry is added to the index before flooring: 0.5 - 1 = -0.5, floored to -1, wraps to
    // frame 3. Once the carry is cleared, the second draw_self sees 0.5 and draws frame 0.
    instance->i_framecarry = -1;
    EXPECT_EQ(FrameDrawn([&] { Call("draw_self", {}, instance); }), 3);
    EXPECT_EQ(instance->i_framecarry, 0);
    EXPECT_EQ(FrameDrawn([&] { Call("draw_self", {}, instance); }), 0);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(SpriteDrawTest, BuiltinsRefuseWhatTheyCannotDraw) {
    RValue spriteRef = Ref(REFKIND_SPRITE, 0);
    RValue missing = Ref(REFKIND_SPRITE, 1);
    // An empty slot is refused by the argument reader, and nothing is drawn.
    EXPECT_EQ(FrameDrawn([&] {
                  Call("draw_sprite_pos", {missing, Real(0), Real(0), Real(0), Real(4), Real(0), Real(4), Real(4),
                                           Real(0), Real(4), Real(1)});
              }),
              kNoFrame);
    // Slot 1 is below the table size of 2, so this message also covers a slot that is in range but
    // empty.
    EXPECT_EQ(errors.Take(), "draw_sprite_pos argument 1 invalid reference to (sprite) - requested 1 max is 2");

    // The reference holds the slot and not a copy of the sprite, so changing the kind here is seen
    // by the calls that follow.
    sprite->kind = SPRITE_SKELETON;
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"draw_sprite_stretched", {spriteRef, Real(0), Real(0), Real(0), Real(8), Real(8)},
         "draw_sprite_stretched: not supported for skeleton based sprites"},
        {"draw_sprite_part", {spriteRef, Real(0), Real(0), Real(0), Real(2), Real(2), Real(0), Real(0)},
         "draw_sprite_part: not supported for skeleton based sprites"},
        {"draw_sprite_general",
         {spriteRef, Real(0), Real(0), Real(0), Real(2), Real(2), Real(0), Real(0), Real(1), Real(1), Real(0), Real(0),
          Real(0), Real(0), Real(0), Real(1)},
         "draw_sprite_general: not supported for skeleton based sprites"},
    };
    // The sprite still has valid frames and page entries, so it is the kind alone that stops each
    // of these draws.
    for (Case& c : cases) {
        EXPECT_EQ(FrameDrawn([&] { Call(c.name, c.args); }), kNoFrame) << c.name;
        EXPECT_EQ(errors.Take(), c.message);
    }
    sprite->kind = SPRITE_VECTOR;
    Call("draw_sprite_part_ext", {spriteRef, Real(0), Real(0), Real(0), Real(2), Real(2), Real(0), Real(0), Real(1),
                                  Real(1), Real(0xFFFFFF), Real(1)});
    EXPECT_EQ(errors.Take(), "draw_sprite_part_ext: not supported for vector sprites");

    // Tiling needs a room: without one nothing is read or reported.
    sprite->kind = SPRITE_BITMAP;
    // The reference to the empty slot would raise an error if it were read, so the absence of one
    // shows that the room is checked before the arguments.
    EXPECT_EQ(FrameDrawn([&] { Call("draw_sprite_tiled", {missing, Real(0), Real(0), Real(0)}); }), kNoFrame);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(SpriteDrawTest, PixelsOfFramesOnScreen) {
    InstanceWorld world;
    // The room is made much smaller than the window of 64 x 48, so the pixel at (60, 45) checked
    // below can be covered only if tiling fills the view and not just the room.
    Run_Room->m_width = 12, Run_Room->m_height = 8;
    RValue spriteRef = Ref(REFKIND_SPRITE, 0);
    // Set after the sprite is in use, the origin moves each later draw up and left by 2 pixels
    // times the scale.
    sprite->xOrigin = sprite->yOrigin = 2;
    // Frame 3 tiled over the whole view (the origin is not used), then
    // frame 2 at (8, 8) and frame 1 at (26, 6) scaled to 8 x 8.
    Call("draw_sprite_tiled", {spriteRef, Real(3), Real(1), Real(0)});
    // The origin puts the frame at 10 - 2 = 8, so it covers 8..11 both ways. Pixel (9, 9) is
    // inside it, and (7, 9) still shows the tiles.
    sprite->DrawSimple(2, 10, 10);
    // At scale 2 the origin counts as 4 pixels, so the frame covers x 26..33 and y 6..13. (28, 8)
    // and (31, 11) lie inside, and (35, 9) is past its right edge. The tiles must be drawn first,
    // or they would cover both sprites.
    sprite->Draw(0xFFFFFF, 1, 30, 10, 2, 2, 0, 1);
    EXPECT_EQ(BackBufferPixel(9, 9), kFrameColours[2]);
    EXPECT_EQ(BackBufferPixel(7, 9), kFrameColours[3]);
    EXPECT_EQ(BackBufferPixel(28, 8), kFrameColours[1]);
    EXPECT_EQ(BackBufferPixel(31, 11), kFrameColours[1]);
    EXPECT_EQ(BackBufferPixel(35, 9), kFrameColours[3]);
    EXPECT_EQ(BackBufferPixel(0, 0), kFrameColours[3]);
    EXPECT_EQ(BackBufferPixel(60, 45), kFrameColours[3]);
}

}  // namespace
