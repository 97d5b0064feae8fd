#pragma once
// A sprite: an ordered set of frames of one size, with an origin, a bounding
// box and collision masks. Sprites read from the game file point into it for
// their page entries, masks and name; the game file stays in memory.
//
// Bounding box: left, top, right, bottom in frame pixels, inclusive. A mask
// holds one bit per box pixel, rows of MaskStride() bytes, the leftmost pixel
// in bit 7.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Platform/Bitmap32.h"

#include "Files/Graphics/Matrix44.h"

struct TPE;
class TBitmap;

// How a sprite is loaded from an image.
struct SpriteLoadOptions {
    int32_t frames = 1;  // frames side by side in the strip (below 1: 1)
    int32_t collisionKind = 0;
    bool removeBackground = false;  // key out the bottom-left pixel's colour
    bool smooth = false;            // soften the edges of keyed-out areas
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    bool keepAlpha = true;  // the image's alpha survives (no background removal)
};
class CInstance;
class CNineSliceData;
class CSequence;
class CSkeletonModel;
class Sprite_GCProxy;
struct VectorData;
struct VectorItem;
struct VectorObject;
struct VectorShapeInputs;

enum SpriteKind : int32_t { SPRITE_BITMAP = 0, SPRITE_VECTOR = 1, SPRITE_SKELETON = 2 };
enum SpriteCollisionKind : int32_t { COLLISION_BBOX = 0, COLLISION_PRECISE = 1, COLLISION_ROTATED_RECT = 2,
                                     COLLISION_SKELETON = 3 };
// The shapes a mask can be built in.
enum MaskShape : int32_t { MASK_PRECISE = 0, MASK_RECTANGLE = 1, MASK_ELLIPSE = 2, MASK_DIAMOND = 3 };

struct SpriteMask {
    int32_t size;
    uint8_t* bits;
};

struct SpriteRect {
    float left, top, right, bottom;
};

// One tilemap cell as the tile collision tests see it: its corners in the
// room (an axis-aligned rectangle) and the matching corners in the tileset's
// collision sprite image, both top-left, top-right, bottom-right,
// bottom-left. Mirrored, flipped and rotated tiles permute the source.
struct TileQuad {
    float roomX[4], roomY[4];
    float sourceX[4], sourceY[4];
};

class CSprite {
public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Back to the empty state (width and height 1, no frames, precise kind).
    void Clear();

    // Fills the sprite from a SPRT record in the game image; false (the sprite
    // cleared) when the record's frames, masks or vector data leave the
    // image. Skeleton records keep their kind, no frames.
    bool LoadFromChunk(const uint8_t* record);

    // Largest distance from the origin to a frame corner, rounded up.
    int32_t GetMaxRadius();

    // The mask a frame uses: one of the masks built here, else one of the
    // game file's, else null.
    const uint8_t* GetMask(int frame) const;
    // Bytes per mask row for the current box.
    int32_t MaskStride() const;
    // True without a mask; false outside the box; else the bit.
    bool MaskPixel(int x, int y, const uint8_t* mask) const;
    // Fills one mask of the current box from 32-bit pixels (the alpha in the
    // top byte, a row every `width` pixels) or in a shape; ORs `previous` in
    // when given. `pixelCount` bounds the reads.
    void BuildFrameMask(const uint8_t* previous, uint8_t* mask, const uint32_t* pixels, int64_t pixelCount,
                        MaskShape shape, uint32_t tolerance) const;
    // The box relative to the origin for an instance's scales; right and
    // bottom are the far edges of the last pixel. With nine-slice drawing on,
    // the box stretches as the slices do.
    SpriteRect GetScaledBBox(float xscale, float yscale) const;

