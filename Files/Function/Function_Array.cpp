// Array built-ins that measure, build, reshape, search and shuffle arrays.
// Built-ins that store several values write the highest index first, so the
// storage grows once per call; moves of items are raw 16-byte moves that
// leave reference counts alone.
#include "Files/Function/Function_Array.h"

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/ArrayGrow.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM_Compare.h"
#include "Files/Support/Support_DSCompare.h"
#include "Files/Function/Function_ArraySupport.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Support/Support_Random.h"

namespace {
void SetNumber(RValue& result, double v) { RValue_InitReal(&result, v); }

bool ItemsEqual(const RValue* a, const RValue* b) { return RValue_Compare(a, b, false, g_MathEpsilon) == 0; }

// Deep equality without recursion, so neither deep nesting nor an array
// that holds itself can exhaust the stack: a pair of arrays already being
// compared further up counts as equal.
bool DeepEqual(RValueArray* first, RValueArray* second) {
    struct Frame {
        RValueArray* a;
        RValueArray* b;
        int32_t next;
    };
    std::vector<Frame> stack{{first, second, 0}};
    std::set<std::pair<RValueArray*, RValueArray*>> open{{first, second}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        int32_t lengthA = top.a ? top.a->length : 0, lengthB = top.b ? top.b->length : 0;
        if (top.next == 0 && lengthA != lengthB) return false;
        if (top.next >= lengthA) {
            open.erase({top.a, top.b});
            stack.pop_back();
            continue;
        }
        RValue* itemA = &top.a->items[top.next];
        RValue* itemB = &top.b->items[top.next];
        ++top.next;
        if (itemA->kind == KIND_ARRAY && itemB->kind == KIND_ARRAY) {
            if (open.insert({itemA->arr, itemB->arr}).second) stack.push_back({itemA->arr, itemB->arr, 0});
            continue;
        }
        if (!ItemsEqual(itemB, itemA)) return false;
    }
    return true;
}

// Removes `count` items from `first` on: released, the rest moved down, the
// storage cut to the new length.
void RemoveItems(RValueArray* record, int32_t first, int32_t count) {
    if (count <= 0) return;
    for (int32_t i = first; i < first + count; ++i)
        if (RValue_NeedsRelease(&record->items[i])) RValue_Release(&record->items[i]);
    int32_t after = record->length - first - count;
    if (after > 0) std::memmove(&record->items[first], &record->items[first + count], sizeof(RValue) * size_t(after));
    for (int32_t i = record->length - count; i < record->length; ++i) RValue_InitUndefined(&record->items[i]);
    Array_Resize(record, record->length - count);
}

// 8 * m exchanges of two positions drawn i first, then j.
void ShuffleRange(RValueArray* record, const ArrayRange& range) {
    int32_t m = range.count;
    if (m <= 0) return;
    for (int64_t swap = 0; swap < int64_t(m) * 8; ++swap) {
        int32_t i = static_cast<int32_t>(Random_Int(m));
        int32_t j = static_cast<int32_t>(Random_Int(m));
        std::swap(record->items[ArrayRange_At(range, i)], record->items[ArrayRange_At(range, j)]);
    }
}

// The first walk position whose item passes; -1 when none. Positions the
// walk reaches after the array has shrunk under it are not read.
template <typename Test>
int32_t FindInRange(RValueArray* record, const ArrayRange& range, Test test) {
    for (int32_t k = 0; k < range.count; ++k) {
        int32_t at = ArrayRange_At(range, k);
        if (at < 0 || at >= record->length) break;
        bool ok = true;
        bool hit = test(&record->items[at], at, &ok);
        if (!ok) return -1;
        if (hit) return at;
    }
    return -1;
}
}  // namespace

void F_ArrayLength(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetNumber(result, RValue_IsArray(args) && args->arr ? args->arr->length : 0);
}

void F_ArrayLength2D(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetNumber(result, 0.0);
    int32_t row = Arg_GetInt32(args, 1);
    if (row < 0 || !RValue_IsArray(&args[0]) || !args[0].arr || row >= args[0].arr->length) return;
    RValue* item = &args[0].arr->items[row];
    if (RValue_IsArray(item)) result.real = item->arr ? item->arr->length : 0;
}

