/*
 * Builds vertex formats element by element and keeps the registered ones in a hash table keyed by
 * id, with the last lookup cached in front of it. A format is filled through
 * VertexFormat_AddElement and then handed to VertexFormat_Register, after which the table owns it
 * until it is deleted or everything is freed. The next element bit is one global, not a field of
 * the format, so formats cannot be built side by side without sharing it. The byte swapper uses a
 * finished format as the map of a vertex in a raw buffer.
 */
#include "Files/Graphics/VertexFormat.h"

#include "Files/Graphics/Graphics.h"
#include "Platform/MemoryManager.h"

CVertexFormat* VertexFormat_Building = nullptr;
int32_t VertexFormat_NextBit = 0;

namespace {

constexpr int kBuckets = 128;

struct Entry {
    CVertexFormat* format;
    Entry* next;
};

Entry* s_buckets[kBuckets] = {};
int32_t s_count = 0;
int32_t s_nextId = 0;
// The last lookup, hit or miss.
int32_t s_cacheId = -1;
CVertexFormat* s_cacheFormat = nullptr;

void FreeFormat(CVertexFormat* format) {
    Graphics::FreeFormatAttributes(format);
    MemoryManager::Free(format->elements);
    delete format;
}

}  // namespace

// Types 1 to 4 are one to four 4-byte units; 5 and 6 take a single unit. An unknown type has size
// 0, so it adds nothing to the stride and the byte swap passes over it.
int32_t VertexFormat_TypeSize(int32_t type) {
    static const int32_t sizes[7] = {0, 4, 8, 12, 16, 4, 4};
    return type >= 1 && type <= 6 ? sizes[type] : 0;
}

int32_t VertexFormat_TypeUnits(int32_t type) { return VertexFormat_TypeSize(type) / 4; }

void VertexFormat_AddElement(CVertexFormat* format, int32_t type, int32_t usage) {
    const int32_t offset = format->stride;
    auto* grown = static_cast<VertexFormatElement*>(MemoryManager::ReAlloc(
        format->elements, sizeof(VertexFormatElement) * (static_cast<uint64_t>(format->elementCount) + 1), __FILE__,
        __LINE__));
    // Nothing has been changed yet, so the format and the next bit stay as they were.
    if (grown == nullptr) return;
    format->elements = grown;
    format->elements[format->elementCount++] = {offset, type, usage, VertexFormat_NextBit};
    format->bitMask |= VertexFormat_NextBit;
    format->stride = offset + VertexFormat_TypeSize(type);
    // A usage outside 0 to 30 is still stored in the element but leaves no mark in the mask.
    if (usage >= 0 && usage < 31) format->usageMask |= 1 << usage;
    VertexFormat_NextBit = static_cast<int32_t>(static_cast<uint32_t>(VertexFormat_NextBit) << 1);
}

CVertexFormat* VertexFormat_Find(int32_t id) {
    if (id == s_cacheId) return s_cacheFormat;
    CVertexFormat* found = nullptr;
    // The low seven bits pick the bucket, so the format id bit has no effect: 0x1000081 goes to
    // bucket 1.
    for (Entry* e = s_buckets[id & (kBuckets - 1)]; e != nullptr; e = e->next) {
        if (e->format->id == id) {
            found = e->format;
            break;
        }
    }
    s_cacheId = id;
    s_cacheFormat = found;
    return found;
}

// Null equals nothing, not even null. Element bits count too, so the same types and usages added
// from a different starting bit do not match.
bool VertexFormat_Equal(const CVertexFormat* a, const CVertexFormat* b) {
    if (a == nullptr || b == nullptr || a->elementCount != b->elementCount) return false;
    for (int i = 0; i < a->elementCount; ++i) {
        const VertexFormatElement &x = a->elements[i], &y = b->elements[i];
        if (x.offset != y.offset || x.type != y.type || x.usage != y.usage || x.bit != y.bit) return false;
    }
    return true;
}

