// array_sort: in place, by the value comparison (ascending or descending) or
// by a script comparator. The sort is a merge sort over a scratch block made
// once per call, so no comparison allocates, any comparator (even one that
// contradicts itself) keeps every access inside the array, and the array is
// only rewritten once the order is complete: a comparison that throws leaves
// it as it was.
#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Support/Support_DSCompare.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM_Compare.h"
#include "Files/Function/Function_Array.h"
#include "Files/Function/Function_ArraySupport.h"

namespace {
constexpr size_t INSERTION_RUN = 12;

// Stable merge sort of items[0, n) using scratch[0, n); less(a, b) < 0 puts a first.
template <typename T, typename Compare>
void MergeSort(T* items, T* scratch, size_t n, Compare compare) {
    for (size_t lo = 0; lo < n; lo += INSERTION_RUN) {
        size_t hi = lo + INSERTION_RUN < n ? lo + INSERTION_RUN : n;
        for (size_t i = lo + 1; i < hi; ++i) {
            T moving = items[i];
            size_t j = i;
            while (j > lo && compare(moving, items[j - 1]) < 0) {
                items[j] = items[j - 1];
                --j;
            }
            items[j] = moving;
        }
    }
    T* from = items;
    T* to = scratch;
    for (size_t width = INSERTION_RUN; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = lo + width < n ? lo + width : n;
            size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) to[k++] = compare(from[j], from[i]) < 0 ? from[j++] : from[i++];
            while (i < mid) to[k++] = from[i++];
            while (j < hi) to[k++] = from[j++];
        }
        T* swap = from;
        from = to;
        to = swap;
    }
    if (from != items) std::memcpy(items, from, sizeof(T) * n);
}

// The value comparison of two strings: bytewise, the same text 0, a missing
// text equal only to the empty one.
int CompareTexts(const char* a, const char* b) {
    if (a == b) return 0;
    if (!a || !b) return (a ? a : b)[0] == 0 ? 0 : 1;
    int c = std::strcmp(a, b);
    return c == 0 ? 0 : (c < 0 ? -1 : 1);
}

// The first eight bytes of a text as a big-endian number (zero bytes after
// its end), so that comparing two of them orders the texts as strcmp does
// over those bytes.
uint64_t LeadingBytes(const char* text) {
    uint64_t key = 0;
    int i = 0;
    for (; i < 8 && text[i] != 0; ++i) key = (key << 8) | static_cast<unsigned char>(text[i]);
    return i == 0 ? 0 : key << (8 * (8 - i));
}

// An array of strings only: the texts and their leading bytes are looked up
// once and sorted with their positions, so that most comparisons read two
// numbers and nothing else.
bool SortStrings(RValueArray* record, bool ascending) {
    struct Keyed {
        uint64_t lead;
        const char* text;
        int32_t position;
    };
    size_t n = static_cast<size_t>(record->length);
    std::vector<Keyed> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const RValue& item = record->items[i];
        if (item.kind != KIND_STRING) return false;
        const char* text = item.str ? item.str->text : nullptr;
        keys[i] = Keyed{text ? LeadingBytes(text) : 0, text, static_cast<int32_t>(i)};
    }
    auto compare = [](const Keyed& a, const Keyed& b) {
        if (!a.text || !b.text) return CompareTexts(a.text, b.text);
        if (a.lead != b.lead) return a.lead < b.lead ? -1 : 1;
        if ((a.lead & 0xFF) == 0) return 0;  // both ended within the leading bytes
        return CompareTexts(a.text + 8, b.text + 8);
    };
    std::vector<Keyed> scratch(n);
    if (ascending)
        MergeSort(keys.data(), scratch.data(), n, compare);
    else
        MergeSort(keys.data(), scratch.data(), n, [&compare](const Keyed& a, const Keyed& b) { return -compare(a, b); });
    std::vector<RValue> sorted(n);
    for (size_t i = 0; i < n; ++i) sorted[i] = record->items[keys[i].position];
    std::memcpy(record->items, sorted.data(), sizeof(RValue) * n);
    return true;
}

