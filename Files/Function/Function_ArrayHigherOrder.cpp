// Array built-ins that call a script function per item, or compare items:
// tests, visits, folds, filters, maps, de-duplication, reversal and the set
// operations. Walks follow Array_ResolveRange; the number of positions is
// fixed when a walk starts, the storage is looked up again for every item,
// and a walk stops at a position the array no longer has. Membership uses the
// value comparison with the math epsilon; de-duplication uses hash keys.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Files/Support/Support_DSCompare.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/ArrayElementCells.h"
#include "Files/Code/ArrayGrow.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM_Compare.h"
#include "Files/Function/Function_Array.h"
#include "Files/Function/Function_ArraySupport.h"
#include "Files/Instance/GCArrayThing.h"

namespace {
// RValue_Compare answers 0 for equal values, so only that result counts as a match; both ordering
// results mean different.
bool Equal(const RValue* item, const RValue* value) { return RValue_Compare(item, value, false, g_MathEpsilon) == 0; }

// A walk's positions come from the length at its start, and a script callback may shrink the array
// afterwards. Testing against the current length just before an item is used keeps the index
// inside the storage.
bool InArray(const RValueArray* record, int32_t at) { return at >= 0 && at < record->length; }

// Values held for the length of a call, released however it ends.
class HeldValues {
public:
    HeldValues() = default;
    ~HeldValues() {
        for (RValue& v : m_values) RValue_Free(&v);
    }
    // Copying is ruled out because two holders of the same values would each free them in their
    // destructors.
    HeldValues(const HeldValues&) = delete;
    HeldValues& operator=(const HeldValues&) = delete;
    // The new slot is made first and filled in place. Adding can move the vector's storage, so a
    // pointer taken from At holds only until the next Add.
    void Add(const RValue* value) {
        m_values.emplace_back();
        RValue_CopyInto(&m_values.back(), value);
    }
    size_t Size() const { return m_values.size(); }
    const RValue* At(size_t i) const { return &m_values[i]; }

private:
    std::vector<RValue> m_values;
};

// Copies the held values into the result array, last first, so it grows once.
void StoreInto(RValueArray* record, const HeldValues& values) {
    // With nothing held the array is left as it is, so a fresh result stays an empty array. A
    // refused growth has already been reported, and the copy is skipped.
    if (!record || values.Size() == 0 || !Array_GrowOrReport(record, static_cast<int64_t>(values.Size()))) return;
    GCTempRoot root(record->thing);
    for (size_t i = values.Size(); i-- > 0;) RValue_CopyInto(&record->items[i], values.At(i));
}

// The array and callable of the callback built-ins; false (reported) when
// either is refused.
bool ArrayAndCallable(int argc, RValue* args, CInstance* self, CInstance* other, bool forWrite, RValueArray** record,
                      RValue** callable) {
    *record = Arg_GetArray(Arg_Optional(argc, args, 0), 0, forWrite);
    // The array is looked at before the argument count, so a bad first argument is reported first.
    // The count test must come before the next step, which reads args[1] directly.
    if (!*record || !Arg_CheckCount(argc, 2, -1, "%s :: argument 1 is neither a method or a function")) return false;
    *callable = Arg_GetCallable(args, 1, self, other);
    return *callable != nullptr;
}

// Visits the walk, calling function(item, index) and handing its truth to
// visit; stops when visit answers false or the call throws.
template <typename Visit>
void WalkTesting(RValueArray* record, const ArrayRange& range, CInstance* self, CInstance* other, const RValue* callable,
                 Visit visit) {
    // One callback object serves the whole walk instead of being set up again for each item.
    MethodCallback callback(self, other, callable);
    for (int32_t k = 0; k < range.count; ++k) {
        int32_t at = ArrayRange_At(range, k);
        if (!InArray(record, at)) return;
        bool ok = true;
        // The item's address is worked out afresh on each pass, since the previous call may have
        // made the array move its storage. If this call throws, visit is not run for the item, so
        // the caller's result keeps what the earlier items gave it.
        bool truth = Callback_Test(callback, &record->items[at], at, &ok);
        if (!ok || !visit(at, truth)) return;
    }
}

// The walk's items, or only the first of each hash key.
void CollectUnique(const RValueArray* record, const ArrayRange& range, HeldValues* out) {
    std::unordered_set<uint64_t> seen;
    for (int32_t k = 0; k < range.count; ++k) {
        int32_t at = ArrayRange_At(range, k);
        if (!InArray(record, at)) break;
        // insert reports true only for a key not yet in the set, so the first occurrence in walk
        // order is kept: [3, 1, 3] gives 3, 1. No script code runs here.
        if (seen.insert(RValue_ToHashKey(&record->items[at])).second) out->Add(&record->items[at]);
    }
}

// Every argument an array; false (reported by the getter) otherwise.
bool AllArrays(int argc, RValue* args, std::vector<RValueArray*>* arrays) {
    for (int i = 0; i < argc; ++i) {
        RValueArray* record = Arg_GetArray(args, i, false);
        // A null record is refused only when the argument is not an array. An array value without
        // a record is pushed as null, and LengthOf then counts it as empty, so the list keeps one
        // entry per argument.
        if (!record && !RValue_IsArray(&args[i])) return false;
        arrays->push_back(record);
    }
    return true;
}

int32_t LengthOf(const RValueArray* record) { return record ? record->length : 0; }
}  // namespace

