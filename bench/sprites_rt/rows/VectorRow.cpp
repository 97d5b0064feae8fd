// Vector row: drawn in the benchmark's window, per frame one vector shape of
// 10,000 fill triangles whose outline of 400 edges carries an anti-alias
// fringe, beside the same triangles (fringe included) submitted from a user
// vertex buffer of the renderer's own untextured layout, once with GL's draw
// call only counted and once with the draws made. Prints milliseconds per
// frame, the ratio (target <= 1.5 with real draws) and the memory-manager
// blocks the timed frames left behind (0: no allocation per draw).
#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/VectorData.h"
#include "bench/sprites_rt/SpritesRtRow.h"
#include "bench/support/BenchWindow.h"

namespace {

constexpr int kColumns = 100, kRows = 50;  // 2 triangles per cell: 10,000
constexpr int kFrames = 50;
constexpr float kCell = 100;              // twentieths of a pixel: 5 pixels

// A grid of cells, two triangles each, with a fringe on its outline.
VectorData* GridShape() {
    auto* data = new VectorData();
    data->bounds[1] = kColumns * kCell * 0.05f;
    data->bounds[3] = kRows * kCell * 0.05f;
    VectorItem& item = data->items.emplace_back();
    item.kind = VECTOR_ITEM_SHAPE;
    VectorSubshape& sub = item.subshapes.emplace_back();
    auto solid = std::make_unique<VectorFillStyle>();
    solid->kind = VECTOR_FILL_SOLID;
    solid->colour = 0xFF3366CCu;
    sub.fillStyles.push_back(std::move(solid));
    VectorMesh& mesh = sub.meshes.emplace_back();
    mesh.fillStyle = 0;
    const auto at = [](int c, int r) { return static_cast<uint16_t>(r * (kColumns + 1) + c); };
    for (int r = 0; r <= kRows; ++r) {
        for (int c = 0; c <= kColumns; ++c) {
            mesh.fillPoints.push_back({c * kCell, r * kCell});
            const float dx = c == 0 ? -1.0f : c == kColumns ? 1.0f : 0.0f;
            const float dy = r == 0 ? -1.0f : r == kRows ? 1.0f : 0.0f;
            mesh.fillFringePoints.push_back({dx, dy});
        }
    }
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            for (uint16_t i : {at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r), at(c + 1, r + 1), at(c, r + 1)})
                mesh.fillTriangles.push_back(i);
        }
    }
    const auto edge = [&](uint16_t a, uint16_t b) { mesh.fillFringePairs.insert(mesh.fillFringePairs.end(), {a, b}); };
    for (int c = 0; c < kColumns; ++c) edge(at(c, 0), at(c + 1, 0)), edge(at(c + 1, kRows), at(c, kRows));
    for (int r = 0; r < kRows; ++r) edge(at(kColumns, r), at(kColumns, r + 1)), edge(at(0, r + 1), at(0, r));
    VectorFrame& frame = data->frames.emplace_back();
    VectorObject& object = frame.objects.emplace_back();
    object.drawn = 1;
    for (int k = 0; k < 4; ++k) object.colourMultiply[k] = 256;
    Matrix_Identity(&object.transform);
    return data;
}

// The triangles the shape draws, fringe included, as untextured vertices
// (x, y, z, colour) in a user vertex buffer of that format.
int32_t TwinBuffer(const VectorData& data) {
    auto* format = new CVertexFormat();
    VertexFormat_AddElement(format, 3, 1);  // position 3D
    VertexFormat_AddElement(format, 5, 2);  // colour
    format = VertexFormat_Register(format);
    Graphics::BuildFormatAttributes(format);
    const VectorMesh& mesh = data.items[0].subshapes[0].meshes[0];
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    std::vector<Vertex> vertices;
    const auto put = [&](const VectorPoint& p, float dx, float dy, uint32_t colour) {
        vertices.push_back({p.x * 0.05f + dx, p.y * 0.05f + dy, 0, colour});
    };
    for (size_t k = 0; k + 1 < mesh.fillFringePairs.size(); k += 2) {
        const VectorPoint& i = mesh.fillPoints[mesh.fillFringePairs[k]];
        const VectorPoint& j = mesh.fillPoints[mesh.fillFringePairs[k + 1]];
        put(i, 0, 0, 0xFFCC6633u), put(j, 0, 0, 0xFFCC6633u), put(i, 1, 1, 0x00CC6633u);
        put(i, 1, 1, 0x00CC6633u), put(j, 0, 0, 0xFFCC6633u), put(j, 1, 1, 0x00CC6633u);
    }
    for (uint16_t index : mesh.fillTriangles) put(mesh.fillPoints[index], 0, 0, 0xFFCC6633u);
    const auto bytes = static_cast<uint32_t>(vertices.size() * sizeof(Vertex));
    const int32_t id = VertexBuffer_Create(bytes);
    CVertexBuffer* buffer = VertexBuffer_Get(id);
    std::memcpy(buffer->data, vertices.data(), bytes);
    buffer->writeOffset = bytes;
    buffer->vertexCount = static_cast<uint32_t>(vertices.size());
    buffer->format = format->id;
    return id;
}

void Run() {
    if (!SpritesRt_OpenWindow()) return;
    CSprite sprite;
    sprite.kind = SPRITE_VECTOR;
    sprite.vectorData = GridShape();
    sprite.frameCount = 1;
    const int32_t twin = TwinBuffer(*sprite.vectorData);
    VectorSpriteAAEnabled = true;

    const auto submit = [&] {
        VertexBuffer_Submit(twin, PRIM_TRIANGLES, nullptr, 0, -1);
        Graphics::Flush();
    };
    const auto draw = [&] {
        sprite.DrawVector(0, 0xFFFFFF, 0, 0, 10, 10, 1, 1, 0, 1);
        Graphics::Flush();
    };
    std::printf("10,000 fill triangles and a fringe of 400 edges per frame, %d frames\n", kFrames);
    std::printf("%-40s %12s %12s %8s %12s\n", "case", "vector ms", "buffer ms", "ratio", "new blocks");
    // Counted draws time the CPU side alone: the buffer then costs almost
    // nothing, as its vertices need no copy. Real draws add what GL does
    // with both, the upload of the vertices included.
    for (bool real : {false, true}) {
        const BenchFrames buffer = BenchFrames_Run(kFrames, real, submit);
        const BenchFrames vector = BenchFrames_Run(kFrames, real, draw);
        std::printf("%-40s %12.3f %12.3f %8.2f %12lld\n", real ? "real draws" : "counted draws (CPU side)",
                    vector.ms / kFrames, buffer.ms / kFrames, vector.ms / buffer.ms,
                    static_cast<long long>(vector.newBlocks));
    }
    VectorSpriteAAEnabled = false;
    VertexBuffer_DeleteAll();
    sprite.Clear();
}

const SpritesRtRow kVectorRow("vector", Run);

}  // namespace