// The value comparison of two numbers: equal within epsilon; a NaN
// difference counts as 2 epsilon unless both are infinities.
int CompareNumbers(double a, double b, double epsilon) {
    double d = a - b;
    if (d != d) d = (std::isinf(a) && std::isinf(b)) ? 0.0 : 2 * epsilon;
    return std::fabs(d) <= epsilon ? 0 : (d < 0 ? -1 : 1);
}

bool AllNumbers(const RValueArray* record) {
    for (int32_t i = 0; i < record->length; ++i)
        if (record->items[i].kind != KIND_NUMBER) return false;
    return true;
}

// Raw 16-byte items sorted in a copy and moved back: no script code runs, so
// the array cannot change meanwhile. Arrays of numbers only or of strings
// only compare without the general dispatch.
void SortByValue(RValueArray* record, bool ascending) {
    size_t n = static_cast<size_t>(record->length);
    if (n < 2 || SortStrings(record, ascending)) return;
    std::vector<RValue> work(record->items, record->items + n);
    std::vector<RValue> scratch(n);
    double epsilon = g_MathEpsilon;
    if (AllNumbers(record)) {
        int direction = ascending ? 1 : -1;
        MergeSort(work.data(), scratch.data(), n, [epsilon, direction](const RValue& a, const RValue& b) {
            return direction * CompareNumbers(a.real, b.real, epsilon);
        });
    } else if (ascending)
        MergeSort(work.data(), scratch.data(), n,
                  [epsilon](const RValue& a, const RValue& b) { return RValue_Compare(&a, &b, false, epsilon); });
    else
        MergeSort(work.data(), scratch.data(), n,
                  [epsilon](const RValue& a, const RValue& b) { return -RValue_Compare(&a, &b, false, epsilon); });
    std::memcpy(record->items, work.data(), sizeof(RValue) * n);
}

// A script comparator may change the array it sorts: positions are sorted
// instead of items, each comparison reads the items as they are then (a
// position beyond the current length compares equal), and the order is
// applied only when the length is still what it was.
void SortByComparator(RValueArray* record, CInstance* self, CInstance* other, const RValue* comparator) {
    int32_t n = record->length;
    if (n < 2) return;
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    std::vector<int32_t> scratch(static_cast<size_t>(n));
    bool thrown = false;
    MethodCallback callback(self, other, comparator);
    MergeSort(order.data(), scratch.data(), order.size(), [&](int32_t a, int32_t b) {
        if (thrown || a >= record->length || b >= record->length) return 0;
        const RValue* callArgs[2] = {&record->items[a], &record->items[b]};
        RValue answer;
        thrown = !callback.Call(&answer, 2, callArgs);
        int32_t sign = thrown ? 0 : RValue_ToInt32(&answer);
        RValue_Free(&answer);
        return sign < 0 ? -1 : (sign > 0 ? 1 : 0);
    });
    if (thrown || record->length != n) return;
    std::vector<RValue> sorted(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) sorted[static_cast<size_t>(i)] = record->items[order[static_cast<size_t>(i)]];
    std::memcpy(record->items, sorted.data(), sizeof(RValue) * size_t(n));
}
}  // namespace

void F_ArraySort(RValue&, CInstance* self, CInstance* other, int, RValue* args) {
    RValueArray* record = Arg_GetArray(args, 0, true);
    if (!record) return;
    if (args[1].kind == KIND_BOOL) {
        SortByValue(record, args[1].real != 0.0);
        return;
    }
    RValue* comparator = Arg_GetCallable(args, 1, self, other);
    if (!comparator) return;
    RValue held;
    RValue_CopyInto(&held, comparator);  // the comparator stays alive while it runs
    SortByComparator(record, self, other, &held);
    RValue_Free(&held);
}
