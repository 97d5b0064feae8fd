// The JSON description of vector sprite data written as a block: header,
// items, timeline, masks, as the runner reads them.
#include "tools/gamebuild/VectorDescription.h"

#include <json-c/json.h>

#include <cstring>
#include <memory>

#include "tools/gamebuild/GameBuilder.h"

namespace gamebuild {

namespace {

using Json = json_object;

// Little-endian output buffer: bytes are split off by shifts, so the result doesn't depend on the
// host's byte order. I32 and F32 pass their bit patterns through U32.
class Words {
public:
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    // Padding is measured on the whole buffer, which works because the other writers add four
    // bytes at a time and keep it aligned. Callers write the unpadded size first: 5 bytes of runs
    // are announced as 5 but take up 8.
    void Bytes(const std::vector<uint8_t>& data) {
        bytes.insert(bytes.end(), data.begin(), data.end());
        while (bytes.size() % 4 != 0) bytes.push_back(0);
    }
    std::vector<uint8_t> bytes;
};

[[noreturn]] void Fail(const std::string& what) { throw Error("vector description: " + what); }

// Gives null for a missing key, for an object that isn't a JSON object, and for a JSON null, which
// json-c represents as a null pointer. Callers therefore treat all three as "absent".
Json* Member(Json* object, const char* name) {
    Json* value = nullptr;
    return json_object_is_type(object, json_type_object) && json_object_object_get_ex(object, name, &value) ? value
                                                                                                          : nullptr;
}

// An absent array counts as empty, which is what makes most arrays of the description optional; a
// value of another type is an error.
size_t Length(Json* array, const char* what) {
    if (array == nullptr) return 0;
    if (!json_object_is_type(array, json_type_array)) Fail(std::string(what) + " must be an array");
    return json_object_array_length(array);
}

Json* At(Json* array, size_t i) { return json_object_array_get_idx(array, i); }

// The type check comes first because json-c would otherwise convert texts and booleans to a number
// silently.
double Number(Json* value, const char* what) {
    if (!json_object_is_type(value, json_type_int) && !json_object_is_type(value, json_type_double))
        Fail(std::string(what) + " must be a number");
    return json_object_get_double(value);
}

// The fallback applies only when the member is absent; a value of the wrong type throws. Fractions
// are cut toward zero, so 2.9 becomes 2.
int32_t Int(Json* object, const char* name, int32_t fallback) {
    Json* value = Member(object, name);
    return value != nullptr ? static_cast<int32_t>(Number(value, name)) : fallback;
}

// "RRGGBBAA" as the block stores colours: red in the low byte.
uint32_t Colour(Json* value) {
    const char* text = json_object_is_type(value, json_type_string) ? json_object_get_string(value) : nullptr;
    if (text == nullptr || std::strlen(text) != 8) Fail("colours are \"RRGGBBAA\" texts");
    const uint32_t rgba = static_cast<uint32_t>(std::stoul(text, nullptr, 16));
    // Reverses the four bytes: "11223344" parses to 0x11223344 and becomes 0x44332211, which U32
    // then writes as the bytes 11 22 33 44, the order of the text.
    return (rgba >> 24) | ((rgba >> 8) & 0xFF00u) | ((rgba << 8) & 0xFF0000u) | (rgba << 24);
}

// a, b, tx, c, d, ty; the identity when absent.
void Transform(Words& out, Json* value) {
    const size_t n = Length(value, "a transform");
    if (value != nullptr && n != 6) Fail("a transform has six numbers: a, b, tx, c, d, ty");
    const float identity[6] = {1, 0, 0, 0, 1, 0};
    for (size_t i = 0; i < 6; ++i) out.F32(value != nullptr ? static_cast<float>(Number(At(value, i), "a transform")) : identity[i]);
}

// Tuples of `per` numbers, each written by `write`.
template <typename Write>
size_t Tuples(Json* array, size_t per, const char* what, Write write) {
    // Every tuple's length is checked before its numbers are written, so a short tuple can't shift
    // the data after it. An absent array writes nothing and returns 0.
    const size_t n = Length(array, what);
    for (size_t i = 0; i < n; ++i) {
        Json* tuple = At(array, i);
        if (Length(tuple, what) != per) Fail(std::string(what) + " entries have " + std::to_string(per) + " numbers");
        for (size_t k = 0; k < per; ++k) write(Number(At(tuple, k), what));
    }
    return n;
}

// Writes a kind word (1 solid, 2 gradient, 3 bitmap, 0 none) and then that kind's fields. When a
// style names several kinds the first test wins: solid, then linear, then radial, then bitmap.
void FillStyle(Words& out, Json* style, int32_t version) {
    if (Json* solid = Member(style, "solid")) {
        out.U32(1);
        out.U32(Colour(solid));
        return;
    }
    Json* linear = Member(style, "linear");
    Json* radial = Member(style, "radial");
    if (linear != nullptr || radial != nullptr) {
        Json* stops = linear != nullptr ? linear : radial;
        out.U32(2);
        out.U32(linear != nullptr ? 0 : 1);
        // This word exists only from version 8 on; writing it for an older version would shift
        // every field behind it.
        if (version >= 8) out.I32(-1);
        Transform(out, Member(style, "transform"));
        for (int i = 0; i < 3; ++i) out.U32(0);
        const size_t n = Length(stops, "gradient stops");
        out.U32(static_cast<uint32_t>(n));
        for (size_t i = 0; i < n; ++i) {
            Json* stop = At(stops, i);
            if (Length(stop, "a gradient stop") != 2) Fail("a gradient stop is [RATIO, \"RRGGBBAA\"]");
            out.U32(static_cast<uint32_t>(Number(At(stop, 0), "a stop's ratio")));
            out.U32(Colour(At(stop, 1)));
        }
        return;
    }
    if (Json* bitmap = Member(style, "bitmap")) {
        out.U32(3);
        out.U32(static_cast<uint32_t>(Int(style, "mode", 0)));
        out.U32(static_cast<uint32_t>(Number(bitmap, "a bitmap fill's id")));
        Transform(out, Member(style, "transform"));
        for (int i = 0; i < 3; ++i) out.U32(0);
        return;
    }
    out.U32(0);  // no style
}

// Counts go out ahead of all the data, so the arrays are measured first and written afterwards in
// the order of their counts. Keep both orders in step, since nothing in the block marks where one
// array ends.
void Mesh(Words& out, Json* mesh, int32_t version) {
    Json* points = Member(mesh, "points");
    Json* triangles = Member(mesh, "triangles");
    Json* linePoints = Member(mesh, "line_points");
    Json* lineTriangles = Member(mesh, "line_triangles");
    Json* pairs = Member(mesh, "fringe_pairs");
    Json* offsets = Member(mesh, "fringe_points");
    Json* linePairs = Member(mesh, "line_fringe_pairs");
    Json* lineOffsets = Member(mesh, "line_fringe_points");
    // The second count is a constant 0 and has no array among the Tuples calls below.
    const uint32_t counts[] = {static_cast<uint32_t>(Length(points, "points")), 0,
                               static_cast<uint32_t>(Length(triangles, "triangles")),
                               static_cast<uint32_t>(Length(linePoints, "line_points")),
                               static_cast<uint32_t>(Length(lineTriangles, "line_triangles")),
                               static_cast<uint32_t>(Length(pairs, "fringe_pairs")),
                               static_cast<uint32_t>(Length(offsets, "fringe_points")),
                               static_cast<uint32_t>(Length(linePairs, "line_fringe_pairs")),
                               static_cast<uint32_t>(Length(lineOffsets, "line_fringe_points"))};
    // The OR is nonzero as soon as one of the counts is. These checks also protect the layout: the
    // Tuples calls below run for every version, so without them version 4 could write fringe data
    // whose counts were left out.
    if (version <= 4 && (counts[5] | counts[6] | counts[7] | counts[8]) != 0) Fail("fringes need version 5 or more");
    if (version == 5 && (counts[7] | counts[8]) != 0) Fail("outline fringes need version 6 or more");
    out.U32(0);
    out.I32(Int(mesh, "fill", -1));
    out.I32(Int(mesh, "line", -1));
    // Version 4 writes five counts, version 5 seven, and version 6 or more all nine.
    for (int i = 0; i < 5; ++i) out.U32(counts[i]);
    if (version >= 5) out.U32(counts[5]), out.U32(counts[6]);
    if (version >= 6) out.U32(counts[7]), out.U32(counts[8]);
    const auto f32 = [&](double v) { out.F32(static_cast<float>(v)); };
    const auto index = [&](double v) { out.U32(static_cast<uint32_t>(v)); };
    Tuples(points, 2, "points", f32);
    Tuples(triangles, 3, "triangles", index);
    Tuples(linePoints, 2, "line_points", f32);
    Tuples(lineTriangles, 3, "line_triangles", index);
    Tuples(pairs, 2, "fringe_pairs", index);
    Tuples(offsets, 2, "fringe_points", f32);
    Tuples(linePairs, 2, "line_fringe_pairs", index);
    Tuples(lineOffsets, 2, "line_fringe_points", f32);
}

// The kind word is 2 for a bitmap, 1 for a shape and 0 for an empty item, each followed by the id.
// A bitmap member takes precedence over subshapes.
void Item(Words& out, Json* item, int32_t version) {
    const uint32_t id = static_cast<uint32_t>(Int(item, "id", 0));
    if (Json* bitmap = Member(item, "bitmap")) {
        const int32_t width = Int(bitmap, "width", 0), height = Int(bitmap, "height", 0);
        Json* pixels = Member(bitmap, "pixels");
        // Widening width before the multiplication keeps a large product from overflowing 32 bits.
        // The sign test must come first, since a negative width would turn into a huge size.
        if (width <= 0 || height <= 0 || Length(pixels, "pixels") != static_cast<size_t>(width) * height)
            Fail("a bitmap has width x height pixels");
        out.U32(2);
        out.U32(id);
        out.U32(6);  // 32-bit pixels
        out.I32(width);
        out.I32(height);
        // Fields have already been written here, but the exception leaves BuildVectorBlock and its
        // buffer is discarded with them.
        if (version >= 8) Fail("bitmaps with their pixels need a version below 8");
        // The pixels are collected apart because their byte size precedes them. Each takes four
        // bytes, so a 2 x 3 bitmap announces 24, and no padding is added.
        Words data;
        for (size_t i = 0; i < Length(pixels, "pixels"); ++i) data.U32(Colour(At(pixels, i)));
        out.U32(static_cast<uint32_t>(data.bytes.size()));
        out.U32(0);
        out.U32(0);
        out.Bytes(data.bytes);
        return;
    }
    Json* subshapes = Member(item, "subshapes");
    if (subshapes == nullptr) {
        out.U32(0);  // an empty item
        out.U32(id);
        return;
    }
    out.U32(1);
    out.U32(id);
    for (int i = 0; i < 4; ++i) out.U32(0);
    const size_t n = Length(subshapes, "subshapes");
    out.U32(static_cast<uint32_t>(n));
    for (size_t s = 0; s < n; ++s) {
        Json* sub = At(subshapes, s);
        Json* fills = Member(sub, "fills");
        Json* lines = Member(sub, "lines");
        Json* meshes = Member(sub, "meshes");
        // All three counts come before the contents, which follow in the same order: fills, lines,
        // meshes.
        out.U32(static_cast<uint32_t>(Length(fills, "fills")));
        out.U32(static_cast<uint32_t>(Length(lines, "lines")));
        out.U32(static_cast<uint32_t>(Length(meshes, "meshes")));
        for (size_t i = 0; i < Length(fills, "fills"); ++i) FillStyle(out, At(fills, i), version);
        for (size_t i = 0; i < Length(lines, "lines"); ++i) out.U32(Colour(At(lines, i)));
        for (size_t i = 0; i < Length(meshes, "meshes"); ++i) Mesh(out, At(meshes, i), version);
    }
}

// Stored in twentieths of a pixel: 10.5 becomes 210. The cut to an integer comes after the
// multiplication, so fractions of a pixel survive. Bounds are required, since an absent array has
// length 0 and fails the test.
void Bounds(Words& out, Json* bounds) {
    if (Length(bounds, "bounds") != 4) Fail("bounds are [left, right, top, bottom] in pixels");
    for (size_t i = 0; i < 4; ++i) out.I32(static_cast<int32_t>(Number(At(bounds, i), "bounds") * 20));
}

// A mask of rows of '#' (set) and '.', as runs of up to 128 equal bits, each
// row padded to whole bytes.
std::vector<uint8_t> EncodeMask(Json* rows) {
    std::vector<bool> bits;
    for (size_t r = 0; r < Length(rows, "a mask"); ++r) {
        const char* row = json_object_get_string(At(rows, r));
        // Rounds up to a multiple of eight: a row of 10 gives (10 + 7) / 8 * 8 = 16, and the six
        // extra bits are clear.
        const size_t width = std::strlen(row), padded = (width + 7) / 8 * 8;
        for (size_t x = 0; x < padded; ++x) bits.push_back(x < width && row[x] == '#');
    }
    std::vector<uint8_t> runs;
    // Rows share one bit sequence, so a run may cross from one row into the next. The inner loop
    // stops at 128 because the length has seven bits.
    for (size_t i = 0; i < bits.size();) {
        size_t n = 1;
        while (i + n < bits.size() && n < 128 && bits[i + n] == bits[i]) ++n;
        // The high bit is the run's value and the low seven bits are its length minus one. The row
        // "###....." gives 0x82 (three set) and 0x84 (five clear).
        runs.push_back(static_cast<uint8_t>((bits[i] ? 0x80 : 0) | (n - 1)));
        i += n;
    }
    return runs;
}

}  // namespace

VectorBlock BuildVectorBlock(const std::string& text) {
    json_tokener_error error;
    // The root owns the whole JSON tree; every Json pointer used below is borrowed from it and is
    // valid only until this function returns or throws.
    std::unique_ptr<Json, int (*)(Json*)> root(json_tokener_parse_verbose(text.c_str(), &error), json_object_put);
    if (root == nullptr) Fail(std::string("not JSON: ") + json_tokener_error_desc(error));
    VectorBlock block;
    block.version = Int(root.get(), "version", 6);
    if (block.version < 4 || block.version > 8) Fail("version is 4 to 8");
    Words out;
    // The two headers differ in their first word: version 4 has no version field, while later
    // versions write a word with the high bit set and then the version number.
    if (block.version == 4) {
        out.I32(0);  // no JPEG tables
    } else {
        out.U32(0x80000000u);
        out.I32(block.version);
    }
    Json* items = Member(root.get(), "items");
    out.U32(static_cast<uint32_t>(Length(items, "items")));
    for (size_t i = 0; i < Length(items, "items"); ++i) Item(out, At(items, i), block.version);
    Json* frames = Member(root.get(), "frames");
    Json* masks = Member(root.get(), "masks");
    Json* size = Member(root.get(), "size");
    out.U32(0);
    out.U32(static_cast<uint32_t>(Length(frames, "frames")));
    // The same bounds are written here and again at the head of each frame, so a description can't
    // give a frame its own.
    Bounds(out, Member(root.get(), "bounds"));
    // Only the count of masks stands here; their data comes after all the frames.
    out.U32(static_cast<uint32_t>(Length(masks, "masks")));
    // An absent size, or an array without exactly two entries, is written as 0, 0 rather than
    // refused.
    out.I32(size != nullptr && Length(size, "size") == 2 ? static_cast<int32_t>(Number(At(size, 0), "size")) : 0);
    out.I32(size != nullptr && Length(size, "size") == 2 ? static_cast<int32_t>(Number(At(size, 1), "size")) : 0);
    for (size_t f = 0; f < Length(frames, "frames"); ++f) {
        Json* objects = At(frames, f);
        const size_t n = Length(objects, "a frame");
        out.U32(static_cast<uint32_t>(n));
        Bounds(out, Member(root.get(), "bounds"));
        for (size_t o = 0; o < n; ++o) {
            Json* object = At(objects, o);
            out.I32(Int(object, "drawn", 1));
            out.I32(Int(object, "item", 0));
            // Without a depth, an object gets its position in the frame counted from 1, so later
            // objects have higher depths.
            out.I32(Int(object, "depth", static_cast<int32_t>(o + 1)));
            out.I32(Int(object, "clip", 0));
            for (const char* name : {"multiply", "add"}) {
                Json* values = Member(object, name);
                if (values != nullptr && Length(values, name) != 4) Fail(std::string(name) + " has four numbers");
                // Absent values are filled in by the name's first letter: 256 four times for
                // "multiply", 0 four times for "add".
                for (size_t k = 0; k < 4; ++k)
                    out.I32(values != nullptr ? static_cast<int32_t>(Number(At(values, k), name))
                                              : (name[0] == 'm' ? 256 : 0));
            }
            for (int k = 0; k < 4; ++k) out.I32(0);  // bounds
            Transform(out, Member(object, "transform"));
            for (int k = 0; k < 3; ++k) out.U32(0);
        }
    }
    for (size_t m = 0; m < Length(masks, "masks"); ++m) {
        const std::vector<uint8_t> runs = EncodeMask(At(masks, m));
        // The size is that of the runs alone; Bytes then pads the block to a multiple of four.
        out.U32(static_cast<uint32_t>(runs.size()));
        out.Bytes(runs);
    }
    block.bytes = std::move(out.bytes);
    return block;
}

}  // namespace gamebuild
