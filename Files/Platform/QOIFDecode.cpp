/*
 * Turns a QOIF image in memory into RGBA pixels by replaying a stream of byte-coded operations.
 * ReadQOIF picks the path by magic: a plain image goes straight to DecodePlain, while a compressed
 * one is first inflated by DecodeCompressed into a temporary block that then takes the same plain
 * path. The operation loop keeps a current pixel and a 64-entry table of earlier colours, and both
 * the input position and the number of pixels written are checked as it runs. A failed decode
 * frees what it allocated and returns null.
 */
#include "Files/Platform/QOIFDecode.h"

#include "Files/Platform/ImageFormat.h"
#include "Platform/MemoryManager.h"

#include <bzlib.h>
#include <cstring>

namespace {

constexpr int kHeaderBytes = 12;
// No operation writes a pixel with more than five bytes (COLOR with all four
// channels), which bounds the plain image a compressed one may claim to hold.
constexpr int64_t kMaxBytesPerPixel = 5;

// The top byte is widened to unsigned before the shift, since a value of 128 or more shifted by 24
// does not fit a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A 5-bit two's-complement field.
int Signed5(int v) { return v >= 16 ? v - 32 : v; }
// The 4-bit counterpart: 7 stays 7, 8 becomes -8 and 15 becomes -1.
int Signed4(int v) { return v >= 8 ? v - 16 : v; }
int Signed2(int v) { return v >= 2 ? v - 4 : v; }

struct Pixel {
    uint8_t r, g, b, a;
};

// Decodes the operations of a plain image; false when the stream ends early.
bool DecodeOperations(const uint8_t* in, size_t size, uint8_t* out, int64_t pixelCount) {
    // The first pixel's deltas start from opaque black, while unused table slots hold transparent
    // black.
    Pixel current{0, 0, 0, 255};
    Pixel index[64] = {};
    size_t at = 0;
    int64_t written = 0;
    // Clamps each run to the pixels left, so a long run cannot write past the output.
    auto emit = [&](int64_t times) {
        for (; times > 0 && written < pixelCount; --times, ++written) {
            std::memcpy(out + written * 4, &current, 4);
        }
    };
    // The slot is the XOR of the four channels, cut to six bits: (10, 20, 30, 255) gives 255, so
    // slot 63. A later colour with the same slot replaces the earlier one.
    auto remember = [&] { index[(current.r ^ current.g ^ current.b ^ current.a) & 63] = current; };
    while (written < pixelCount) {
        if (at >= size) return false;
        const int b = in[at++];
        // The leading bits select the operation. Here 00 recalls a table colour, and the table
        // needs no update.
        if ((b & 0xC0) == 0x00) {
            current = index[b & 63];
            emit(1);
        } else if ((b & 0xE0) == 0x40) {
            // Short run of 1 to 32 pixels: 0x45 repeats the current pixel 6 times.
            emit((b & 31) + 1);
        } else if ((b & 0xE0) == 0x60) {
            if (at >= size) return false;
            const int c = in[at++];
            // Long run, continuing where the short one stops: 33 to 8224 pixels. Bytes 0x61 0x02
            // give 258 + 33 = 291.
            emit(((b & 31) << 8 | c) + 33);
        } else if ((b & 0xC0) == 0x80) {
            // Deltas of -2 to 1 per channel. The cast back to a byte wraps, so 0 minus 1 becomes
            // 255.
            current.r = static_cast<uint8_t>(current.r + Signed2((b >> 4) & 3));
            current.g = static_cast<uint8_t>(current.g + Signed2((b >> 2) & 3));
            current.b = static_cast<uint8_t>(current.b + Signed2(b & 3));
            remember();
            emit(1);
        } else if ((b & 0xE0) == 0xC0) {
            if (at >= size) return false;
            const int c = in[at++];
            current.r = static_cast<uint8_t>(current.r + Signed5(b & 31));
            current.g = static_cast<uint8_t>(current.g + Signed4(c >> 4));
            current.b = static_cast<uint8_t>(current.b + Signed4(c & 15));
            remember();
            emit(1);
        } else if ((b & 0xF0) == 0xE0) {
            // Both extra bytes are checked at once; at never exceeds size, so the subtraction
            // cannot wrap.
            if (size - at < 2) return false;
            const int c = in[at++];
            const int d = in[at++];
            // Four 5-bit deltas straddle the three bytes: red takes the low four bits of b and the
            // top bit of c.
            current.r = static_cast<uint8_t>(current.r + Signed5((b & 15) << 1 | c >> 7));
            current.g = static_cast<uint8_t>(current.g + Signed5((c >> 2) & 31));
            current.b = static_cast<uint8_t>(current.b + Signed5((c & 3) << 3 | d >> 5));
            current.a = static_cast<uint8_t>(current.a + Signed5(d & 31));
            remember();
            emit(1);
        } else {
            uint8_t* channels[4] = {&current.r, &current.g, &current.b, &current.a};
            // Flag bits run from 8 for red to 1 for alpha, and unflagged channels keep their
            // value. 0xF9 is followed by a red byte and an alpha byte.
            for (int bit = 0; bit < 4; ++bit) {
                if (!(b & (8 >> bit))) continue;
                if (at >= size) return false;
                *channels[bit] = in[at++];
            }
            remember();
            emit(1);
        }
    }
    return true;
}

unsigned char* DecodePlain(const uint8_t* in, size_t size, int* width, int* height) {
    if (size < kHeaderBytes || U32(in) != kQOIFPlainMagic) return nullptr;
    const int w = U16(in + 4);
    const int h = U16(in + 6);
    unsigned char* pixels = ImageDecode_AllocPixels(w, h, false);
    if (pixels == nullptr) return nullptr;
    if (!DecodeOperations(in + kHeaderBytes, size - kHeaderBytes, pixels, int64_t{w} * h)) {
        MemoryManager::Free(pixels);
        return nullptr;
    }
    *width = w;
    *height = h;
    return pixels;
}

unsigned char* DecodeCompressed(const uint8_t* in, size_t size, int* width, int* height) {
    const int64_t claimed = U32(in + 8);
    // Checked before allocating, so a small header cannot demand an arbitrary block: 100 x 50
    // allows at most 12 + 25000 = 25012 bytes.
    const int64_t limit = kHeaderBytes + kMaxBytesPerPixel * U16(in + 4) * U16(in + 6);
    if (claimed < kHeaderBytes || claimed > limit) return nullptr;
    auto* plain = static_cast<char*>(MemoryManager::Alloc(static_cast<uint64_t>(claimed), __FILE__, __LINE__, false));
    if (plain == nullptr) return nullptr;
    // Carries the buffer's capacity in and the inflated length out; output larger than claimed
    // makes bzip2 fail.
    unsigned int plainSize = static_cast<unsigned int>(claimed);
    const int result = BZ2_bzBuffToBuffDecompress(plain, &plainSize,
                                                  const_cast<char*>(reinterpret_cast<const char*>(in + kHeaderBytes)),
                                                  static_cast<unsigned int>(size - kHeaderBytes), 1, 0);
    unsigned char* pixels = nullptr;
    // DecodePlain accepts only the plain magic, so a compressed image nested in another is
    // refused. The reported size comes from the inner header.
    if (result == BZ_OK) pixels = DecodePlain(reinterpret_cast<const uint8_t*>(plain), plainSize, width, height);
    MemoryManager::Free(plain);
    return pixels;
}

}  // namespace

unsigned char* ReadQOIF(const void* data, int size, int* width, int* height) {
    *width = *height = -1;
    if (data == nullptr || size < kHeaderBytes) return nullptr;
    const auto* in = static_cast<const uint8_t*>(data);
    const uint32_t magic = U32(in);
    if (magic == kQOIFPlainMagic) return DecodePlain(in, static_cast<size_t>(size), width, height);
    if (magic == kQOIFCompressedMagic) return DecodeCompressed(in, static_cast<size_t>(size), width, height);
    return nullptr;
}

// Leaves width and height untouched on failure, unlike ReadQOIF, which sets them to -1 first.
bool GetQOIFInfo(const void* data, int size, int* width, int* height) {
    if (data == nullptr || size < kHeaderBytes) return false;
    const auto* in = static_cast<const uint8_t*>(data);
    if (U32(in) != kQOIFPlainMagic && U32(in) != kQOIFCompressedMagic) return false;
    *width = U16(in + 4);
    *height = U16(in + 6);
    return true;
}

void FreeDecodedQOIF(unsigned char* pixels) { MemoryManager::Free(pixels); }
