#pragma once
// Clipping of attachment triangles by a clipping attachment's polygon, from
// the slot that starts it to its end slot. The polygon is taken as convex.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Skel {

class Clipper {
public:
    // Starts clipping with a polygon in world space (x, y pairs).
    void Start(const std::vector<float>& worldPolygon, int endSlot);
    // Ends clipping when the slot is the end slot.
    void EndSlot(int slot);
    void End();
    bool IsClipping() const { return active_; }
    // Clips triangles (indices into vertices and uvs, pairs) into the
    // clipped arrays.
    void ClipTriangles(const float* vertices, const float* uvs, const uint16_t* indices, size_t indexCount);

    std::vector<float> clippedVertices, clippedUVs;
    std::vector<uint16_t> clippedTriangles;

private:
    std::vector<float> polygon_;
    int endSlot_ = -1;
    float winding_ = 1;
    bool active_ = false;
};

}  // namespace Skel
