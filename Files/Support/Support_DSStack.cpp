/*
 * Grows an array of counted values by 16 slots whenever it is full, and saves or restores it as
 * text, bottom entry first. Push makes the proxy before the store that relies on it, and Clear
 * detaches it. Unlike the queue, a cleared stack gives its block back, so the next Push allocates
 * again.
 */
#include "Files/Support/Support_DSStack.h"

#include "Files/Support/Support_DSText.h"
#include "Platform/MemoryManager.h"

CDS_Stack::~CDS_Stack() { Clear(); }

void CDS_Stack::Push(const RValue* value) {
    if (count >= capacity) {
        if (!DS_ResizeValues(items, capacity, count + 16)) return;
        capacity = count + 16;
    }
    DS_NeedProxy(proxy, DSKIND_STACK, this, value);
    DS_StoreValue(proxy, &items[count], value, false);
    ++count;
}

RValue* CDS_Stack::Pop() {
    if (count <= 0) return nullptr;
    // The returned slot lies just above the new top. The next Push overwrites it without releasing
    // it, so a counted value must be moved out before then.
    --count;
    return &items[count];
}

void CDS_Stack::Clear() {
    for (int32_t i = 0; i < count; ++i) DS_ClearSlot(&items[i]);
    MemoryManager::Free(items);
    items = nullptr;
    count = capacity = 0;
    DS_DetachProxy(proxy);
}

void CDS_Stack::CopyFrom(const CDS_Stack* source) {
    if (!source) {
        Clear();
        return;
    }
    if (source == this) return;
    // Every slot up to capacity is released, not only the first count, because the resize may cut
    // entries off and does not release them.
    for (int32_t i = 0; i < capacity; ++i) DS_ClearSlot(&items[i]);
    if (!DS_ResizeValues(items, capacity, source->capacity)) return;
    capacity = source->capacity;
    count = source->count;
    if (source->proxy && !proxy) proxy = new DS_GCProxy(DSKIND_STACK, this);
    for (int32_t i = 0; i < source->capacity; ++i) DS_StoreValue(proxy, &items[i], &source->items[i], false);
}

char* CDS_Stack::WriteToString() const {
    CStream stream;
    stream.WriteInteger(DS_VERSION_STACK + 3);
    stream.WriteInteger(count);
    for (int32_t i = 0; i < count; ++i) WriteValue(&stream, &items[i]);
    return DS_StreamToText(stream);
}

bool CDS_Stack::ReadFromString(const char* text, bool legacy) {
    CStream stream;
    int32_t mode = 0;
    if (!DS_OpenText(text, stream, DS_VERSION_STACK, legacy, &mode)) return false;
    const int32_t stored = static_cast<int32_t>(stream.ReadInteger());
    if (!DS_CountPlausible(stream, stored)) return false;
    Clear();
    if (stored > 0) {
        if (!DS_ResizeValues(items, 0, stored)) return false;
        capacity = stored;
    }
    for (int32_t i = 0; i < stored; ++i) {
        DS_ReadStore(proxy, DSKIND_STACK, this, &items[i], stream, mode);
        // count follows the reading, so ForEachValue visits only slots already filled.
        count = i + 1;
    }
    return true;
}