void F_ArrayHeight2D(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetNumber(result, argc == 1 && RValue_IsArray(&args[0]) && args[0].arr ? args[0].arr->length : 0);
}

void F_ArrayEquals(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitBool(&result, false);
    if (argc != 2) {
        RuntimeError_Report("array_equals :: takes 2 arguments");
        return;
    }
    RValueArray* first = Arg_GetArray(args, 0, false);
    if (!RValue_IsArray(&args[0])) return;
    RValueArray* second = Arg_GetArray(args, 1, false);
    if (!RValue_IsArray(&args[1])) return;
    result.real = DeepEqual(first, second) ? 1.0 : 0.0;
}

void F_ArrayCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t length = argc > 0 ? Arg_GetInt32(args, 0) : 0;
    RValueArray* record = ArrayResult_New(result);
    if (!record || length <= 0 || !Array_GrowOrReport(record, length)) return;
    if (argc < 2) return;
    GCTempRoot root(record->thing);
    for (int32_t i = length; i-- > 0;) RValue_CopyInto(&record->items[i], &args[1]);
}

void F_ArrayCopy(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    if (argc != 5) {
        RuntimeError_Report("array_copy :: takes 5 arguments");
        return;
    }
    RValueArray* dest = Arg_GetArray(args, 0, true);
    if (!dest) return;
    int64_t destIndex = Arg_GetInt32(args, 1);
    RValueArray* src = Arg_GetArray(args, 2, false);
    if (!src) return;
    ArrayRange range = ArrayRange_FromArgs(argc, args, 3, src->length);
    if (range.count <= 0) return;
    if (destIndex < -int64_t(dest->length)) destIndex = -int64_t(dest->length);
    if (destIndex < 0) destIndex += dest->length;
    if (!Array_GrowOrReport(dest, destIndex + range.count)) return;
    for (int32_t i = range.count; i-- > 0;) {
        int32_t from = ArrayRange_At(range, i);
        if (from >= src->length) continue;
        // Array_WriteSlot follows the source when the write moves the storage.
        Array_WriteSlot(&args[0], &src->items[from], self, static_cast<int32_t>(destIndex + i));
    }
}

void F_ArrayResize(RValue&, CInstance*, CInstance*, int, RValue* args) {
    RValueArray* record = Arg_GetArray(args, 0, true);
    if (!record) return;
    Array_Resize(record, Arg_GetInt32(args, 1));
}

void F_ArrayPush(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    RValueArray* record = Arg_GetArray(Arg_Optional(argc, args, 0), 0, true);
    if (!record || argc < 2) return;
    ArrayOwnerScope owner(record->owner);
    int32_t length = record->length;
    if (!Array_GrowOrReport(record, int64_t(length) + argc - 1)) return;
    for (int i = argc - 1; i >= 1; --i) Array_SetElement(&args[0], &args[i], self, length + i - 1);
}

void F_ArrayPop(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValueArray* record = Arg_GetArray(args, 0, true);
    if (!record || record->length == 0) return;
    RValue_CopyInto(&result, &record->items[record->length - 1]);
    RemoveItems(record, record->length - 1, 1);
}

void F_ArrayShift(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValueArray* record = Arg_GetArray(args, 0, true);
    if (!record || record->length == 0) return;
    RValue_CopyInto(&result, &record->items[0]);
    RemoveItems(record, 0, 1);
}

void F_ArrayInsert(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    RValueArray* record = Arg_GetArray(Arg_Optional(argc, args, 0), 0, true);
    if (!record) return;
    if (argc < 3) {
        RuntimeError_Report("array_insert :: takes at least 3 arguments.");
        return;
    }
    int32_t k = argc - 2;
    int32_t n = record->length;
    int64_t index = Arg_GetInt32(args, 1);
    if (index < -int64_t(n)) index = -int64_t(n);
    if (index < 0) index += n;
    if (!Array_GrowOrReport(record, int64_t(n) + k) || !Array_GrowOrReport(record, index + k)) return;
    if (index < n) {
        std::memmove(&record->items[index + k], &record->items[index], sizeof(RValue) * size_t(n - index));
        std::memset(&record->items[index], 0, sizeof(RValue) * size_t(k));
    }
    ArrayOwnerScope owner(record->owner);
    for (int32_t i = k - 1; i >= 0; --i) Array_SetElement(&args[0], &args[2 + i], self, static_cast<int32_t>(index + i));
}

