#pragma once
// One collector generation's record: its remembered set, root list, slot
// range, statistics and class-name counts.
#include <climits>
#include <cstdint>

#include "Files/Code/GCRememberedSet.h"

class ZZObjectBase;

struct GCClassCount {
    char* name;
    int32_t count;
};

struct GCGeneration {
    GCRememberedSet* remembered = nullptr;
    ZZObjectBase** objects = nullptr;  // root list
    int32_t objectCount = 0;
    int32_t objectCapacity = 0;
    int32_t number = 0;
    int32_t lowestSlot = INT_MAX;
    int32_t highestSlot = -1;
    int32_t lastStep = -1;
    int32_t markedSample = 0;
    int32_t firstFreed = 0;
    int32_t markedCount = 0;
    int32_t freedCount = 0;
    float ratio = 4096.0f;
    int64_t timeMicros = 0;
    GCClassCount* classes = nullptr;
    int32_t classCount = 0;
    int32_t classCapacity = 0;

    void Init(int32_t generationNumber);
    void Reset();
    void Destroy();
    void ClearObjectList() { objectCount = 0; }
    void AddObject(ZZObjectBase* object, bool force);
    // Every new object passes here.
    void ExtendSlotRange(int32_t slot) {
        if (slot < lowestSlot) lowestSlot = slot;
        if (slot > highestSlot) highestSlot = slot;
    }
    void CountClass(const char* name);
    void ClearClassCounts();
};

// Sets flag 0x20 on the object and inserts it into the remembered set.
void GC_RememberObject(GCRememberedSet* set, ZZObjectBase* object);
