#pragma once
// Platform bitmaps: the small interface decoded images and screen grabs
// travel through between the image loaders, CBitmap32, backgrounds, sprites
// and surfaces.
//
// A TBitmap holds one memory block laid out like a BMP file without its
// two-byte signature: a 52-byte header (pixel offset at 8, info size at 12,
// width at 16, height at 20, planes at 24, bits per pixel at 26, compression
// at 28) followed by rows that are not padded. Blocks the program makes are
// 32 bits per pixel with the pixel offset 52.
#include <cstdint>

// Pixel-format codes.
enum TBitmapFormat : int32_t {
    TBITMAP_1BPP = 1,
    TBITMAP_4BPP = 2,
    TBITMAP_8BPP = 3,
    TBITMAP_15BPP = 4,
    TBITMAP_16BPP = 5,
    TBITMAP_24BPP = 6,
    TBITMAP_32BPP = 7,
};

constexpr int32_t kTBitmapHeaderSize = 52;

// The format code of a bit depth (anything unknown is 32 bits).
int32_t TBitmap_FormatFromBPP(int32_t bits);
// Bytes per row of a format at a width.
int32_t TBitmap_Pitch(int32_t format, int32_t width);

class IBitmap {
public:
    virtual ~IBitmap() = default;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetFormat(int32_t format) = 0;
    virtual int32_t GetFormat() const = 0;
    // The pixels (made, cleared, when there are none yet); row and pitch are
    // reported where asked for. Null when the block cannot be made.
    virtual uint8_t* Lock(int32_t row, uint8_t** rowPointer, int32_t* pitch) = 0;
    virtual void Unlock() = 0;
    virtual void CopyFrom(IBitmap* source) = 0;
    virtual void FreeData() = 0;
    virtual void* GetAuxData() const = 0;
    // Adopts a block the memory manager allocated; a block whose header does
    // not describe pixels inside its size is freed and the bitmap left empty.
    virtual void Attach(uint8_t* block, int32_t size) = 0;
};

class TBitmap final : public IBitmap {
public:
    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    void SetWidth(int32_t width) override;
    int32_t GetWidth() const override { return width_; }
    void SetHeight(int32_t height) override;
    int32_t GetHeight() const override { return height_; }
    void SetFormat(int32_t format) override;
    int32_t GetFormat() const override { return format_; }
    uint8_t* Lock(int32_t row, uint8_t** rowPointer, int32_t* pitch) override;
    void Unlock() override {}
    void CopyFrom(IBitmap* source) override;
    void FreeData() override;
    void* GetAuxData() const override { return auxData_; }
    void Attach(uint8_t* block, int32_t size) override;

    const uint8_t* Block() const { return block_; }
    int32_t BlockSize() const { return blockSize_; }
    int32_t Pitch() const { return pitch_; }
    int32_t ChangeCount() const { return changeCount_; }

private:
    // Width, height, format and pixel pointer from the header of the block
    // held; false (the block dropped) when the header's pixels do not fit it.
    bool ReadHeader();
    void Release();

    uint8_t* block_ = nullptr;
    void* auxData_ = nullptr;
    uint8_t* pixels_ = nullptr;
    int32_t blockSize_ = 0;
    int32_t format_ = TBITMAP_32BPP;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t pitch_ = 0;
    int32_t changeCount_ = -1;
};

// Hands out the frames of a loaded image.
class IBitmapLoader {
public:
    virtual ~IBitmapLoader() = default;
    virtual int32_t GetFrameCount() const = 0;
    // A new bitmap the caller owns; null for an index past the frames.
    virtual TBitmap* GetFrame(int32_t index) const = 0;
};

// One decoded 32-bit image as a one-frame loader.
class BitmapLoader final : public IBitmapLoader {
public:
    BitmapLoader() = default;
    BitmapLoader(uint8_t* block, int32_t frameCount) : block_(block), frameCount_(frameCount) {}
    ~BitmapLoader() override;
    BitmapLoader(const BitmapLoader&) = delete;
    BitmapLoader& operator=(const BitmapLoader&) = delete;

    int32_t GetFrameCount() const override { return frameCount_; }
    TBitmap* GetFrame(int32_t index) const override;

private:
    uint8_t* block_ = nullptr;
    int32_t frameCount_ = 0;
};

TBitmap* TBitmap_Create();
// A loader of width x height RGBA pixels (copied); an empty loader when the
// size is not positive or too large to hold.
BitmapLoader* BitmapLoader_Create(const uint8_t* pixels, int32_t width, int32_t height);