void F_ArrayDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* record = Arg_GetArray(args, 0, true);
    if (!record) return;
    if (argc < 3) {
        RuntimeError_Report("array_delete :: takes 3 arguments.");
        return;
    }
    int32_t n = record->length;
    double count = Arg_GetReal(args, 2);
    ArrayRange at = Array_ResolveRange(n, Arg_GetReal(args, 1), 0.0);
    int64_t offset = at.start;
    int64_t first, removed;
    if (count >= 0) {
        first = offset;
        removed = count < double(n - offset) ? int64_t(count) : n - offset;
    } else {
        removed = -count < double(offset + 1) ? int64_t(-count) : offset + 1;
        first = offset - removed + 1;
    }
    if (removed > n - first) removed = n - first;
    RemoveItems(record, static_cast<int32_t>(first), static_cast<int32_t>(removed));
}

void F_ArrayShuffleExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* record = Arg_GetArray(Arg_Optional(argc, args, 0), 0, true);
    if (!record) return;
    ShuffleRange(record, ArrayRange_FromArgs(argc, args, 1, record->length));
}

void F_ArrayShuffle(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* source = Arg_GetArray(Arg_Optional(argc, args, 0), 0, false);
    if (!source) return;
    ArrayRange range = ArrayRange_FromArgs(argc, args, 1, source->length);
    RValueArray* copy = ArrayResult_New(result);
    if (!copy || range.count <= 0 || !Array_GrowOrReport(copy, range.count)) return;
    {
        GCTempRoot root(copy->thing);
        for (int32_t k = 0; k < range.count; ++k) RValue_CopyInto(&copy->items[k], &source->items[ArrayRange_At(range, k)]);
    }
    ShuffleRange(copy, ArrayRange{0, range.count, 1});
}

void F_ArrayFirst(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValueArray* record = Arg_GetArray(args, 0, false);
    if (record && record->length > 0) RValue_CopyInto(&result, &record->items[0]);
}

void F_ArrayLast(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValueArray* record = Arg_GetArray(args, 0, false);
    if (record && record->length > 0) RValue_CopyInto(&result, &record->items[record->length - 1]);
}

// The new array is the result even when nothing is called.
void F_ArrayCreateExt(RValue& result, CInstance* self, CInstance* other, int, RValue* args) {
    RValueArray* record = ArrayResult_New(result);
    int32_t length = Arg_GetInt32(args, 0);
    RValue* callable = Arg_GetCallable(args, 1, self, other);
    if (!record || !callable || length < 1 || !Array_GrowOrReport(record, length)) return;
    MethodCallback callback(self, other, callable);
    for (int32_t i = 0; i < length; ++i) {
        RValue index;
        RValue_InitReal(&index, i);
        const RValue* callArgs[1] = {&index};
        RValue value;
        bool ok = callback.Call(&value, 1, callArgs);
        if (ok && RValue_IsArray(&result) && result.arr == record && i < record->length)
            Array_WriteSlot(&result, &value, self, i);
        RValue_Free(&value);
        if (!ok) return;
    }
}

void F_ArrayFindIndex(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    SetNumber(result, -1.0);
    RValueArray* record = Arg_GetArray(Arg_Optional(argc, args, 0), 0, false);
    if (!record) return;
    if (!Arg_CheckCount(argc, 2, -1, "%s :: argument 1 is neither a method or a function")) return;
    RValue* callable = Arg_GetCallable(args, 1, self, other);
    if (!callable) return;
    ArrayRange range = ArrayRange_FromArgs(argc, args, 2, record->length);
    MethodCallback callback(self, other, callable);
    result.real = FindInRange(record, range, [&](const RValue* item, int32_t at, bool* ok) {
        return Callback_Test(callback, item, at, ok);
    });
}

void F_ArrayGetIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetNumber(result, -1.0);
    RValueArray* record = Arg_GetArray(Arg_Optional(argc, args, 0), 0, false);
    if (!record) return;
    const RValue* value = Arg_Optional(argc, args, 1);
    ArrayRange range = ArrayRange_FromArgs(argc, args, 2, record->length);
    result.real = FindInRange(record, range, [&](const RValue* item, int32_t, bool*) { return ItemsEqual(item, value); });
}
