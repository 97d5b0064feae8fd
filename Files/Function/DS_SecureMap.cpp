#include "Files/Function/DS_SecureMap.h"
#include "Files/Function/JSON_DSMap.h"
#include "Files/Support/Linux/OSInfo.h"
#include "Files/Support/Support_Base64.h"
#include "Files/Support/Support_MachineTag.h"
#include "Platform/MemoryManager.h"
#include <cstring>
#include <string>

namespace {
std::string g_MachineIdOverride;
bool g_Overridden = false;
}  // namespace

void DS_SecureSetMachineId(const char* id) {
    g_Overridden = id != nullptr;
    g_MachineIdOverride = id != nullptr ? id : "";
}

char* DS_SecureMachineTag() {
    char* id = nullptr;
    if (!g_Overridden) OS_GetDeviceId(&id);
    char tag[MACHINE_TAG_LENGTH + 1];
    MachineTag_Derive(g_Overridden ? g_MachineIdOverride.c_str() : id, tag);
    MemoryManager::Free(id);
    return MemoryManager_StrDup(tag);
}

bool DS_SecureTagEquals(const char* text) {
    if (text == nullptr) return false;
    char* tag = DS_SecureMachineTag();
    const bool equal = tag != nullptr && std::strncmp(text, tag, MACHINE_TAG_LENGTH) == 0;
    MemoryManager::Free(tag);
    return equal;
}

char* DS_SecureEncode(int32_t map, size_t* length) {
    char* json = nullptr;
    DS_MapToJSONText(map, &json);
    const char* text = json != nullptr ? json : "{ }";
    // The zero that ends the JSON text is encoded with it.
    const size_t textLength = std::strlen(text) + 1;
    const size_t encodedSize = 4 * ((textLength + 2) / 3) + 1;
    char* tag = DS_SecureMachineTag();
    auto* data = static_cast<char*>(MemoryManager::Alloc(MACHINE_TAG_LENGTH + encodedSize, __FILE__, __LINE__, false));
    int encoded = -1;
    if (data != nullptr && tag != nullptr) {
        std::memcpy(data, tag, MACHINE_TAG_LENGTH);
        encoded = Base64_Encode(text, static_cast<int>(textLength), data + MACHINE_TAG_LENGTH, static_cast<int>(encodedSize));
    }
    MemoryManager::Free(tag);
    MemoryManager::Free(json);
    if (encoded < 0) {
        MemoryManager::Free(data);
        return nullptr;
    }
    *length = MACHINE_TAG_LENGTH + static_cast<size_t>(encoded);
    return data;
}

int32_t DS_SecureDecode(const char* data, size_t length) {
    if (data == nullptr || length < MACHINE_TAG_LENGTH) return -1;
    const std::string tag(data, MACHINE_TAG_LENGTH);
    if (!DS_SecureTagEquals(tag.c_str())) return -1;
    const std::string encoded(data + MACHINE_TAG_LENGTH, length - MACHINE_TAG_LENGTH);
    const size_t decodedSize = 3 * (encoded.size() / 4 + 1) + 4;
    auto* json = static_cast<char*>(MemoryManager::Alloc(decodedSize, __FILE__, __LINE__, true));
    if (json == nullptr) return -1;
    Base64_Decode(encoded.c_str(), static_cast<int>(decodedSize), json, true);
    const int32_t map = DS_MapFromJSONText(json);
    MemoryManager::Free(json);
    return map;
}
