#include "Files/Code/VM_ConstantStrings.h"

#include <vector>

#include "Files/Code/SharedString.h"
#include "Files/Runner/GameFile.h"

namespace {

// One reference held for each record made; the records of an earlier string
// table are let go of (values still holding them keep them alive).
std::vector<SharedString*> s_records;
uint32_t s_generation = 0;
bool s_made = false;

void ReleaseRecords() {
    for (SharedString* record : s_records) {
        if (record != nullptr) SharedString_Release(record);
    }
}

void Reset() {
    ReleaseRecords();
    s_records.assign(StringCount, nullptr);
    s_generation = StringTableGeneration;
    s_made = true;
}

} // namespace

const char* VM_ConstantString(uint32_t index) {
    if (index > 0x7FFFFFFFu) return nullptr;
    return GameFile_GetString(static_cast<int>(index));
}

SharedString* VM_ConstantStringRecord(uint32_t index) {
    if (!s_made || s_generation != StringTableGeneration) Reset();
    if (index >= s_records.size()) return nullptr;
    SharedString*& record = s_records[index];
    if (record == nullptr) {
        const char* text = VM_ConstantString(index);
        if (text == nullptr) return nullptr;
        record = SharedString_Create(text);
        if (record == nullptr) return nullptr;
    }
    SharedString_AddRef(record);
    return record;
}

void VM_ConstantStrings_Free() {
    ReleaseRecords();
    s_records.clear();
    s_made = false;
}