    // Pixel-exact tests of an instance showing this sprite (Sprite_Collision.cpp).
    // box: the instance's bounding box in room coordinates; angles in degrees.
    // The current tests sample pixel centres in floating point; the legacy
    // ones work on whole pixels of positions the caller rounded (ties to even).
    bool PreciseCollision(int frameA, const SpriteRect& boxA, const CSprite* spriteB, int frameB,
                          const SpriteRect& boxB, float xA, float yA, float xscaleA, float yscaleA, float angleA,
                          float xB, float yB, float xscaleB, float yscaleB, float angleB) const;
    bool PreciseCollisionLegacy(int frameA, const SpriteRect& boxA, const CSprite* spriteB, int frameB,
                                const SpriteRect& boxB, float xA, float yA, float xscaleA, float yscaleA,
                                float angleA, float xB, float yB, float xscaleB, float yscaleB, float angleB) const;
    // x and y truncated toward zero by the caller.
    bool PointCollision(int frame, const SpriteRect& box, float x, float y, float xscale, float yscale, float angle,
                        float px, float py) const;
    bool PointCollisionLegacy(int frame, const SpriteRect& box, float x, float y, float px, float xscale,
                              float yscale, float angle, float py) const;
    bool RectangleCollision(int frame, const SpriteRect& box, const SpriteRect& rectangle, float x, float y,
                            float xscale, float yscale, float angle) const;
    bool RectangleCollisionLegacy(int frame, const SpriteRect& box, float x, float y, const SpriteRect& rectangle,
                                  float xscale, float yscale, float angle) const;

    // x, y and the ellipse's rectangle rounded by the caller.
    bool EllipseCollision(int frame, const SpriteRect& box, float x, float y, const SpriteRect& rectangle,
                          float xscale, float yscale, float angle) const;
    bool LineCollision(int frame, const SpriteRect& box, float x, float y, float xscale, float yscale, float angle,
                       float x1, float y1, float x2, float y2) const;
    // All positions rounded by the caller.
    bool LineCollisionLegacy(int frame, const SpriteRect& box, float x, float y, float x1, float xscale,
                             float yscale, float angle, float y1, float x2, float y2) const;

    // Tile collision sampling (Sprite_TileCollision.cpp). The instance test
    // runs on the instance's mask sprite with the tileset's collision sprite;
    // the shape tests run on the collision sprite. Line endpoints come
    // ordered by x.
    bool TileCollisionInstance(int frame, const SpriteRect& box, float x, float y, float xscale, float yscale,
                               float angle, const TileQuad& cell, const CSprite* collision) const;
    bool TileCollisionRect(const TileQuad& cell, float x1, float y1, float x2, float y2) const;
    bool TileCollisionEllipse(const TileQuad& cell, float x1, float y1, float x2, float y2) const;
    bool TileCollisionLine(const TileQuad& cell, float x1, float y1, float x2, float y2) const;

    // The frame's page entry, null when the sprite has none.
    const TPE* GetFrameTPE(int frame) const;

    // Box and masks (Sprite_BBox.cpp). Modes: 0 automatic (fitted to the
    // visible pixels), 1 full image, 2 manual.
    // Stores a mode 0..2 other than the current one and recomputes the box.
    void SetBBoxMode(int32_t mode);
    // Manual mode only: stores the box, rebuilding the masks when it changed.
    void SetBBoxManual(const SpriteRect& box);
    // The radius and, by the mode, the box.
    void ComputeBBox();
    // One precise mask per frame from the frame bitmaps, when the sprite is
    // a precise, transparent bitmap sprite that holds them.
    void BuildMasks();
    // sprite_collision_mask: box and masks rebuilt at an alpha tolerance
    // (0..255 shifted left by 24) in one of the mask shapes.
    void CollisionMask(bool separate, int32_t mode, const SpriteRect& box, MaskShape shape, uint32_t tolerance);

    // Frame bitmaps, own textures and page entries (Sprite_Frames.cpp).
    // Textures of the frame bitmaps (preloaded when preload is set), unless
    // the sprite shows the game file's page entries.
    void CreateTextures();
    // Full-frame page entries on the own textures, unless shared ones exist.
    void CreateTPEs();
    // A frame whose pixels the CPU never holds: an empty w x h texture
    // (preloaded when preload is set) as the only own texture, and its
    // full-frame page entry. w x h stays within kImageMaxPixels.
    void CreateCompressedFrame(int32_t w, int32_t h);
    void FreeTextures();
    void FreeBitmaps();
    // A script texture handle of the frame (wrapped): its page entry's
    // address, else its own texture id; -1 for vector or empty sprites.
    intptr_t GetFrameTexture(int frame) const;
    // A new format-7 copy of a frame bitmap (the caller owns it), or null.
    TBitmap* GetFrameBitmap(int frame) const;
    // Where the frame's pixels lie in it: its page entry's trimmed region,
    // else the frame bitmap's visible bounds; all zero out of range.
    SpriteRect GetFrameRect(int frame) const;
    // Every frame read back from its texture into the frame bitmaps; false
    // at the first frame that cannot be read.
    bool GenerateAllFrameBitmaps();