void F_ArrayContains(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The answer is set before any check, so each early return below already leaves false.
    RValue_InitBool(&result, false);
    RValueArray* record = Arg_GetArray(Arg_Optional(argc, args, 0), 0, false);
    if (!record) return;
    const RValue* value = Arg_Optional(argc, args, 1);
    // Offset and count are arguments 2 and 3. For a length of 5, offset -2 without a count starts
    // at 3 and is cut to the 2 items left, while offset 3 with count -2 visits positions 3 and
    // then 2.
    ArrayRange range = ArrayRange_FromArgs(argc, args, 2, record->length);
    for (int32_t k = 0; k < range.count; ++k) {
        int32_t at = ArrayRange_At(range, k);
        if (!InArray(record, at)) return;
        if (Equal(&record->items[at], value)) {
            result.real = 1.0;
            return;
        }
    }
}

void F_ArrayContainsExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitBool(&result, false);
    RValueArray* record = Arg_GetArray(Arg_Optional(argc, args, 0), 0, false);
    if (!record || !Arg_CheckCount(argc, 2, -1, "%s :: argument 1 is not an array")) return;
    RValueArray* values = Arg_GetArray(args, 1, false);
    if (!values) return;
    bool requireAll = argc > 2 && Arg_GetBool(args, 2);
    ArrayRange range = ArrayRange_FromArgs(argc, args, 3, record->length);
    // An empty list of values is answered with true before any item is looked at, even when the
    // searched array is empty too.
    if (values->length == 0) {
        result.real = 1.0;
        return;
    }
    int32_t matched = 0;
    for (int32_t k = 0; k < range.count; ++k) {
        int32_t at = ArrayRange_At(range, k);
        if (!InArray(record, at)) break;
        bool equalsSome = false;
        for (int32_t v = 0; v < values->length && !equalsSome; ++v) equalsSome = Equal(&record->items[at], &values->items[v]);
        if (!equalsSome) continue;
        // Without requireAll a single match settles the answer, so the remaining items are not
        // compared.
        if (!requireAll) {
            result.real = 1.0;
            return;
        }
        ++matched;
    }
    result.real = requireAll && matched == values->length ? 1.0 : 0.0;
}

void F_ArrayAny(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    // False is the answer for an empty walk, as no item passed the test.
    RValue_InitBool(&result, false);
    RValueArray* record;
    RValue* callable;
    if (!ArrayAndCallable(argc, args, self, other, false, &record, &callable)) return;
    // The visitor answers the opposite of the truth, which ends the walk at the first item that
    // passes; the function is not called for later ones.
    WalkTesting(record, ArrayRange_FromArgs(argc, args, 2, record->length), self, other, callable, [&](int32_t, bool truth) {
        if (truth) result.real = 1.0;
        return !truth;
    });
}

