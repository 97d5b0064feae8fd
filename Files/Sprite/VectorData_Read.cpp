// The vector data block: header and shared JPEG tables, the items, the
// timeline and the encoded masks. The block is outside input (a ".zzs" file
// may come from the save area), so every count is checked against the bytes
// left before anything is sized by it.
#include <cstring>

#include "Files/Sprite/VectorData.h"

namespace {

constexpr float kBlockTwips = 0.05f;
constexpr uint32_t kObjectWords = 25;

class VectorBlockCursor {
public:
    VectorBlockCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool ok() const { return m_ok; }
    size_t left() const { return m_ok ? m_size - m_at : 0; }
    // True when `count` records of `bytes` each fit in what is left.
    bool Fits(uint64_t count, uint64_t bytes) {
        if (m_ok && (bytes == 0 || count <= left() / bytes)) return true;
        m_ok = false;
        return false;
    }
    uint32_t U32() {
        if (!Fits(1, 4)) return 0;
        uint32_t v;
        std::memcpy(&v, m_data + m_at, 4);
        m_at += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        const uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    // Twentieths of a pixel, as pixels.
    float Twips() { return static_cast<float>(I32()) * kBlockTwips; }
    uint16_t Index() { return static_cast<uint16_t>(U32() & 0xFFFFu); }
    void SkipWords(uint32_t n) {
        if (Fits(n, 4)) m_at += 4ull * n;
    }
    // `length` bytes, then padding to a multiple of 4; null when they do not fit.
    const uint8_t* Bytes(uint64_t length) {
        const uint64_t padded = (length + 3) & ~uint64_t{3};
        if (!Fits(1, padded) && length != 0) return nullptr;
        if (!m_ok) return nullptr;
        const uint8_t* at = m_data + m_at;
        m_at += padded;
        return at;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    bool m_ok = true;
};

// a, b, tx, c, d, ty into a row-vector matrix: (x, y) -> (a x + b y + tx, c x + d y + ty).
Matrix44 ReadVectorTransform(VectorBlockCursor& in) {
    Matrix44 m{};
    m.m[0] = in.F32();
    m.m[4] = in.F32();
    m.m[12] = in.F32();
    m.m[1] = in.F32();
    m.m[5] = in.F32();
    m.m[13] = in.F32();
    m.m[10] = m.m[15] = 1;
    return m;
}

void ReadVectorPoints(VectorBlockCursor& in, uint32_t count, std::vector<VectorPoint>* out) {
    if (!in.Fits(count, 8)) return;
    out->resize(count);
    for (VectorPoint& p : *out) p.x = in.F32(), p.y = in.F32();
}

// count groups of `per` index words, each index below `limit`.
bool ReadVectorIndices(VectorBlockCursor& in, uint32_t count, uint32_t per, size_t limit, std::vector<uint16_t>* out) {
    if (!in.Fits(count, 4ull * per)) return false;
    out->resize(static_cast<size_t>(count) * per);
    for (uint16_t& index : *out) {
        index = in.Index();
        if (index >= limit) return false;
    }
    return true;
}

std::unique_ptr<VectorFillStyle> ReadVectorFillStyle(VectorBlockCursor& in, int32_t version, const VectorItem* earlier,
                                               size_t earlierCount) {
    const uint32_t kind = in.U32();
    if (kind != VECTOR_FILL_SOLID && kind != VECTOR_FILL_GRADIENT && kind != VECTOR_FILL_BITMAP) return nullptr;
    auto style = std::make_unique<VectorFillStyle>();
    style->kind = static_cast<int32_t>(kind);
    if (kind == VECTOR_FILL_SOLID) {
        style->colour = in.U32();
    } else if (kind == VECTOR_FILL_GRADIENT) {
        style->gradientKind = in.I32();
        style->pageEntry = version >= 8 ? in.I32() : -1;
        style->transform = ReadVectorTransform(in);
        in.SkipWords(3);
        const uint32_t stops = in.U32();
        if (!in.Fits(stops, 8)) return nullptr;
        style->stops.resize(stops);
        for (VectorGradientStop& stop : style->stops) stop.ratio = in.U32(), stop.colour = in.U32();
    } else {
        style->fillMode = in.I32();
        style->bitmapId = in.U32();
        style->transform = ReadVectorTransform(in);
        in.SkipWords(3);
        for (size_t i = 0; i < earlierCount; ++i) {
            if (earlier[i].id == style->bitmapId) {
                style->bitmapItem = static_cast<int32_t>(i);
                break;
            }
        }
    }
    return style;
}

bool ReadVectorMesh(VectorBlockCursor& in, int32_t version, VectorMesh* mesh) {
    const uint32_t headerWords = version <= 4 ? 8 : version == 5 ? 10 : 12;
    uint32_t h[12] = {};
    for (uint32_t i = 0; i < headerWords; ++i) h[i] = in.U32();
    mesh->fillStyle = static_cast<int32_t>(h[1]);
    mesh->lineStyle = static_cast<int32_t>(h[2]);
    ReadVectorPoints(in, h[3], &mesh->fillPoints);
    std::vector<uint16_t> edgePairs;  // not drawn
    if (!ReadVectorIndices(in, h[4], 2, mesh->fillPoints.size(), &edgePairs)) return false;
    if (!ReadVectorIndices(in, h[5], 3, mesh->fillPoints.size(), &mesh->fillTriangles)) return false;
    ReadVectorPoints(in, h[6], &mesh->linePoints);
    if (!ReadVectorIndices(in, h[7], 3, mesh->linePoints.size(), &mesh->lineTriangles)) return false;
    // A fringe point offsets the point of its number: there are never more
    // of them than points, and the pairs name only points that have one.
    if (h[9] > mesh->fillPoints.size() || h[11] > mesh->linePoints.size()) return false;
    // Pairs come before their points in the block, so their indices are
    // checked against the point count given in the header.
    if (!ReadVectorIndices(in, h[8], 2, h[9], &mesh->fillFringePairs)) return false;
    ReadVectorPoints(in, h[9], &mesh->fillFringePoints);
    if (!ReadVectorIndices(in, h[10], 2, h[11], &mesh->lineFringePairs)) return false;
    ReadVectorPoints(in, h[11], &mesh->lineFringePoints);
    return in.ok();
}

bool ReadVectorShape(VectorBlockCursor& in, int32_t version, const VectorItem* earlier, size_t earlierCount, VectorItem* shape) {
    in.SkipWords(4);
    const uint32_t subshapes = in.U32();
    if (!in.Fits(subshapes, 12)) return false;
    shape->subshapes.resize(subshapes);
    for (VectorSubshape& sub : shape->subshapes) {
        const uint32_t fills = in.U32(), lines = in.U32(), meshes = in.U32();
        if (!in.Fits(fills, 4)) return false;
        for (uint32_t i = 0; i < fills && in.ok(); ++i) sub.fillStyles.push_back(ReadVectorFillStyle(in, version, earlier, earlierCount));
        if (!in.Fits(lines, 4)) return false;
        sub.lineStyles.resize(lines);
        for (uint32_t& colour : sub.lineStyles) colour = in.U32();
        if (!in.Fits(meshes, 4ull * (version <= 4 ? 8 : version == 5 ? 10 : 12))) return false;
        sub.meshes.resize(meshes);
        for (VectorMesh& mesh : sub.meshes)
            if (!ReadVectorMesh(in, version, &mesh)) return false;
    }
    return in.ok();
}

bool ReadVectorBitmap(VectorBlockCursor& in, int32_t version, VectorItem* bitmap) {
    bitmap->imageFormat = in.U32();
    bitmap->width = in.I32();
    bitmap->height = in.I32();
    bitmap->pageEntry = version >= 8 ? in.I32() : -1;
    if (version > 7) return in.ok();
    uint64_t total = 0;
    for (uint32_t& length : bitmap->partLengths) total += length = in.U32();
    const uint8_t* parts = in.Bytes(total);
    if (!in.ok()) return false;
    for (int i = 0; i < 3; ++i) {
        bitmap->parts[i] = bitmap->partLengths[i] != 0 ? parts : nullptr;
        parts += bitmap->partLengths[i];
    }
    return true;
}

bool ReadVectorFrame(VectorBlockCursor& in, size_t itemCount, VectorFrame* frame) {
    const uint32_t objects = in.U32();
    for (float& b : frame->bounds) b = in.Twips();
    if (!in.Fits(objects, 4ull * kObjectWords)) return false;
    frame->objects.resize(objects);
    for (VectorObject& o : frame->objects) {
        o.drawn = in.I32();
        o.item = in.I32();
        o.depth = in.I32();
        o.clipDepth = in.I32();
        for (int32_t& v : o.colourMultiply) v = in.I32();
        for (int32_t& v : o.colourAdd) v = in.I32();
        o.fringeAdd[0] = 0;
        for (int k = 1; k < 4; ++k) o.fringeAdd[k] = o.colourAdd[k];
        for (float& b : o.bounds) b = in.Twips();
        o.transform = ReadVectorTransform(in);
        in.SkipWords(3);
        if (o.drawn != 0 && (o.item < 0 || static_cast<size_t>(o.item) >= itemCount)) return false;
    }
    return in.ok();
}

}  // namespace

bool VectorData_Read(const uint8_t* block, size_t size, VectorData* out) {
    if (block == nullptr) return false;
    VectorBlockCursor in(block, size);
    const int32_t header = in.I32();
    out->jpegTableLength = header >= 0 ? static_cast<uint32_t>(header) : static_cast<uint32_t>(header) & 0x7FFFFFFFu;
    out->formatVersion = header >= 0 ? 4 : in.I32();
    out->jpegTables = out->jpegTableLength != 0 ? in.Bytes(out->jpegTableLength) : nullptr;
    const uint32_t itemCount = in.U32();
    if (!in.Fits(itemCount, 8)) return false;
    out->items.resize(itemCount);
    for (uint32_t i = 0; i < itemCount; ++i) {
        VectorItem& item = out->items[i];
        item.kind = in.I32();
        item.id = in.U32();
        bool read = true;
        if (item.kind == VECTOR_ITEM_SHAPE) {
            // Bitmap fills look back only at the items read before this one.
            read = ReadVectorShape(in, out->formatVersion, out->items.data(), i, &item);
        } else if (item.kind == VECTOR_ITEM_BITMAP) {
            read = ReadVectorBitmap(in, out->formatVersion, &item);
        }
        if (!read || !in.ok()) return false;
    }
    in.SkipWords(1);
    const uint32_t frameCount = in.U32();
    for (float& b : out->bounds) b = in.Twips();
    const uint32_t maskCount = in.U32();
    out->maskWidth = in.I32();
    out->maskHeight = in.I32();
    if (!in.Fits(frameCount, 20)) return false;
    out->frames.resize(frameCount);
    for (VectorFrame& frame : out->frames)
        if (!ReadVectorFrame(in, out->items.size(), &frame)) return false;
    if (!in.Fits(maskCount, 4)) return false;
    out->masks.resize(maskCount);
    for (VectorMaskData& mask : out->masks) {
        mask.length = in.U32();
        mask.bytes = in.Bytes(mask.length);
        if (!in.ok()) return false;
    }
    return true;
}
