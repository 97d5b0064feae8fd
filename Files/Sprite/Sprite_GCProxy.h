#pragma once
// The collector's view of a sprite. A sprite is not a script object, so the
// nine-slice struct it points to is reached through a proxy: a permanent
// root whose marking marks that struct. A sprite gets its proxy with its
// first nine-slice and loses it when the nine-slice is taken away or the
// sprite is cleared; the struct itself is then left to the collector, since
// scripts may still hold it.
#include "Files/Instance/ZZObjectBase.h"

class CSprite;

class Sprite_GCProxy : public ZZObjectBase {
public:
    explicit Sprite_GCProxy(CSprite* owner);
    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;
    // Forgets the sprite and leaves the root container.
    void Detach();

    CSprite* owner;
};
