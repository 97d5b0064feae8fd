// The outline-font check, made with the runner's FreeType library.
#include "Files/Font/FontFileCheck.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "Files/Font/FontFreeType.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

// With a null buffer and a length of 0, FreeType copies nothing and just stores the table's size.
// A table that is present but empty counts as missing.
bool FontFileHasTable(FT_Face face, FT_ULong tag) {
    FT_ULong length = 0;
    return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
}

// The first four bytes of the sfnt kinds a TrueType rasteriser reads.
bool FontFileKnownTag(const uint8_t* data) {
    static const uint8_t kTags[][4] = {{0, 1, 0, 0}, {'t', 'r', 'u', 'e'}, {'O', 'T', 'T', 'O'}, {'t', 't', 'c', 'f'},
                                       {'1', 0, 0, 0}};
    for (const auto& tag : kTags)
        if (std::memcmp(data, tag, 4) == 0) return true;
    return false;
}

// Reads a big-endian word: 00 01 00 00 gives 65536. The casts come before the shifts because a
// byte promotes to signed int, which a shift by 24 could overflow.
uint32_t FontFileU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Every table of the first face's directory lies inside the data: the
// rasteriser reads a table wherever the directory says, unchecked.
bool FontFileTablesInside(const uint8_t* data, size_t size) {
    size_t directory = 0;
    if (std::memcmp(data, "ttcf", 4) == 0) {
        if (size < 16) return false;
        directory = FontFileU32(data + 12);
        // Leaves room for the 12-byte directory header, so the subtraction below cannot wrap.
        if (directory > size - 12) return false;
    }
    const size_t tables = static_cast<size_t>(data[directory + 4]) << 8 | data[directory + 5];
    // Dividing the remaining space avoids an overflowing product: 300 bytes with the directory at
    // 0 hold at most 18 records.
    if (tables == 0 || tables > (size - directory - 12) / 16) return false;
    for (size_t i = 0; i < tables; ++i) {
        const uint8_t* record = data + directory + 12 + 16 * i;
        // The 64-bit sum cannot wrap: 0xFFFFFFF0 plus 0x20 stays above any 32-bit size.
        const uint64_t offset = FontFileU32(record + 8), length = FontFileU32(record + 12);
        if (offset + length > size) return false;
    }
    return true;
}

}  // namespace

bool Font_IsOutlineSfnt(const uint8_t* data, size_t size) {
    // The size test must come first, since the following checks read the header bytes.
    if (data == nullptr || size < 12 || size > static_cast<size_t>(LONG_MAX) || !FontFileKnownTag(data) ||
        !FontFileTablesInside(data, size))
        return false;
    FT_Library library = FontFreeType_Library();
    FT_Face face = nullptr;
    // FreeType reads from data without copying it, so the buffer must last until FT_Done_Face.
    if (library == nullptr || FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face) != 0) return false;
    const bool outlines = FT_IS_SFNT(face) && FT_IS_SCALABLE(face) && face->num_glyphs > 0;
    const bool glyf = FontFileHasTable(face, TTAG_loca) && FontFileHasTable(face, TTAG_glyf);
    const bool cff = FontFileHasTable(face, TTAG_CFF);
    const bool tables = FontFileHasTable(face, TTAG_cmap) && FontFileHasTable(face, TTAG_head) &&
                        FontFileHasTable(face, TTAG_hhea) && FontFileHasTable(face, TTAG_hmtx) && (glyf || cff);
    FT_Done_Face(face);
    return outlines && tables;
}
