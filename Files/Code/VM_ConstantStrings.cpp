#include "Files/Code/VM_ConstantStrings.h"

#include "Files/Runner/GameFile.h"

const char* VM_ConstantString(uint32_t index) {
    if (index > 0x7FFFFFFFu) return nullptr;
    return GameFile_GetString(static_cast<int>(index));
}