    // Loading at run time (Sprite_LoadFile.cpp): an image file of the save
    // area or the bundle, recognised by its first bytes (PNG, GIF, JPEG), cut
    // into `frames` frames side by side. False when nothing was built.
    bool LoadFromFile(const char* path, const SpriteLoadOptions& options);
    bool LoadFromImageBytes(const uint8_t* bytes, size_t length, const SpriteLoadOptions& options);
    // An ASTC texture file: one frame of the size its header gives, as an
    // empty texture (its blocks are not decoded), the box the whole frame.
    // Only the collision kind and origin of the options apply. False, with
    // nothing changed, when the header is damaged or the file is shorter
    // than its blocks.
    bool LoadASTC(const uint8_t* bytes, size_t length, const SpriteLoadOptions& options);
    // Decoded RGBA pixels cut into frames, with textures, page entries, box
    // and masks made.
    bool SetupFromStrip(const uint8_t* pixels, int32_t width, int32_t height, const SpriteLoadOptions& options);

    // Editing run-time sprites (Sprite_Edit.cpp). The platform bitmaps are
    // 32-bit; keepAlpha keeps their alpha, else they are made opaque.
    // One frame of the bitmap, keeping the slot's index and name.
    void AddFromSurface(TBitmap* bitmap, int32_t collision, bool removeBackground, bool smoothEdges, bool preloadTextures,
                        int32_t originX, int32_t originY, bool keepAlpha);
    // One more frame, stretched to the sprite's size.
    void AppendFromSurface(TBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha);
    // sprite_merge: the source's frames appended, stretched to this size.
    void AddFromSprite(const CSprite* source);
    // Each frame's alpha from the grey level of a source frame (cycling).
    void SetAlphaFromSprite(const CSprite* source);
    // A copy of a bitmap sprite (others change nothing).
    void Assign(const CSprite* source);

    // Drawing (Sprite_Draw.cpp). Image indices are floats, wrapped into the
    // frames; angles in degrees. A frame that cannot be drawn is logged with
    // the sprite's name, never raised as an error.
    void Draw(uint32_t colour, float imageIndex, float x, float y, float xScale, float yScale, float angle,
              float alpha);
    void DrawSimple(float imageIndex, float x, float y);
    // A bitmap frame drawn unscaled and unrotated at (x, y) with its corners
    // placed by `m` here instead of by the world matrix, so sprites drawn
    // one after another under different matrices keep filling one batch.
    // `world` is the renderer's world matrix below `m` (culling sees the
    // frame under m x world); `m` moves points within the plane, as its
    // caller knows. False, drawing nothing, for what needs the world matrix
    // set: other kinds, nine-slice frames and sprites without page entries.
    bool DrawPlaced(const Matrix44& m, const Matrix44& world, uint32_t colour, float imageIndex, float x, float y,
                    float alpha);
    void DrawInstance(CInstance* instance);
    void DrawInstanceSimple(CInstance* instance);
    void DrawStretched(uint32_t colour, float imageIndex, float x, float y, float w, float h, float alpha);
    void DrawPart(uint32_t colour, float imageIndex, float left, float top, float w, float h, float x, float y,
                  float xScale, float yScale, float alpha);
    void DrawGeneral(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float imageIndex, float left, float top,
                     float w, float h, float x, float y, float xScale, float yScale, float angle, float alpha);
    void DrawPos(uint32_t colour, float imageIndex, float x1, float y1, float x2, float y2, float x3, float y3,
                 float x4, float y4, float alpha);
    void DrawTiled(bool tileX, bool tileY, uint32_t colour, float imageIndex, float x, float y, float xScale,
                   float yScale, float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha);
    void DrawVectorTiled(int frame, bool tileX, bool tileY, uint32_t colour, float x, float y, float xScale,
                         float yScale, float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha);
    // Vector sprites draw through their own renderer (Sprite_VectorDraw.cpp):
    // the frame's display list with its masks.
    void DrawVector(int frame, uint32_t colour, float xOrigin, float yOrigin, float x, float y, float xScale,
                    float yScale, float angle, float alpha);