void F_ArrayAll(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    // True is the answer for an empty walk, as no item failed the test.
    RValue_InitBool(&result, true);
    RValueArray* record;
    RValue* callable;
    if (!ArrayAndCallable(argc, args, self, other, false, &record, &callable)) return;
    // Here the truth itself is the answer to the walk, so the first failing item sets the result
    // to false and ends it.
    WalkTesting(record, ArrayRange_FromArgs(argc, args, 2, record->length), self, other, callable, [&](int32_t, bool truth) {
        if (!truth) result.real = 0.0;
        return truth;
    });
}

void F_ArrayForeach(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    RValueArray* record;
    RValue* callable;
    if (!ArrayAndCallable(argc, args, self, other, false, &record, &callable)) return;
    // Only visits: the callback's result is let go unread, as a truth test
    // would report a word or an array returned as a conversion error.
    const ArrayRange range = ArrayRange_FromArgs(argc, args, 2, record->length);
    MethodCallback callback(self, other, callable);
    for (int32_t k = 0; k < range.count; ++k) {
        const int32_t at = ArrayRange_At(range, k);
        if (!InArray(record, at)) return;
        RValue answer;
        const bool ok = Callback_CallOnItem(callback, &record->items[at], at, &answer);
        // The answer is released before ok is tested, so the early return after a throw doesn't
        // leave it held.
        RValue_Free(&answer);
        if (!ok) return;
    }
}

void F_ArrayReduce(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    RValueArray* record;
    RValue* callable;
    if (!ArrayAndCallable(argc, args, self, other, false, &record, &callable)) return;
    // The initial value takes argument 2, which moves the offset and count to arguments 3 and 4. A
    // script that wants a range therefore has to pass an initial value as well.
    ArrayRange range = ArrayRange_FromArgs(argc, args, 3, record->length);
    HeldValues accumulator;
    int32_t k = 0;
    // The number of arguments decides, not the value: whatever is passed as argument 2 is the
    // initial value.
    if (argc > 2) {
        accumulator.Add(&args[2]);
    } else {
        if (range.count <= 0 || !InArray(record, range.start)) {
            RuntimeError_Report("array_reduce :: called with both empty array and no initial value");
            return;
        }
        // Without an initial value the walk's first item becomes the accumulator and the calls
        // begin with the second. Summing [1, 2, 3, 4] starts at 1 and makes three calls to reach
        // 10; a single item is returned without a call.
        accumulator.Add(&record->items[range.start]);
        k = 1;
    }
    // The accumulator is replaced in place inside the holder, which frees whatever it contains at
    // the end. The pointer stays good because nothing more is added to the holder.
    RValue* current = const_cast<RValue*>(accumulator.At(0));
    MethodCallback callback(self, other, callable);
    for (; k < range.count; ++k) {
        int32_t at = ArrayRange_At(range, k);
        if (!InArray(record, at)) break;
        RValue position;
        RValue_InitReal(&position, at);
        const RValue* callArgs[3] = {current, &record->items[at], &position};
        // The call writes to a separate value because the current accumulator is one of its
        // arguments and has to live until the call is over.
        RValue next;
        bool ok = callback.Call(&next, 3, callArgs);
        // The old accumulator is freed and the new one assigned over it, which hands its ownership
        // to the holder; next must not be freed as well. This happens before ok is tested, so the
        // holder also owns what a throwing call left.
        RValue_Free(current);
        *current = next;
        if (!ok) return;
    }
    // The result gets its own copy, since the holder frees the accumulator when this function
    // returns.
    RValue_CopyInto(&result, current);
}

