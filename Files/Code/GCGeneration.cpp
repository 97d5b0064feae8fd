/*
 * Manages one generation's storage and statistics. Init allocates the remembered set, Reset keeps
 * it for reuse, and Destroy frees it with both arrays. An entry is skipped when its array cannot
 * grow.
 */
#include "Files/Code/GCGeneration.h"

#include <cstring>

#include "Files/Code/GCInternal.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/GrowDoubling.h"
#include "Platform/MemoryManager.h"

void GCGeneration::Init(int32_t generationNumber) {
    // Frees what an earlier Init left and zeroes the list and class counts, which are not set
    // below.
    Destroy();
    remembered = new GCRememberedSet(16);
    number = generationNumber;
    // An empty range: the first slot added, say 40, becomes both ends.
    lowestSlot = INT_MAX;
    highestSlot = -1;
    lastStep = -1;
    markedSample = firstFreed = markedCount = freedCount = 0;
    ratio = 4096.0f;
    timeMicros = 0;
}

void GCGeneration::Reset() {
    if (remembered) remembered->Reset();
    // The capacity stays, so the storage is reused.
    objectCount = 0;
    lowestSlot = INT_MAX;
    highestSlot = -1;
    lastStep = -1;
    markedSample = firstFreed = markedCount = freedCount = 0;
    ratio = 4096.0f;
    timeMicros = 0;
}

void GCGeneration::Destroy() {
    delete remembered;
    remembered = nullptr;
    MemoryManager::Free(objects);
    objects = nullptr;
    objectCount = objectCapacity = 0;
    // Frees the names while the array holding them still exists.
    ClearClassCounts();
    MemoryManager::Free(classes);
    classes = nullptr;
    classCapacity = 0;
}

void GCGeneration::AddObject(ZZObjectBase* object, bool force) {
    if (!force && object->generation != number) return;
    if (!GrowDoubling(objects, objectCount, objectCapacity)) return;
    objects[objectCount++] = object;
}

void GCGeneration::CountClass(const char* name) {
    for (int32_t i = 0; i < classCount; ++i) {
        // A null name matches only a null entry, so strcmp never gets null.
        bool same = name ? (classes[i].name && std::strcmp(classes[i].name, name) == 0) : classes[i].name == nullptr;
        if (same) {
            ++classes[i].count;
            return;
        }
    }
    if (!GrowDoubling(classes, classCount, classCapacity)) return;
    classes[classCount++] = GCClassCount{MemoryManager_StrDup(name), 1};
}

void GCGeneration::ClearClassCounts() {
    for (int32_t i = 0; i < classCount; ++i) MemoryManager::Free(classes[i].name);
    classCount = 0;
}

void GC_RememberObject(GCRememberedSet* set, ZZObjectBase* object) {
    object->flags |= OBJFLAG_REMEMBERED;
    // The side byte makes the sweep read this object before freeing it.
    GCTable_MarkSide(object, GC_SIDE_REMEMBERED);
    set->Insert(object);
}