    // Vector sprite data (Sprite_VectorLoad.cpp): reads a block of `size`
    // bytes, makes the textures of gradients and embedded bitmaps, decodes
    // the masks and sets size, box and radius. False, with nothing changed,
    // when the block is damaged.
    bool LoadVectorData(const uint8_t* block, size_t size, int32_t xOrigin, int32_t yOrigin);
    // A ".zzs" file from the save area, else from the bundle; the sprite
    // becomes a vector sprite.
    bool LoadVectorFile(const char* path, int32_t xOrigin, int32_t yOrigin);
    void FreeVectorData();
    // A ".json" skeleton file with its ".atlas" beside it (Sprite_SkeletonLoad.cpp);
    // the sprite becomes a skeleton sprite. False, with nothing changed, when
    // either file is missing or cannot be read.
    bool LoadSkeletonFile(const char* path);
    // Empties the sprite (keeping its index and name) and makes it a skeleton
    // sprite owning the loaded model.
    void AdoptSkeletonModel(CSkeletonModel* model);

    int32_t maskCount = 0;
    SpriteMask* masks = nullptr;       // built at run time (masksBuiltHere)
    TPE** pageEntries = nullptr;       // one per frame; the entries are the game file's unless ownsPageEntries
    const uint8_t* maskBlock = nullptr;  // the game file's masks, blockCount of them
    const char* name = nullptr;
    int32_t bboxMode = 0;
    SpriteRect bbox{0, 0, 0, 0};
    int32_t frameCount = 0;
    int32_t width = 1;
    int32_t height = 1;
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    int32_t radius = 0;
    int32_t index = 0;
    int32_t blockCount = 0;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    int32_t kind = SPRITE_BITMAP;
    // A skeleton sprite's atlas, skeleton data and page textures, owned.
    CSkeletonModel* skeletonModel = nullptr;
    bool fromGameFile = false;
    int32_t collisionKind = COLLISION_PRECISE;
    bool masksBuiltHere = false;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    bool separateMasks = true;
    bool ownsPageEntries = false;
    // Attaches nine-slice settings (null: none), keeping them alive through
    // the sprite's collector proxy (Sprite_GCProxy.cpp).
    void SetNineSlice(CNineSliceData* slice);
    // Nine-slice drawing on: an instance then takes its box from GetScaledBBox.
    bool NineSliceEnabled() const;
    CNineSliceData* nineSlice = nullptr;  // shared, owned by the collector
    VectorData* vectorData = nullptr;  // kind 1: items and timeline
    // The page entries a vector sprite's gradients and bitmaps may name.
    TPE** vectorPages = nullptr;
    int32_t vectorPageCount = 0;
    Sprite_GCProxy* gcProxy = nullptr;
    // The frames come from a sequence: a negative image index draws nothing.
    bool hasSequence = false;
    // The sequence of the record (in no sequence table; a collector root
    // while the sprite holds it).
    CSequence* sequence = nullptr;
    void SetSequence(CSequence* own);
    // CPU copies of the frames (sprites made at run time).
    std::vector<CBitmap32> frameBitmaps;
    // Texture ids the sprite made, -1 where none was made.
    std::vector<int32_t> ownTextures;
    // Page entries the sprite allocated (with ownsPageEntries).
    int32_t ownPageEntryCount = 0;

private:
    void FreeMasks();
    void FreeOwnPageEntries();
    void DecodeVectorMasks();
    // One placed object of a vector frame, and the shape it shows
    // (Sprite_VectorDraw.cpp).
    void DrawVectorObject(const VectorObject& object, const Matrix44& spriteMatrix, const uint8_t* drawColour,
                          const uint8_t* fringeColour, bool antiAlias);
    int DrawVectorShape(const VectorItem& item, const VectorShapeInputs& in);
};

// A frame's image read back from its texture page; invalid when the frame
// has no readable texture. A page in another format than RGBA8 is a runtime
// error.
CBitmap32 GenerateBitmapDataForFrame(const CSprite* sprite, int frame);

// Sets a mask's bit (x, y) when its byte lies below length.
void Mask_SetBit(uint8_t* mask, int x, int y, int stride, int length);

// The tile tests for tiles whose collision sprite has no mask.
bool TileCollisionEllipseBox(const TileQuad& cell, float x1, float y1, float x2, float y2);
bool TileCollisionLineBox(const TileQuad& cell, float x1, float y1, float x2, float y2);

// A frame position wrapped into 0..n (unchanged when n <= 0 or already inside).
float FloatWrap(float value, int n);
// The floor of value, wrapped into 0..n-1.
int FloorWrap(float value, int n);