void F_ArrayFilter(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    // The result array is made before the arguments are checked, so a refused argument leaves an
    // empty array as the result.
    RValueArray* out = ArrayResult_New(result);
    RValueArray* record;
    RValue* callable;
    if (!out || !ArrayAndCallable(argc, args, self, other, false, &record, &callable)) return;
    // Kept values are gathered outside the result array, as their number is not known until the
    // walk ends. If a call throws, the items kept so far are still stored.
    HeldValues kept;
    WalkTesting(record, ArrayRange_FromArgs(argc, args, 2, record->length), self, other, callable, [&](int32_t at, bool truth) {
        if (truth) kept.Add(&record->items[at]);
        return true;
    });
    StoreInto(out, kept);
}

// Kept items are written over the walk from its first position on, in the
// walk's direction; the rest of the range keeps its old contents.
void F_ArrayFilterExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    RValue_InitReal(&result, 0.0);
    RValueArray* record;
    RValue* callable;
    if (!ArrayAndCallable(argc, args, self, other, true, &record, &callable)) return;
    ArrayRange range = ArrayRange_FromArgs(argc, args, 2, record->length);
    // Counts the kept items and names the next position to write within the walk. It can't pass
    // the item being visited, so no unvisited item is overwritten. Keeping values above 4 in [5,
    // 1, 6, 2] writes 5 to position 0 and 6 to position 1, which leaves [5, 6, 6, 2] and returns
    // 2.
    int32_t kept = 0;
    WalkTesting(record, range, self, other, callable, [&](int32_t at, bool truth) {
        if (!truth) return true;
        RValue copy;
        // The copy keeps the value alive on its own while the slot is written, which matters when
        // source and target are the same position.
        RValue_CopyInto(&copy, &record->items[at]);
        Array_WriteSlot(&args[0], &copy, self, ArrayRange_At(range, kept));
        RValue_Free(&copy);
        ++kept;
        return true;
    });
    result.real = kept;
}

// Calls function(item, index) over the walk and hands each result to store;
// returns the number of items visited.
template <typename Store>
int32_t MapWalk(RValueArray* record, const ArrayRange& range, CInstance* self, CInstance* other, const RValue* callable,
                Store store) {
    MethodCallback callback(self, other, callable);
    int32_t visited = 0;
    for (int32_t k = 0; k < range.count; ++k) {
        int32_t at = ArrayRange_At(range, k);
        if (!InArray(record, at)) break;
        RValue mapped;
        bool ok = Callback_CallOnItem(callback, &record->items[at], at, &mapped);
        // On success store takes over the mapped value and must release it or move it on; on
        // failure it is released here. Freeing it here after a successful store would release it
        // twice.
        if (ok) store(at, mapped);
        else RValue_Free(&mapped);
        if (!ok) break;
        // An item whose call throws is not counted, so the count equals the number of values
        // handed to store.
        ++visited;
    }
    return visited;
}

void F_ArrayMap(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    RValueArray* out = ArrayResult_New(result);
    if (argc < 2) {
        RuntimeError_Report("array_map : requires at least 2 arguments");
        return;
    }
    RValueArray* record;
    RValue* callable;
    if (!out || !ArrayAndCallable(argc, args, self, other, false, &record, &callable)) return;
    // The result is sized once for the whole walk and each callback's value
    // moved into its item; a walk that stops early leaves it at the items
    // it mapped. Nothing can reach the result before the call returns.
    ArrayRange range = ArrayRange_FromArgs(argc, args, 2, record->length);
    // An empty walk returns here with the empty result array and without calling the function.
    if (range.count <= 0 || !Array_GrowOrReport(out, range.count)) return;
    int32_t filled = 0;
    // Results are placed by their order in the walk, not by the item's index. Doubling [1, 2, 3]
    // in a backward walk from the end gives [6, 4, 2].
    MapWalk(record, range, self, other, callable, [&](int32_t, const RValue& value) { ArrayItem_TakeValue(out, filled++, value); });
    // If five items were planned and the third call throws, filled is 2 and the three unused items
    // at the end are cut off.
    if (filled < range.count) Array_Resize(out, filled);
}

