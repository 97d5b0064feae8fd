/*
 * Covers the life of a zip object, from its registration with the garbage collector to its
 * deletion. The constructor takes a collector slot and stretches the current generation's range
 * over it. Both ways of freeing end in `delete this`, so the destructor is where buffers still
 * held by entries are released.
 */
#include "Files/Buffer/ZZZipFile.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"

ZZZipFile::ZZZipFile(int32_t level) : ZZObjectBase(0, KIND_UNSET), compressionLevel(level) {
    objectKind = OBJKIND_ZIPFILE;
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
    className = "ZipFile";
}

ZZZipFile::~ZZZipFile() {
    for (ZipFileEntry& entry : entries) {
        if (entry.buffer >= 0) Buffer_Free(entry.buffer);
    }
}

void ZZZipFile::Free() {
    ClearWeakRefs();
    FreeContents(this, nullptr);
    delete this;
}

void ZZZipFile::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    delete this;
}

ZZZipFile* ZipFile_Of(const RValue* value) {
    if (!RValue_IsObject(value) || value->obj == nullptr || value->obj->objectKind != OBJKIND_ZIPFILE) return nullptr;
    return static_cast<ZZZipFile*>(value->obj);
}
