/*
 * Fills a script from its 8-byte record and later builds its code unit. The record's second word
 * is a code index when CodePresent is set and a text reference otherwise, and Compile relies on
 * the index that Load stored.
 */
#include "Files/Script/Script_Class.h"

#include <cstring>

#include "Files/Code/Code_Unit.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameImage.h"
#include "Platform/MemoryManager.h"

CScript::CScript(const char* scriptName) : name(scriptName) {}

CScript::~CScript() {
    delete code;
    code = nullptr;
    MemoryManager::Free(sourceName);
    sourceName = nullptr;
    name = nullptr;
}

bool CScript::Load(const uint8_t* record) {
    const char* text = nullptr;
    // A reference outside the image leaves text null, so the script ends up without a name.
    GameImage_Text(ReadU32LE(record), &text);
    name = text;
    delete code;
    code = nullptr;
    compiledRoutine = nullptr;
    statics = nullptr;
    codeIndex = 0;
    reserved = 0;
    MemoryManager::Free(sourceName);
    sourceName = nullptr;
    uint32_t second = ReadU32LE(record + 4);
    if (CodePresent) {
        codeIndex = static_cast<int32_t>(second);
    } else {
        const char* source = nullptr;
        if (GameImage_Text(second, &source) && source != nullptr) {
            size_t length = std::strlen(source);
            // The extra byte carries the NUL. This copy belongs to the script, unlike name.
            sourceName = static_cast<char*>(MemoryManager::Alloc(length + 1, "Files/Script/Script_Class.cpp", __LINE__, false));
            if (sourceName != nullptr) std::memcpy(sourceName, source, length + 1);
        }
    }
    return true;
}

bool CScript::Compile() {
    if (!CodePresent) return false;
    delete code;
    code = new CCode(codeIndex, 0);
    return true;
}
