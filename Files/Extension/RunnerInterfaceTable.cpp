// The runner entry points native extensions receive, slot by slot. The
// order is an interface compiled extensions depend on; a slot never moves.
// Most slots hand over a runner operation as it is; the small adapters
// below give the others the parameter lists extensions call them with.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Copy.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/CodeText.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StructInit.h"
#include "Files/Extension/RunnerInterface.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSavePathList.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Networking/HttpRequest.h"
#include "Files/Networking/HttpTransport.h"
#include "Files/Networking/Networking.h"
#include "Files/Runner/GameFile.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_AddUrl.h"
#include "Files/Support/Linux/Timing.h"
#include "Files/Support/Support_Base64.h"
#include "Files/Support/Support_CRC32.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSNative.h"
#include "Files/Support/Support_DSTables.h"
#include "Linux/Dialog.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

namespace {

constexpr size_t BOUNDED_PRINT_SIZE = 1024;
constexpr uint32_t HEADER_EXTENSION_FLAG = 0x10000;
constexpr int32_t FILE_BIT_PRESENT = 1;

// ---- Console ----
void Console_PrintBounded(const char* format, ...) {
    char text[BOUNDED_PRINT_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_RunnerConsole->Output("%s", text);
}

void Extension_ConsolePrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length >= 0) {
        char* text = static_cast<char*>(MemoryManager::Alloc(static_cast<uint64_t>(length) + 1, __FILE__, __LINE__, false));
        if (text != nullptr) {
            std::vsnprintf(text, static_cast<size_t>(length) + 1, format, args);
            g_RunnerConsole->Output("%s", text);
            MemoryManager::Free(text);
        }
    }
    va_end(args);
}

char* Code_StrDup(const char* text) { return MemoryManager_StrDup(text); }

// ---- Values ----
double Extension_RValueToReal(const RValue* value) {
    return RValue_IsNumber(value) ? value->real : RValue_ToReal(value);
}

uint32_t RValue_Hash(const RValue* value) {
    switch (RValue_Kind(value)) {
    case KIND_NUMBER: return static_cast<uint32_t>(static_cast<int32_t>(value->real));
    case KIND_STRING: return value->str != nullptr ? CRC32_StringOrNull(value->str->text) : 0;
    case KIND_ARRAY:
        return value->arr != nullptr ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value->arr->items)) : 0;
    case KIND_UNDEFINED: return 1;
    case KIND_UNSET:
        RuntimeError_Report("HASH argument is unset");
        return static_cast<uint32_t>(value->v64);
    default: return static_cast<uint32_t>(value->v64);
    }
}

void Extension_RValueCopy(RValue* destination, const RValue* source) {
    RValue_Free(destination);
    RValue_CopyInto(destination, source);
}

uint32_t Extension_RValueKind(const RValue* value) { return RValue_Kind(value); }

void Extension_RValueSetUndefined(RValue* value) {
    RValue_Free(value);
    RValue_InitUndefined(value);
}

void Extension_MakeRealArray(RValue* value, int32_t count, const double* reals) {
    RValue_Free(value);
    RValue_NewArray(value);
    for (int32_t i = 0; i < count && reals != nullptr; ++i) {
        RValue item;
        RValue_InitReal(&item, reals[i]);
        Array_WriteSlot(value, &item, nullptr, i);
    }
}

bool Array_AccessForExtension(RValue* out, RValue* arrayValue, CInstance* self, int32_t index) {
    return Array_AccessElement(out, arrayValue, self, index, false, false);
}

int32_t RValue_ArrayLength(const RValue* value) {
    if (!RValue_IsArray(value) || value->arr == nullptr) return -1;
    return value->arr->length;
}

// ---- HTTP ----
void Extension_HttpGet(const char* url, HttpProcessCallback process, HttpCleanupCallback cleanup, void* data) {
    Http_Get(url, process, cleanup, data, Http_GetConnectTimeout());
}

