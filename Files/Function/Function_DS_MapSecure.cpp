// The secure map built-ins: maps saved to files and buffers bound to the
// machine that wrote them.
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/DS_SecureMap.h"
#include "Files/Function/Function_Buffer.h"
#include "Files/Function/Function_DS.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Support/Support_MachineTag.h"
#include "Platform/MemoryManager.h"
#include <string>

namespace {
constexpr int kBufferText = 13;

void ReturnMap(RValue& result, int32_t map) {
    if (map >= 0) {
        DS_ReturnHandle(result, REFKIND_DS_MAP, map);
    } else {
        RValue_InitReal(&result, -1);
    }
}
}  // namespace

// 0 when written; -1 when the map is missing or the file could not be
// written, so a game can tell its save failed.
void F_MapSecureSave(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    int32_t map = -1;
    if (DS_MapArg(args, 0, &map) == nullptr) return;
    const char* name = Arg_GetString(args, 1);
    size_t length = 0;
    char* data = DS_SecureEncode(map, &length);
    if (data != nullptr && LoadSave_WriteFile(name, data, length)) RValue_InitReal(&result, 0);
    MemoryManager::Free(data);
}

void F_MapSecureSaveBuffer(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    int32_t map = -1;
    if (DS_MapArg(args, 0, &map) == nullptr) return;
    const int32_t buffer = Arg_GetInt32(args, 1);
    size_t length = 0;
    char* data = DS_SecureEncode(map, &length);
    if (data == nullptr) return;
    RValue text;
    RValue_InitUndefined(&text);
    RValue_AssignString(&text, data);
    MemoryManager::Free(data);
    RValue_InitReal(&result, Buffer_WriteValue(buffer, kBufferText, &text));
    RValue_Free(&text);
}

void F_MapSecureLoad(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    uint32_t size = 0;
    uint8_t* data = LoadSave_ReadSaveFile(Arg_GetString(args, 0), &size);
    if (data == nullptr) return;
    ReturnMap(result, DS_SecureDecode(reinterpret_cast<const char*>(data), size));
    MemoryManager::Free(data);
}

// Reads from the buffer's position: the tag, then what follows it up to the
// buffer's size; the position ends after what was read.
void F_MapSecureLoadBuffer(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    IBuffer* buffer = Buffer_Get(BufferSlotArg(args, 0));
    if (buffer == nullptr || buffer->m_Size < static_cast<int32_t>(MACHINE_TAG_LENGTH)) return;
    std::string data(static_cast<size_t>(buffer->m_Size), '\0');
    const int tag = buffer->ReadRaw(data.data(), 1, static_cast<int>(MACHINE_TAG_LENGTH));
    if (tag < static_cast<int>(MACHINE_TAG_LENGTH)) return;
    const int rest = buffer->ReadRaw(data.data() + tag, 1, buffer->m_Size - tag);
    data.resize(static_cast<size_t>(tag + (rest > 0 ? rest : 0)));
    ReturnMap(result, DS_SecureDecode(data.data(), data.size()));
}
