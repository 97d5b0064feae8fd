#pragma once
// A zip archive that scripts build (zip_create, zip_add_file) and write out
// in the background (zip_save). The files are read only when it is saved.
// While a save runs the object is kept alive by the root container and
// refuses changes; every save ends in one Save-Load event.
#include <atomic>
#include <string>
#include <vector>

#include "Files/Instance/ZZObjectBase.h"

struct ZipFileEntry {
    std::string name;    // inside the archive
    std::string source;  // the script's file name
    int32_t level = 0;   // kept; the writer uses its default compression
    int32_t buffer = -1;  // the file's bytes while a save loads them
};

class ZZZipFile : public ZZObjectBase {
public:
    explicit ZZZipFile(int32_t level);
    ~ZZZipFile() override;

    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;

    int32_t id = -1;  // the event id of the current save
    int32_t compressionLevel;
    std::atomic<int32_t> pendingLoads{0};
    std::atomic<bool> saving{false};
    std::string outputPath;
    int32_t status = 0;
    std::vector<ZipFileEntry> entries;
};

// The object a value holds, or null.
ZZZipFile* ZipFile_Of(const RValue* value);
// zip_add_file: 0, or -1 while a save runs (reported).
int32_t ZipFile_Add(ZZZipFile* zip, const char* name, const char* source, int32_t level);
// zip_save: the id of the event that ends the save, -1 when refused
// (reported) or when no file could be queued (then no event follows).
int32_t ZipFile_Save(ZZZipFile* zip, const char* output);