void F_ArrayMapExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    RValue_InitReal(&result, 0.0);
    RValueArray* record;
    RValue* callable;
    if (!ArrayAndCallable(argc, args, self, other, true, &record, &callable)) return;
    // Each result goes back to the position its item came from while the walk is still going on,
    // so later calls that read the array see the items already mapped.
    result.real = MapWalk(record, ArrayRange_FromArgs(argc, args, 2, record->length), self, other, callable,
                          [&](int32_t at, RValue value) {
                              Array_WriteSlot(&args[0], &value, self, at);
                              // The lambda owns the value MapWalk handed it, so it is released
                              // once the slot has been written.
                              RValue_Free(&value);
                          });
}

void F_ArrayCopyWhile(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    RValueArray* out = ArrayResult_New(result);
    RValueArray* record;
    RValue* callable;
    if (!out || !ArrayAndCallable(argc, args, self, other, false, &record, &callable)) return;
    HeldValues copied;
    // The walk ends at the first item that fails, and that item is not copied. Copying while below
    // 5 turns [1, 2, 9, 3] into [1, 2], where the filter would also keep the 3.
    WalkTesting(record, ArrayRange_FromArgs(argc, args, 2, record->length), self, other, callable, [&](int32_t at, bool truth) {
        if (truth) copied.Add(&record->items[at]);
        return truth;
    });
    StoreInto(out, copied);
}

void F_ArrayUnique(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* out = ArrayResult_New(result);
    RValueArray* record = Arg_GetArray(Arg_Optional(argc, args, 0), 0, false);
    if (!out || !record) return;
    HeldValues unique;
    CollectUnique(record, ArrayRange_FromArgs(argc, args, 1, record->length), &unique);
    StoreInto(out, unique);
}

void F_ArrayUniqueExt(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0.0);
    RValueArray* record = Arg_GetArray(Arg_Optional(argc, args, 0), 0, true);
    if (!record) return;
    ArrayRange range = ArrayRange_FromArgs(argc, args, 1, record->length);
    HeldValues unique;
    // All unique values are collected before the first write, so writing cannot disturb the
    // search, and the holder keeps them alive while their old slots are replaced. [4, 4, 7]
    // becomes [4, 7, 7] and the result is 2; the array's length does not change.
    CollectUnique(record, range, &unique);
    for (size_t i = 0; i < unique.Size(); ++i)
        Array_WriteSlot(&args[0], unique.At(i), self, ArrayRange_At(range, static_cast<int32_t>(i)));
    result.real = static_cast<double>(unique.Size());
}

// The first walk item lands last, so a backward walk comes out in the
// array's own order.
void F_ArrayReverse(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* out = ArrayResult_New(result);
    RValueArray* record = Arg_GetArray(Arg_Optional(argc, args, 0), 0, false);
    if (!out || !record) return;
    ArrayRange range = ArrayRange_FromArgs(argc, args, 1, record->length);
    if (range.count <= 0 || !Array_GrowOrReport(out, range.count)) return;
    GCTempRoot root(out->thing);
    // No script code runs during the copy, so the positions need no check against the length. A
    // backward walk over all of [1, 2, 3] reads 3, 2, 1 and fills the result from its end, giving
    // [1, 2, 3].
    for (int32_t k = 0; k < range.count; ++k)
        RValue_CopyInto(&out->items[range.count - 1 - k], &record->items[ArrayRange_At(range, k)]);
}

void F_ArrayReverseExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0.0);
    RValueArray* record = Arg_GetArray(Arg_Optional(argc, args, 0), 0, true);
    if (!record) return;
    ArrayRange range = ArrayRange_FromArgs(argc, args, 1, record->length);
    // Each pass swaps one pair from the two ends of the range. With 5 items it swaps the first
    // with the fifth and the second with the fourth, and the middle one stays. Going past half
    // would swap the pairs back. Swapping moves the values without copying what they refer to.
    for (int32_t k = 0; k < range.count / 2; ++k)
        std::swap(record->items[ArrayRange_At(range, k)], record->items[ArrayRange_At(range, range.count - 1 - k)]);
    // The result is the number of items in the range, including a middle one that did not move.
    result.real = range.count > 0 ? range.count : 0;
}