CVertexFormat* VertexFormat_Register(CVertexFormat* format) {
    format->id = s_nextId++ | VERTEX_FORMAT_ID_BIT;
    Entry** link = &s_buckets[format->id & (kBuckets - 1)];
    while (*link != nullptr) link = &(*link)->next;
    *link = new Entry{format, nullptr};
    ++s_count;
    // A lookup of this id before it existed may have cached a miss, which would otherwise hide the
    // new format.
    if (s_cacheId == format->id) s_cacheFormat = format;
    return format;
}

void VertexFormat_Delete(CVertexFormat* format) {
    if (format == nullptr) return;
    // The cache must let go before the format is freed, or the next lookup could return a dangling
    // pointer.
    if (s_cacheFormat == format || s_cacheId == format->id) {
        s_cacheId = -1;
        s_cacheFormat = nullptr;
    }
    for (Entry** link = &s_buckets[format->id & (kBuckets - 1)]; *link != nullptr; link = &(*link)->next) {
        if ((*link)->format == format) {
            Entry* gone = *link;
            *link = gone->next;
            delete gone;
            --s_count;
            break;
        }
    }
    FreeFormat(format);
}

void VertexFormat_FreeAll() {
    Graphics::Flush();
    for (Entry*& bucket : s_buckets) {
        while (bucket != nullptr) {
            Entry* gone = bucket;
            bucket = gone->next;
            FreeFormat(gone->format);
            delete gone;
        }
    }
    // s_nextId is left alone, so an old id finds nothing instead of a newer format.
    s_count = 0;
    s_cacheId = -1;
    s_cacheFormat = nullptr;
}

void VertexFormat_Reset() {
    VertexFormat_FreeAll();
    // The format under construction is not in the table, so it is freed apart. The builder pointer
    // must be cleared once its format is registered, or this would free it twice.
    if (VertexFormat_Building != nullptr) FreeFormat(VertexFormat_Building);
    VertexFormat_Building = nullptr;
    VertexFormat_NextBit = 0;
}

int32_t VertexFormat_Count() { return s_count; }

void VertexFormat_SwapByteOrder(const CVertexFormat* format, uint8_t* buffer, int32_t count, int32_t offset,
                                int32_t size, bool wrap) {
    if (format == nullptr || buffer == nullptr || format->stride <= 0 || count <= 0) return;
    if (wrap && size < 0) return;
    const int64_t stride = format->stride;
    if (size >= 0) {
        if (wrap) {
            // The buffer is a ring here. With size 100 and stride 24 at most 4 vertices are
            // swapped; a fifth would run into bytes already swapped and turn them back.
            const int64_t whole = size / stride;
            if (count > whole) count = static_cast<int32_t>(whole);
        } else {
            // Only whole vertices after the offset count: size 100, offset 20 and stride 24 give
            // 80 / 24 = 3. A negative size skips this limit.
            const int64_t fit = (static_cast<int64_t>(size) - offset) / stride;
            if (count > fit) count = static_cast<int32_t>(fit < 0 ? 0 : fit);
        }
    }
    if (wrap && size == 0) return;
    int64_t start = offset;
    for (int32_t v = 0; v < count; ++v) {
        for (int e = 0; e < format->elementCount; ++e) {
            const VertexFormatElement& el = format->elements[e];
            for (int u = 0; u < VertexFormat_TypeUnits(el.type); ++u) {
                const int64_t at = start + el.offset + u * 4;
                uint8_t* b[4];
                // The wrap is taken per byte because a unit can cross the end: at 98 in a ring of
                // 100 it uses bytes 98, 99, 0 and 1.
                for (int k = 0; k < 4; ++k) b[k] = wrap ? &buffer[(at + k) % size] : &buffer[at + k];
                uint8_t t0 = *b[0], t1 = *b[1];
                *b[0] = *b[3], *b[1] = *b[2], *b[2] = t1, *b[3] = t0;
            }
        }
        start = wrap ? (start + stride) % size : start + stride;
    }
}
