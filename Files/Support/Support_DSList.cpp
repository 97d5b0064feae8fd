/*
 * Keeps script values in a growable array and offers adding, inserting, replacing, searching,
 * sorting and conversion to and from text. Writers first secure room, then settle the proxy, then
 * store the value. Slots from count up to capacity hold real 0 and own nothing, and Clear and
 * CopyFrom rely on that when they visit live entries only. Sorting reads its direction from a
 * global that the grid's row sort shares.
 */
#include "Files/Support/Support_DSList.h"

#include <cstdlib>
#include <cstring>

#include "Files/Base/ErrorHook.h"
#include "Files/Support/Support_DSCompare.h"
#include "Files/Support/Support_DSTables.h"
#include "Files/Support/Support_DSText.h"
#include "Files/Support/Support_Random.h"
#include "Platform/MemoryManager.h"

// 1 sorts upwards and -1 downwards. Each sort saves it, sets it and puts it back.
int g_DsSortSign = 1;

namespace {
// Larger lists cannot be addressed with the growth step added.
constexpr int64_t kMaxListCount = INT32_MAX - 64;

int CompareForSort(const void* a, const void* b) {
    return RValue_Compare(static_cast<const RValue*>(a), static_cast<const RValue*>(b), false, g_DsPrecision) *
           g_DsSortSign;
}
}  // namespace

CDS_List::~CDS_List() {
    Clear();
    MemoryManager::Free(items);
}

// Add and Insert pass the highest index they will use, so needed equal to capacity already has to
// grow. A refusal leaves the list unchanged.
bool CDS_List::Reserve(int64_t needed, int32_t newCapacity) {
    if (needed < capacity) return true;
    if (needed > kMaxListCount || !DS_ResizeValues(items, capacity, newCapacity)) return false;
    capacity = newCapacity;
    return true;
}

void CDS_List::Add(const RValue* value) {
    // Grows by an eighth but by at least 16: capacity 800 gains 100, capacity 80 gains 16.
    const int32_t step = capacity >> 3 > 16 ? capacity >> 3 : 16;
    if (!Reserve(count, count + step)) return;
    DS_NeedProxy(proxy, DSKIND_LIST, this, value);
    DS_StoreValue(proxy, &items[count], value, false);
    ++count;
}

// Extends the list by n entries and returns the first for the caller to fill; they already count
// as live. With count 10 and n 5 the last index is 14. The pointer holds only until the array is
// next resized.
RValue* CDS_List::GrowBy(int32_t n) {
    const int64_t last = int64_t{count} + n - 1;
    const int64_t step = capacity >> 3 > 16 ? capacity >> 3 : 16;
    const int64_t wanted = last + step < kMaxListCount + 1 ? last + step : kMaxListCount + 1;
    if (!Reserve(last, static_cast<int32_t>(wanted))) return nullptr;
    RValue* first = &items[count];
    count += n;
    return first;
}

void CDS_List::Insert(int32_t index, const RValue* value) {
    // An index equal to count is allowed and appends.
    if (index < 0 || index > count) return;
    if (!Reserve(count, count + 16)) return;
    std::memmove(&items[index + 1], &items[index], sizeof(RValue) * uint64_t(count - index));
    // After the move this slot still has the bits of the value now one place up; without the reset
    // two slots would claim the same value.
    RValue_InitUnset(&items[index]);
    DS_NeedProxy(proxy, DSKIND_LIST, this, value);
    DS_StoreValue(proxy, &items[index], value, false);
    ++count;
}

RValue* CDS_List::Set(int32_t index, const RValue* value, RValue* oldValue) {
    if (index < 0) {
        ErrorHook_Report("DS_LIST index is negative (%d)\n", index);
        return nullptr;
    }
    // Writing past the end extends the list: with count 3, index 6 makes count 7, and slots 3 to 5
    // read as real 0.
    const int64_t newCount = index >= count ? int64_t{index} + 1 : count;
    if (newCount >= capacity && !Reserve(newCount, static_cast<int32_t>(newCount + 16))) return nullptr;
    count = static_cast<int32_t>(newCount);
    if (oldValue) {
        RValue_Free(oldValue);
        RValue_CopyInto(oldValue, &items[index]);
        // The copy handed back must not carry the nested-container marks, which belong to the
        // list's entry.
        oldValue->kind &= KIND_MASK;
    }
    DS_NeedProxy(proxy, DSKIND_LIST, this, value);
    DS_StoreValue(proxy, &items[index], value, true);
    return oldValue;
}

void CDS_List::Replace(int32_t index, const RValue* value) {
    if (index < 0 || index >= count) {
        ErrorHook_Report("ds_list_replace :: Trying to access an out-of-bounds index [| %d]", index);
        return;
    }
    RValue_Free(&items[index]);
    DS_NeedProxy(proxy, DSKIND_LIST, this, value);
    DS_StoreValue(proxy, &items[index], value, false);
}

