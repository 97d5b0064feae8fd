#pragma once
// The collector-visible holder of one array record: arrays take part in
// collection through it, and the record dies with it.
#include <atomic>
#include <cstdint>

#include "Files/Code/RValueArray.h"
#include "Files/Instance/ZZObjectBase.h"

class GCArrayThing : public ZZObjectBase {
public:
    RValueArray* array;  // the holder's own record, zero-filled, thing set

    GCArrayThing();
    ~GCArrayThing() override;

    // A holder whose block also holds `length` items (each the number 0) as
    // its record's storage: an array made at its final size costs one
    // allocation. Null when the memory is not there. With clearItems false
    // the items are left as the memory held them, for a maker that writes
    // them all before anything can read them.
    static GCArrayThing* CreateWithItems(int32_t length, bool clearItems = true);
    // Whether the record's items are the ones in the holder's own block,
    // which are never freed or resized on their own. Only a holder made
    // with its items can say yes: another's item block could otherwise
    // start where this holder ends.
    bool HoldsItemsInline() const { return madeWithItems_ && array->items == InlineItems(); }

    // Whether the holder has been freed into a deferred list (and waits
    // there to be deleted): its record's count is read by nothing again.
    // Atomic: a thread that fell behind may read it while the main thread
    // frees the holder in a later collection.
    bool FreedDeferred() const { return freedDeferred_.load(std::memory_order_relaxed); }

    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;

private:
    RValue* InlineItems() const { return reinterpret_cast<RValue*>(const_cast<GCArrayThing*>(this) + 1); }

    RValueArray record_{};
    bool madeWithItems_ = false;
    std::atomic<bool> freedDeferred_{false};
};
