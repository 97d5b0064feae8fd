// Platform bitmaps over one BMP-like memory block, and the one-frame loader
// of decoded images.
#include "Files/Platform/TBitmap.h"

#include <climits>
#include <cstring>

#include "Files/Platform/ImageFormat.h"
#include "Platform/MemoryManager.h"

namespace {

// Each offset is the BMP file offset less two, for the absent signature: the pixel offset sits at
// 10 in a file and at 8 here.
constexpr int kOffsetPixels = 8;
constexpr int kOffsetInfoSize = 12;
constexpr int kOffsetWidth = 16;
constexpr int kOffsetHeight = 20;
constexpr int kOffsetPlanes = 24;
constexpr int kOffsetBits = 26;
constexpr int kOffsetCompression = 28;
// A BMP file's pixel offset counts from its two-byte signature, so it is at
// least the 14-byte file header plus the 40-byte info header.
constexpr uint32_t kFileStyleMinOffset = 54;

// Header fields go through memcpy, which needs no alignment and uses the machine's own byte order.
uint32_t HeaderU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void SetHeaderU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

void SetHeaderU16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Header plus height rows of pitch bytes, -1 when that cannot be a block.
int64_t BitmapBlockBytes(int64_t pitch, int64_t height) {
    if (pitch < 0 || height < 0) return -1;
    const int64_t bytes = pitch * height + kTBitmapHeaderSize;
    // Block sizes are stored as int32_t, hence the limit. A 100 x 50 image at 32 bits needs 400 *
    // 50 + 52 = 20052 bytes.
    return bytes > INT32_MAX ? -1 : bytes;
}

uint8_t* NewBitmapBlock(int64_t bytes, bool clear) {
    return static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(bytes), __FILE__, __LINE__, clear));
}

}  // namespace

int32_t TBitmap_FormatFromBPP(int32_t bits) {
    switch (bits) {
        case 1: return TBITMAP_1BPP;
        case 4: return TBITMAP_4BPP;
        case 8: return TBITMAP_8BPP;
        case 15: return TBITMAP_15BPP;
        case 16: return TBITMAP_16BPP;
        case 24: return TBITMAP_24BPP;
        default: return TBITMAP_32BPP;
    }
}

// The 15- and 16-bit formats have separate codes but share two bytes per pixel.
int32_t TBitmap_Pitch(int32_t format, int32_t width) {
    switch (format) {
        case TBITMAP_1BPP: return width / 8;
        case TBITMAP_4BPP: return width / 2;
        case TBITMAP_8BPP: return width;
        case TBITMAP_15BPP:
        case TBITMAP_16BPP: return width * 2;
        case TBITMAP_24BPP: return width * 3;
        default: return width * 4;
    }
}

TBitmap::~TBitmap() { Release(); }

// Drops the block and its pixel pointer but keeps width, height, format and pitch, so a later Lock
// can make a new block of the same geometry.
void TBitmap::Release() {
    MemoryManager::Free(block_);
    block_ = nullptr;
    pixels_ = nullptr;
    blockSize_ = 0;
}

// The setters record geometry and refresh the pitch without touching memory. The count starts at
// -1, so the first change brings it to 0.
void TBitmap::SetWidth(int32_t width) {
    width_ = width;
    ++changeCount_;
    pitch_ = TBitmap_Pitch(format_, width_);
}

void TBitmap::SetHeight(int32_t height) {
    height_ = height;
    ++changeCount_;
    pitch_ = TBitmap_Pitch(format_, width_);
}

void TBitmap::SetFormat(int32_t format) {
    format_ = format;
    ++changeCount_;
    pitch_ = TBitmap_Pitch(format_, width_);
}