void CDS_List::Delete(int32_t index) {
    if (index < 0 || index >= count) return;
    RValue_Free(&items[index]);
    std::memmove(&items[index], &items[index + 1], sizeof(RValue) * uint64_t(count - index - 1));
    // The last slot still duplicates the entry that moved down, so it is reset to keep the rule
    // that dead slots own nothing.
    RValue_InitReal(&items[count - 1], 0.0);
    --count;
}

int32_t CDS_List::FindIndex(const RValue* value) const {
    for (int32_t i = 0; i < count; ++i)
        if (RValue_Compare(&items[i], value, false, g_DsPrecision) == 0) return i;
    return -1;
}

// qsort, not std::sort: the comparison is not a strict weak order (numbers
// compare within a tolerance, mixed kinds answer 1 both ways), and qsort
// stays within the array whatever the comparison answers.
void CDS_List::Sort(bool ascending) {
    if (count < 2) return;
    const int savedSign = g_DsSortSign;
    g_DsSortSign = ascending ? 1 : -1;
    std::qsort(items, static_cast<size_t>(count), sizeof(RValue), CompareForSort);
    g_DsSortSign = savedSign;
}

void CDS_List::Shuffle() {
    if (count < 1) return;
    // The cap keeps count * 8 from overflowing 32 bits.
    const int32_t swaps = count > INT32_MAX / 8 ? INT32_MAX : count * 8;
    for (int32_t n = 0; n < swaps; ++n) {
        const uint32_t i = Random_Int(count);
        const uint32_t j = Random_Int(count);
        // Entries are swapped as raw structs, so ownership moves with them and no reference count
        // changes.
        const RValue held = items[i];
        items[i] = items[j];
        items[j] = held;
    }
}

void CDS_List::Clear() {
    // Every slot past count already holds real 0 (each way of shortening the
    // list leaves it so), so an empty list without a proxy has nothing to
    // release, wipe or detach: the usual clear of a scratch list after each
    // use stays off the lock.
    if (count == 0 && proxy == nullptr) return;
    DsLockScope lock;
    // Putting back the saved flag instead of false keeps it set for an outer Clear of the same
    // list that is still running.
    const bool wasClearing = clearing;
    clearing = true;
    for (int32_t i = 0; i < count; ++i) {
        RValue* entry = &items[i];
        // The marks have to be acted on before the next line strips them.
        if (entry->kind & DS_MARKS) DS_DestroyMarked(entry);
        entry->kind &= 0xFFFFu;
        RValue_Free(entry);
    }
    // The whole capacity is wiped and kept, so the list can be refilled without allocating.
    if (items) std::memset(items, 0, sizeof(RValue) * uint64_t(capacity));
    count = 0;
    DS_DetachProxy(proxy);
    clearing = wasClearing;
}

void CDS_List::CopyFrom(const CDS_List* source) {
    if (!source) {
        Clear();
        return;
    }
    if (source == this) return;
    // Old entries go first because the source's capacity may be smaller than this list's count.
    for (int32_t i = 0; i < count; ++i) DS_ClearSlot(&items[i]);
    if (!DS_ResizeValues(items, capacity, source->capacity)) return;
    capacity = source->capacity;
    count = source->count;
    if (source->proxy && !proxy) proxy = new DS_GCProxy(DSKIND_LIST, this);
    // Dead slots hold real 0 and own nothing: only live entries need copies.
    for (int32_t i = 0; i < source->count; ++i) DS_StoreValue(proxy, &items[i], &source->items[i], false);
}

char* CDS_List::WriteToString() const {
    CStream stream;
    stream.WriteInteger(DS_VERSION_LIST + 3);
    stream.WriteInteger(count);
    for (int32_t i = 0; i < count; ++i) WriteValue(&stream, &items[i]);
    return DS_StreamToText(stream);
}

bool CDS_List::ReadFromString(const char* text, bool legacy) {
    CStream stream;
    int32_t mode = 0;
    if (!DS_OpenText(text, stream, DS_VERSION_LIST, legacy, &mode)) return false;
    const int32_t stored = static_cast<int32_t>(stream.ReadInteger());
    // An implausible count is refused before Clear, so the list keeps its entries.
    if (!DS_CountPlausible(stream, stored)) return false;
    Clear();
    if (!DS_ResizeValues(items, capacity, stored)) return false;
    capacity = stored;
    for (int32_t i = 0; i < stored; ++i) {
        DS_ReadStore(proxy, DSKIND_LIST, this, &items[i], stream, mode);
        // Count follows the reading entry by entry, so it does not cover a slot that is still
        // unread.
        count = i + 1;
    }
    return true;
}
