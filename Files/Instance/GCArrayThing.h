#pragma once
// The collector-visible holder of one array record: arrays take part in
// collection through it, and the record dies with it.
#include "Files/Instance/ZZObjectBase.h"

struct RValueArray;

class GCArrayThing : public ZZObjectBase {
public:
    RValueArray* array;  // zero-filled record made by the constructor, thing set

    GCArrayThing();
    ~GCArrayThing() override;

    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;
};
