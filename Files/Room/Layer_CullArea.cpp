#include "Files/Graphics/Graphics.h"
#include "Files/Room/LayerDraw.h"

// The cull rectangle is worked out from the renderer's visible area, which
// the views set; with the identity world matrix the area the walk hands
// down stands as it is (the GUI pass hands down its own).
DrawArea Layer_CullArea(const DrawArea& area) {
    GR_UpdateCullRect();
    if (GR_CullWorldIsIdentity()) return area;
    return {GR_CullRect.left, GR_CullRect.top, GR_CullRect.right, GR_CullRect.bottom};
}
