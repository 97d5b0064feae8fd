#pragma once
// Nine-slice settings of a sprite: the frame cut by four margins into a
// 3 x 3 grid whose corners keep their size while the edges and the centre
// stretch or tile. Scripts read and change the settings as a "NineSlice"
// struct; sprites point to one (several may share it) and keep it alive
// through their collector proxy. Drawing routes here when a sprite has them
// enabled; the tiled layout is cached per draw size, sprite and frame.
#include <cstdint>

#include "Files/Instance/ZZObjectBase.h"

class CSprite;

enum NineSliceTileMode : int32_t {
    NINESLICE_STRETCH = 0,
    NINESLICE_REPEAT = 1,
    NINESLICE_MIRROR = 2,   // repeat, every second copy flipped
    NINESLICE_ONCE = 3,     // one copy at natural size
    NINESLICE_HIDE = 4,
};
// Tile-mode slots: the four edges, then the centre. Corners always stretch.
enum NineSliceRegion : int32_t { NINESLICE_LEFT = 0, NINESLICE_TOP = 1, NINESLICE_RIGHT = 2, NINESLICE_BOTTOM = 3,
                                 NINESLICE_CENTRE = 4, NINESLICE_REGION_COUNT = 5 };

class CNineSliceData : public ZZObjectBase {
public:
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool enabled = false;
    int32_t tileModes[NINESLICE_REGION_COUNT] = {};
    // The cached tiled geometry and the key it was built for.
    bool dirty = true;
    float cachedWidth = 0, cachedHeight = 0;
    int32_t cachedSprite = -1;
    int32_t cachedFrame = -1;
    float cachedOriginX = 0, cachedOriginY = 0;
    int32_t vertexCapacity = 0, vertexCount = 0;
    float* positions = nullptr;  // pairs, relative to the frame's top-left
    float* texCoords = nullptr;  // pairs

    // All margins 0, disabled, all modes stretch, empty cache.
    CNineSliceData();
    ~CNineSliceData() override;

    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;

    // frame is wrapped into the sprite's frames; width and height are the
    // signed size to draw (negative mirrors); ignoreOrigin puts the frame's
    // top-left at (x, y); angle in degrees, alpha 0..1.
    void Draw(uint32_t colour, int frame, CSprite* sprite, bool ignoreOrigin, float x, float y, float width,
              float height, float angle, float alpha);

    bool AllStretched() const;
    // Appends one cached quad: destination corners and texture corners.
    bool PushQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, bool swapWinding);
};