void Extension_HttpPost(const char* url, const char* body, HttpProcessCallback process, HttpCleanupCallback cleanup,
                        void* data) {
    Http_Post(url, body, process, cleanup, data, Http_GetConnectTimeout());
}

// The header block is cut into lines in place, so the request cuts a copy:
// the extension's text stays as it handed it over.
void Extension_HttpRequest(const char* url, const char* method, const char* headers, const void* body,
                           HttpProcessCallback process, HttpCleanupCallback cleanup, void* data, int32_t bodyLength) {
    std::string block = headers != nullptr ? headers : "";
    Http_Request(url, method, headers != nullptr ? block.data() : nullptr, body, process, cleanup, data,
                 Http_GetConnectTimeout(), bodyLength);
}

// ---- Mutexes ----
Mutex* Extension_MutexCreate(const char* name) { return new Mutex(name != nullptr ? name : "extension"); }
void Extension_MutexDestroy(Mutex* mutex) { delete mutex; }
int Extension_MutexLock(Mutex* mutex) { return mutex != nullptr && mutex->Lock() ? 1 : 0; }
void Extension_MutexUnlock(Mutex* mutex) {
    if (mutex != nullptr) mutex->Unlock();
}

// ---- Async events, maps and lists ----
void Extension_PostEventWithBuffer(int map, int buffer, int kind) { Async_PostEventWithBuffer(map, kind, buffer); }

bool Extension_MapAddInt64(int32_t map, const char* key, int64_t value) { return DS_MapAddInt64(map, key, value); }

bool Extension_MapAddBool(int32_t map, const char* key, bool value) {
    DsLockScope lock;
    CDS_Map* target = DS_GetMap(map);
    if (key == nullptr || target == nullptr) return false;
    RValue keyValue, item;
    RValue_InitUndefined(&keyValue);
    RValue_InitString(&keyValue, key);
    RValue_InitBool(&item, value);
    target->Add(&keyValue, &item);
    RValue_Free(&keyValue);
    return true;
}

void Extension_MapAddValue(int32_t map, const char* key, const RValue* value) {
    DsLockScope lock;
    if (key == nullptr || DS_GetMap(map) == nullptr) return;
    DS_MapAddRValue(map, key, value);
}

void Extension_MapDestroy(int32_t map) {
    DsLockScope lock;
    DS_MapDestroy(map);
}

// ---- Buffers ----
class BufferLock {
public:
    BufferLock() {
        if (g_pBufferMutex != nullptr) g_pBufferMutex->Lock();
    }
    ~BufferLock() {
        if (g_pBufferMutex != nullptr) g_pBufferMutex->Unlock();
    }
    BufferLock(const BufferLock&) = delete;
    BufferLock& operator=(const BufferLock&) = delete;
};

bool Extension_BufferCopyOut(int32_t index, void** data, int32_t* size) {
    BufferLock lock;
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) return false;
    void* copy = nullptr;
    int32_t used = buffer->m_UsedSize > 0 && buffer->m_pData != nullptr ? buffer->m_UsedSize : 0;
    if (used > 0) {
        copy = MemoryManager::Alloc(static_cast<uint64_t>(used), __FILE__, __LINE__, false);
        if (copy == nullptr) used = 0;
        else std::memcpy(copy, buffer->m_pData, static_cast<size_t>(used));
    }
    if (data != nullptr) *data = copy;
    else MemoryManager::Free(copy);
    if (size != nullptr) *size = used;
    return true;
}

int Extension_BufferWrite(int32_t index, int32_t offset, const void* data, int32_t size, bool grow, bool wrap) {
    BufferLock lock;
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) return -1;
    return Buffer_CopyMemoryIn(buffer, static_cast<const uint8_t*>(data), size, 0, size, offset, grow, wrap, false);
}