void F_ArrayConcat(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2) {
        RuntimeError_Report("array_concat :: needs at least 2 arguments to operate on");
        return;
    }
    RValueArray* out = ArrayResult_New(result);
    std::vector<RValueArray*> arrays;
    // The arguments are all checked before anything is copied, so one that is not an array leaves
    // the result empty rather than partly filled.
    if (!out || !AllArrays(argc, args, &arrays)) return;
    // The sum is 64 bits wide because several int32 lengths together can exceed an int32;
    // Array_GrowOrReport gets the full total and can refuse it.
    int64_t total = 0;
    for (RValueArray* record : arrays) total += LengthOf(record);
    if (total == 0 || !Array_GrowOrReport(out, total)) return;
    GCTempRoot root(out->thing);
    int64_t position = total;
    // Arrays and items are both taken from the back, and position counts down from the total. For
    // [1, 2] and [3] the 3 goes to index 2, then 2 to index 1 and 1 to index 0, so the order of
    // the arguments is kept and position ends at 0.
    for (size_t i = arrays.size(); i-- > 0;)
        for (int32_t k = LengthOf(arrays[i]); k-- > 0;) RValue_CopyInto(&out->items[--position], &arrays[i]->items[k]);
}

void F_ArrayUnion(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2) {
        RuntimeError_Report("array_union :: needs at least 2 arguments to operate on");
        return;
    }
    RValueArray* out = ArrayResult_New(result);
    std::vector<RValueArray*> arrays;
    if (!out || !AllArrays(argc, args, &arrays)) return;
    // One set serves all arguments, so a value is dropped whether it repeats within one array or
    // across several. [1, 2] and [2, 3] give [1, 2, 3], in order of first appearance.
    std::unordered_set<uint64_t> seen;
    HeldValues list;
    for (RValueArray* record : arrays)
        for (int32_t k = 0; k < LengthOf(record); ++k)
            if (seen.insert(RValue_ToHashKey(&record->items[k])).second) list.Add(&record->items[k]);
    StoreInto(out, list);
}

void F_ArrayIntersection(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2) {
        RuntimeError_Report("array_intersection :: needs at least 2 arguments to operate on");
        return;
    }
    RValueArray* out = ArrayResult_New(result);
    std::vector<RValueArray*> arrays;
    if (!out || !AllArrays(argc, args, &arrays)) return;
    // A key's mark is the last argument (from 1 on) that has held it in every
    // argument before; -1 once it has been taken from the first argument.
    std::unordered_map<uint64_t, int> marks;
    // Every key of argument 1 starts with mark 1. With just two arguments the loop below does not
    // run, and 1 is already the mark the final pass asks for.
    for (int32_t k = 0; k < LengthOf(arrays[1]); ++k) marks[RValue_ToHashKey(&arrays[1]->items[k])] = 1;
    for (int d = 2; d < argc; ++d) {
        for (int32_t k = 0; k < LengthOf(arrays[size_t(d)]); ++k) {
            // A key missing from argument 1 enters with 0, which can't equal d - 1 because d
            // starts at 2, so it stays out for good.
            auto found = marks.try_emplace(RValue_ToHashKey(&arrays[size_t(d)]->items[k]), 0);
            // The mark only moves on from the argument directly before, so a key absent from one
            // argument falls behind and can't catch up. A repeat within the same argument finds
            // the mark already at d and changes nothing.
            if (found.first->second == d - 1) found.first->second = d;
        }
    }
    HeldValues common;
    // The first argument sets the order of the result. For [1, 2, 2], [2, 3] and [3, 2] the marks
    // of 2 and 3 both end at 2; 1 has no mark, the first 2 is taken, the second is skipped, and
    // the result is [2].
    for (int32_t k = 0; k < LengthOf(arrays[0]); ++k) {
        auto found = marks.find(RValue_ToHashKey(&arrays[0]->items[k]));
        if (found == marks.end() || found->second != argc - 1) continue;
        common.Add(&arrays[0]->items[k]);
        // The last argument's index is at least 1, so -1 can't match it and later repeats of this
        // key are passed over.
        found->second = -1;
    }
    StoreInto(out, common);
}
