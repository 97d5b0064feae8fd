#pragma once
// The grid container behind ds_grid handles: width x height values, cell
// (x, y) at cells[x + y * width]. Region and disk functions clip to the grid
// and visit columns in the outer loop, rows in the inner.
#include <cstdint>

#include "Files/Support/Support_DSStore.h"

// Cell operations of the set, add and multiply built-ins.
enum DsGridOp : int32_t { DSGRID_SET = 1, DSGRID_ADD = 2, DSGRID_MULTIPLY = 3 };

// Whether the grid get and set built-ins test coordinates and the extremes
// warn about mixed strings and numbers; the release mode turns it off.
extern bool g_DsGridBoundsChecking;

class CDS_Grid {
public:
    RValue* cells = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    DS_GCProxy* proxy = nullptr;

    CDS_Grid(int32_t w, int32_t h);
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    RValue* Cell(int32_t x, int32_t y) { return &cells[x + y * width]; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    // Every cell becomes real 0 at the new size; negative sizes count as 0.
    void SetSize(int32_t w, int32_t h);
    // Keeps the cells of the common area.
    void Resize(int32_t w, int32_t h);
    void CopyFrom(const CDS_Grid* source);
    void Clear(const RValue* value);
    void SetCell(int32_t x, int32_t y, const RValue* value);
    // Applies op to one cell; out of range logs the bounds line with gridIndex.
    void CellOp(int32_t gridIndex, int32_t op, int32_t x, int32_t y, const RValue* value);
    void ApplyOp(int32_t op, RValue* cell, const RValue* value);
    void Shuffle();
    void Sort(int32_t column, int sign);
    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);

    void RegionOp(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void DiskOp(int32_t op, const RValue* value, double cx, double cy, double r);
    void GridRegionOp(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x,
                      int32_t y);
    void GetSum(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void GetMean(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void GetMax(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void GetMin(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void ValueExists(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void ValueX(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void ValueY(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void GetDiskSum(RValue* out, double cx, double cy, double r);
    void GetDiskMean(RValue* out, double cx, double cy, double r);
    void GetDiskMax(RValue* out, double cx, double cy, double r);
    void GetDiskMin(RValue* out, double cx, double cy, double r);
    void DiskValueExists(RValue* out, const RValue* value, double cx, double cy, double r);
    void DiskValueX(RValue* out, const RValue* value, double cx, double cy, double r);
    void DiskValueY(RValue* out, const RValue* value, double cx, double cy, double r);

    template <typename F>
    void ForEachValue(F f) const {
        if (!cells) return;
        const int64_t n = int64_t{width} * height;
        for (int64_t i = 0; i < n; ++i) f(&cells[i]);
    }

private:
    void ReleaseCells();
};