int32_t Extension_BufferTell(const IBuffer* buffer) { return buffer != nullptr ? buffer->m_Position : 0; }
void* Extension_BufferData(const IBuffer* buffer) { return buffer != nullptr ? buffer->m_pData : nullptr; }

// ---- Files and allow lists ----
int Extension_BundleFileExists(const char* path) { return LoadSave_BundleFileExists(path) ? FILE_BIT_PRESENT : 0; }
int Extension_SaveFileExists(const char* path) { return LoadSave_SaveFileExists(path) ? FILE_BIT_PRESENT : 0; }
bool Extension_GetBundlePath(char* out, int32_t size, const char* path) {
    return out != nullptr && LoadSave_GetBundlePath(out, LOADSAVE_PATH_SIZE, path) == 0 && size >= 0;
}
bool Extension_GetSavePath(char* out, int32_t size, const char* path) {
    return out != nullptr && LoadSave_GetSavePath(out, LOADSAVE_PATH_SIZE, path) == 0 && size >= 0;
}

bool Extension_Base64Encode(const void* data, int32_t length, char* out, int32_t outSize) {
    if (out == nullptr || outSize < 4 || length < 0 || outSize / 4 - 1 < (length + 2) / 3) return false;
    return Base64_Encode(data, length, out, outSize) >= 0;
}

void Extension_AllowReadDirectory(const char* path) {
    if (path != nullptr && !PathList_ContainsDirectory(g_ReadAllowList, path)) PathList_Add(&g_ReadAllowList, path, true);
}
void Extension_AllowReadFile(const char* path) {
    if (path != nullptr && !PathList_Contains(g_ReadAllowList, path)) PathList_Add(&g_ReadAllowList, path, false);
}
void Extension_AllowWriteDirectory(const char* path) {
    if (path != nullptr && !PathList_ContainsDirectory(g_WriteAllowList, path))
        PathList_Add(&g_WriteAllowList, path, true);
}
void Extension_AllowWriteFile(const char* path) {
    if (path != nullptr && !PathList_Contains(g_WriteAllowList, path)) PathList_Add(&g_WriteAllowList, path, false);
}
bool Extension_ReadListHasDirectory(const char* path) {
    return path != nullptr && PathList_ContainsDirectory(g_ReadAllowList, path);
}
bool Extension_WriteListHas(const char* path) {
    return path != nullptr &&
           (PathList_Contains(g_WriteAllowList, path) || PathList_ContainsDirectory(g_WriteAllowList, path));
}
void Extension_ReadListAdd(const char* path, bool isDirectory) {
    if (path != nullptr) PathList_Add(&g_ReadAllowList, path, isDirectory);
}

// ---- Structs ----
ZZObjectBase* StructOf(const RValue* value) {
    return value != nullptr && RValue_IsObject(value) ? value->obj : nullptr;
}

void Extension_StructCreate(RValue* value) {
    RValue_Free(value);
    Struct_NewPlain(value);
}
void Extension_StructAddBool(RValue* value, const char* name, bool member) {
    if (ZZObjectBase* s = StructOf(value); s != nullptr && name != nullptr) s->AddBool(name, member);
}
void Extension_StructAddReal(RValue* value, const char* name, double member) {
    if (ZZObjectBase* s = StructOf(value); s != nullptr && name != nullptr) s->AddReal(name, member);
}
void Extension_StructAddInt(RValue* value, const char* name, int32_t member) {
    if (ZZObjectBase* s = StructOf(value); s != nullptr && name != nullptr) s->AddReal(name, member);
}
void Extension_StructAddInt64(RValue* value, const char* name, int64_t member) {
    if (ZZObjectBase* s = StructOf(value); s != nullptr && name != nullptr) s->AddInt64(name, member);
}
void Extension_StructAddValue(RValue* value, const char* name, const RValue* member) {
    if (ZZObjectBase* s = StructOf(value); s != nullptr && name != nullptr && member != nullptr) s->AddValue(name, member);
}
void Extension_StructAddString(RValue* value, const char* name, const char* member) {
    if (ZZObjectBase* s = StructOf(value); s != nullptr && name != nullptr) s->AddString(name, member);
}
RValue* Extension_StructFindMember(RValue* value, const char* name) {
    ZZObjectBase* s = StructOf(value);
    return s != nullptr && name != nullptr ? s->FindMember(name) : nullptr;
}