// Allocation is put off until the first Lock; later calls return the block already held. Geometry
// must be set beforehand, because the new block is sized from pitch_ and height_.
uint8_t* TBitmap::Lock(int32_t row, uint8_t** rowPointer, int32_t* pitch) {
    if (block_ == nullptr) {
        const int64_t bytes = BitmapBlockBytes(pitch_, height_);
        // A negative pitch or height arrives here as -1. The second test caps the pixel bytes at
        // four per pixel of the image limit.
        if (bytes < 0 || pitch_ * int64_t{height_} > kImageMaxPixels * 4) return nullptr;
        block_ = NewBitmapBlock(bytes, true);
        if (block_ == nullptr) return nullptr;
        blockSize_ = static_cast<int32_t>(bytes);
        SetHeaderU32(block_ + kOffsetPixels, kTBitmapHeaderSize);
        pixels_ = block_ + kTBitmapHeaderSize;
    }
    if (pitch != nullptr) *pitch = pitch_;
    // At a pitch of 400, row 3 lies 1200 bytes after the first pixel.
    if (rowPointer != nullptr) *rowPointer = pixels_ + static_cast<int64_t>(row) * pitch_;
    return pixels_;
}

// Used by CopyFrom after it has put a copied block in place. The bits field decides the format,
// and the pitch follows from format and width.
bool TBitmap::ReadHeader() {
    if (block_ == nullptr || blockSize_ < kTBitmapHeaderSize) {
        Release();
        return false;
    }
    uint32_t offset = HeaderU32(block_ + kOffsetPixels);
    // Converts an offset counted from a file's signature to this layout: 54 becomes 52, while the
    // 52 written by Lock and BitmapLoader_Create stays as it is.
    if (offset >= kFileStyleMinOffset) offset -= 2;
    int32_t width, height;
    uint16_t bits;
    std::memcpy(&width, block_ + kOffsetWidth, 4);
    std::memcpy(&height, block_ + kOffsetHeight, 4);
    std::memcpy(&bits, block_ + kOffsetBits, 2);
    width_ = width;
    height_ = height;
    format_ = TBitmap_FormatFromBPP(bits);
    pitch_ = TBitmap_Pitch(format_, width_);
    const int64_t rows = width < 0 || height < 0 ? -1 : int64_t{pitch_} * height;
    // The offset is compared first, so the remaining room is not negative when the rows are
    // measured against it. A 4 x 2 image at 32 bits has 32 bytes of rows, and with offset 52 needs
    // a block of at least 84.
    if (rows < 0 || offset > static_cast<uint32_t>(blockSize_) || rows > blockSize_ - int64_t{offset}) {
        Release();
        return false;
    }
    pixels_ = block_ + offset;
    return true;
}

void TBitmap::CopyFrom(IBitmap* source) {
    // A bitmap copied onto itself reads its own block, so take a copy first.
    const auto* from = dynamic_cast<const TBitmap*>(source);
    uint8_t* copy = nullptr;
    int32_t copySize = 0;
    if (from != nullptr && from->block_ != nullptr) {
        copy = NewBitmapBlock(from->blockSize_, false);
        if (copy != nullptr) {
            std::memcpy(copy, from->block_, static_cast<size_t>(from->blockSize_));
            copySize = from->blockSize_;
        }
    }
    // A null source leaves an empty 0 x 0 bitmap. A source that is not a TBitmap, or holds no
    // block, passes on only its width and height, and the next Lock makes cleared pixels.
    const int32_t width = source != nullptr ? source->GetWidth() : 0;
    const int32_t height = source != nullptr ? source->GetHeight() : 0;
    Release();
    width_ = width;
    height_ = height;
    pitch_ = TBitmap_Pitch(format_, width_);
    if (copy != nullptr) {
        block_ = copy;
        blockSize_ = copySize;
        // The copied header now replaces the size taken from the source and also sets the format.
        ReadHeader();
    }
    ++changeCount_;
}

void TBitmap::FreeData() {
    Release();
    ++changeCount_;
}