int Extension_StructMemberNames(RValue* value, const char** names, int* count) {
    const int capacity = count != nullptr ? *count : 0;
    ZZObjectBase* s = StructOf(value);
    if (s == nullptr || s->members == nullptr) {
        if (count != nullptr) *count = 0;
        return 0;
    }
    const ObjectMemberMap* map = s->members;
    int written = 0;
    for (uint32_t i = 0; i < map->Capacity() && written < capacity && names != nullptr; ++i) {
        const ObjectMemberMap::Entry entry = map->EntryAt(i);
        if (entry.hash != 0) names[written++] = Variable_GetName(-1, entry.key);
    }
    if (count != nullptr) *count = written;
    return static_cast<int>(map->Count());
}

RValue* Extension_ArgGetStruct(RValue* args, int index) {
    if (RValue_IsObject(&args[index])) return &args[index];
    RuntimeError_Report("%s argument %d incorrect type (%s) expecting a struct (object)", Builtin_GetName(CurrentBuiltin),
                        index + 1, RValue_KindName(&args[index]));
    return nullptr;
}

bool Extension_HeaderOptionFlag() { return (GameFile_GetInfoFlags() & HEADER_EXTENSION_FLAG) != 0; }

template <typename F>
void* Slot(F* function) {
    return reinterpret_cast<void*>(function);
}

// Overloaded runner functions, picked by the parameter lists of their slots.
double (*const ARG_GET_REAL)(RValue*, int) = Arg_GetReal;
int32_t (*const ARG_GET_INT32)(RValue*, int) = Arg_GetInt32;
int (*const GET_ATTRIBUTES)(const char*) = File_GetAttributes;
void (*const SHOW_MESSAGE)(const char*) = ShowMessage;