// Ownership passes with the call, even when the block is rejected, so the caller must not free it
// afterwards. Unlike ReadHeader, this takes the pixels as 32-bit whatever the bits field says and
// uses the offset as stored, which suits blocks laid out by BitmapLoader_Create.
void TBitmap::Attach(uint8_t* block, int32_t size) {
    Release();
    if (block == nullptr) return;
    block_ = block;
    blockSize_ = size;
    format_ = TBITMAP_32BPP;
    int32_t width = 0, height = 0;
    // Header fields are read only when the block is long enough to hold a header; a shorter one
    // keeps zeros here and is rejected below.
    const uint32_t offset = size >= kTBitmapHeaderSize ? HeaderU32(block + kOffsetPixels) : 0;
    if (size >= kTBitmapHeaderSize) {
        std::memcpy(&width, block + kOffsetWidth, 4);
        std::memcpy(&height, block + kOffsetHeight, 4);
    }
    width_ = width;
    height_ = height;
    pitch_ = TBitmap_Pitch(format_, width_);
    const int64_t rows = width < 0 || height < 0 ? -1 : int64_t{pitch_} * height;
    if (size < kTBitmapHeaderSize || rows < 0 || offset > static_cast<uint32_t>(size) ||
        rows > size - int64_t{offset}) {
        Release();
        width_ = height_ = pitch_ = 0;
        return;
    }
    pixels_ = block_ + offset;
}

BitmapLoader::~BitmapLoader() { MemoryManager::Free(block_); }

// Each call returns an independent copy, so a frame may be changed or outlive the loader. An empty
// loader has a frame count of 0 and therefore returns null for every index.
TBitmap* BitmapLoader::GetFrame(int32_t index) const {
    if (index < 0 || index >= frameCount_ || block_ == nullptr) return nullptr;
    int32_t width, height;
    std::memcpy(&width, block_ + kOffsetWidth, 4);
    std::memcpy(&height, block_ + kOffsetHeight, 4);
    // The loader stores no block size, so it is worked out again from the header, by the same
    // formula BitmapLoader_Create used to allocate it.
    const int64_t bytes = BitmapBlockBytes(int64_t{width} * 4, height);
    uint8_t* copy = bytes < 0 ? nullptr : NewBitmapBlock(bytes, false);
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, block_, static_cast<size_t>(bytes));
    auto* frame = new TBitmap();
    // The frame takes over the copy and frees it when destroyed.
    frame->Attach(copy, static_cast<int32_t>(bytes));
    return frame;
}

TBitmap* TBitmap_Create() { return new TBitmap(); }

BitmapLoader* BitmapLoader_Create(const uint8_t* pixels, int32_t width, int32_t height) {
    // Bad input yields a loader with no frames instead of null, so callers can use the result
    // without a null check.
    if (pixels == nullptr || width <= 0 || height <= 0 || int64_t{width} * height > kImageMaxPixels)
        return new BitmapLoader();
    const int64_t bytes = BitmapBlockBytes(int64_t{width} * 4, height);
    uint8_t* block = NewBitmapBlock(bytes, false);
    if (block == nullptr) return new BitmapLoader();
    // The block was requested uncleared; only the header needs zeroing, as the pixel copy fills
    // the rest.
    std::memset(block, 0, kTBitmapHeaderSize);
    SetHeaderU32(block + kOffsetPixels, kTBitmapHeaderSize);
    // 40 is the size of the standard BMP info header; the zero compression field further down
    // means uncompressed.
    SetHeaderU32(block + kOffsetInfoSize, 40);
    std::memcpy(block + kOffsetWidth, &width, 4);
    std::memcpy(block + kOffsetHeight, &height, 4);
    SetHeaderU16(block + kOffsetPlanes, 1);
    SetHeaderU16(block + kOffsetBits, 32);
    SetHeaderU32(block + kOffsetCompression, 0);
    // Bytes are copied as they come, with no change of channel or row order.
    std::memcpy(block + kTBitmapHeaderSize, pixels, static_cast<size_t>(bytes - kTBitmapHeaderSize));
    // The loader owns the block from here on and frees it in its destructor.
    return new BitmapLoader(block, 1);
}