const ZZRunnerInterface TABLE = {{
    Slot(Console_PrintBounded),            // 0
    Slot(Extension_ConsolePrint),          // 1
    Slot(SHOW_MESSAGE),                    // 2
    Slot(RuntimeError_Report),             // 3
    Slot(Code_MemAlloc),                   // 4
    Slot(Code_MemRealloc),                 // 5
    Slot(Code_MemFree),                    // 6
    Slot(Code_StrDup),                     // 7
    Slot(Arg_GetBool),                     // 8
    Slot(Arg_GetFloat),                    // 9
    Slot(ARG_GET_REAL),                    // 10
    Slot(ARG_GET_INT32),                   // 11
    Slot(Arg_GetUint32),                   // 12
    Slot(Arg_GetInt64),                    // 13
    Slot(Arg_GetPtr),                      // 14
    Slot(Arg_GetPtrOrInt),                 // 15
    Slot(Arg_GetString),                   // 16
    Slot(RValue_ToBool),                   // 17
    Slot(Extension_RValueToReal),          // 18
    Slot(RValue_ToPtr),                    // 19
    Slot(RValue_ToInt64),                  // 20
    Slot(RValue_ToInt32),                  // 21
    Slot(RValue_Hash),                     // 22
    Slot(Array_SetElement),                // 23
    Slot(Array_AccessForExtension),        // 24
    Slot(Extension_RValueCopy),            // 25
    Slot(Extension_RValueKind),            // 26
    Slot(Extension_RValueSetUndefined),    // 27
    Slot(RValue_AssignString),             // 28
    Slot(Extension_MakeRealArray),         // 29
    Slot(Script_FindIdByName),             // 30
    Slot(Script_Run),                      // 31
    Slot(Code_FindFunctionId),             // 32
    Slot(Extension_HttpGet),               // 33
    Slot(Extension_HttpPost),              // 34
    Slot(Extension_HttpRequest),           // 35
    Slot(Sprite_Add_HttpCallback),         // 36
    Slot(Sprite_Add_HttpCleanup),          // 37
    Slot(Sprite_AddAsyncSlot),             // 38
    Slot(Timing_Time),                     // 39
    Slot(Timing_Sleep),                    // 40
    Slot(Extension_MutexCreate),           // 41
    Slot(Extension_MutexDestroy),          // 42
    Slot(Extension_MutexLock),             // 43
    Slot(Extension_MutexUnlock),           // 44
    Slot(Async_PostEvent),                 // 45
    Slot(Extension_PostEventWithBuffer),   // 46
    Slot(DS_CreateMapWithPairs),           // 47
    Slot(DS_MapAddReal),                   // 48
    Slot(DS_MapAddString),                 // 49
    Slot(Extension_MapAddInt64),           // 50
    Slot(Extension_BufferCopyOut),         // 51
    Slot(Extension_BufferWrite),           // 52
    Slot(Buffer_Create),                   // 53
    &g_ExtensionSpareWord,                 // 54
    Http_RequestIdCounter(),               // 55
    Slot(DS_ListCreateIndex),              // 56
    Slot(DS_MapAddListByIndex),            // 57
    Slot(DS_ListAddMapByIndex),            // 58
    Slot(DS_MapClearByIndex),              // 59
    Slot(DS_ListClearByIndex),             // 60
    Slot(Extension_BundleFileExists),      // 61
    Slot(Extension_GetBundlePath),         // 62
    Slot(Extension_SaveFileExists),        // 63
    Slot(Extension_GetSavePath),           // 64
    Slot(Extension_Base64Encode),          // 65
    Slot(DS_ListAddInt64),                 // 66
    Slot(Extension_AllowReadDirectory),    // 67
    Slot(Extension_AllowReadFile),         // 68
    Slot(Extension_AllowWriteDirectory),   // 69
    Slot(Extension_AllowWriteFile),        // 70
    Slot(RValue_KindName),                 // 71
    Slot(Extension_MapAddBool),            // 72
    Slot(Extension_MapAddValue),           // 73
    Slot(Extension_MapDestroy),            // 74
    Slot(Extension_StructCreate),          // 75
    Slot(Extension_StructAddBool),         // 76
    Slot(Extension_StructAddReal),         // 77
    Slot(Extension_StructAddInt),          // 78
    Slot(Extension_StructAddValue),        // 79
    Slot(Extension_StructAddString),       // 80
    Slot(Extension_ReadListHasDirectory),  // 81
    Slot(Extension_WriteListHas),          // 82
    Slot(Extension_ReadListAdd),           // 83
    Slot(GET_ATTRIBUTES),                  // 84
    Slot(Buffer_Get),                      // 85
    Slot(Extension_BufferTell),            // 86
    Slot(Extension_BufferData),            // 87
    Slot(GetSavePrePend),                  // 88
    Slot(Extension_StructAddInt),          // 89
    Slot(Extension_StructAddInt64),        // 90
    Slot(Extension_StructFindMember),      // 91
    Slot(Extension_StructMemberNames),     // 92
    Slot(Extension_ArgGetStruct),          // 93
    Slot(Extension_GetOptionValueByName),  // 94
    Slot(Extension_GetOptionTextByName),   // 95
    Slot(Extension_GetOptionRealByName),   // 96
    Slot(Extension_HeaderOptionFlag),      // 97
    Slot(RValue_ArrayLength),              // 98
    Slot(Extension_GetVersionTextByName),  // 99
}};

[[maybe_unused]] const bool g_installed = (Extension_InstallRunnerInterface(&TABLE), true);

}  // namespace
