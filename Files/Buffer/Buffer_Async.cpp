/*
 * Queueing checks the buffer and makes an entry, AsyncSaveLoad_StartGroup wraps a list of entries
 * in a request, and the request then goes through AsyncSaveLoad_Process for the file work and its
 * callback for the result. Entries queued with inGroup while g_Group is open wait in its lists
 * until AsyncGroup_End turns them into one request. A save copies its bytes when queued, whereas a
 * load writes into the buffer during processing and so holds m_InUse raised until completion.
 * g_Group and g_Options are shared without a lock, so calls that use them must come from one
 * thread.
 */
#include "Files/Buffer/Buffer_Async.h"
#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Copy.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Support/Support_DSTables.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Base/ErrorHook.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/IO/Linux/LoadSavePathList.h"
#include "Platform/MemoryManager.h"
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Stands in for a null group name only; an empty name is kept and makes the request unnamed.
constexpr const char* kDefaultGroup = "default";

// The one group a script may have open, and what it gathered so far.
struct GroupState {
    char* name = nullptr;  // null while no group is open
    // Both lists run newest first, and Mixes keeps at least one of them null. The entries belong
    // to the group until AsyncGroup_End hands them over.
    AsyncFileEntry* saves = nullptr;
    AsyncFileEntry* loads = nullptr;
} g_Group;

// Frees the whole chain, not one entry, so nothing may still point into it.
void FreeEntries(AsyncFileEntry* entry) {
    while (entry != nullptr) {
        AsyncFileEntry* next = entry->next;
        MemoryManager::Free(entry->fileName);
        MemoryManager::Free(entry->data);
        MemoryManager::Free(entry);
        entry = next;
    }
}

// Offset and length are stored unchecked: a save has bounded them before, and a load's are applied
// when its bytes are copied in.
AsyncFileEntry* NewEntry(int32_t bufferIndex, const char* fileName, int32_t length, int32_t offset, void* extra) {
    auto* entry = static_cast<AsyncFileEntry*>(MemoryManager::Alloc(sizeof(AsyncFileEntry), __FILE__, __LINE__, true));
    if (entry == nullptr) return nullptr;
    entry->bufferIndex = bufferIndex;
    entry->fileName = MemoryManager_StrDup(fileName != nullptr ? fileName : "");
    entry->length = length;
    entry->offset = offset;
    entry->extra = extra;
    return entry;
}

// Looks at the list of the other kind, so a save is refused once the group holds a load, and the
// reverse. AsyncGroup_End relies on this, as it submits just one of the lists.
bool Mixes(bool isSave) {
    if ((isSave ? g_Group.loads : g_Group.saves) == nullptr) return false;
    ErrorHook_Report("mixing async save and loads in the same group");
    return true;
}

// Queues an entry: into the open group (-1), or as a request of its own.
int32_t Enqueue(bool isSave, AsyncFileEntry* entry, HttpProcessCallback callback, void* userValue, bool inGroup,
                const char* groupName) {
    // Prepending reverses the order: files queued as A, B, C are processed as C, B, A. The
    // callback and userValue are dropped here, since the group becomes one request with the
    // default completion.
    if (inGroup && g_Group.name != nullptr) {
        AsyncFileEntry*& list = isSave ? g_Group.saves : g_Group.loads;
        entry->next = list;
        list = entry;
        return -1;
    }
    // The last argument is false because this request may start while a group is open, whose
    // gathered entries must stay queued.
    return AsyncSaveLoad_StartGroup(isSave, entry, groupName != nullptr ? groupName : kDefaultGroup, false, callback,
                                    userValue, false);
}

// A file of a load request, from the save area when it is there, else the
// bundle; null when neither has it.
uint8_t* ReadEither(const char* path, uint32_t* length) {
    // The save area hides the bundle: a file that exists there but cannot be read is not looked
    // for in the bundle. The caller frees the block.
    if (LoadSave_SaveFileExists(path)) return LoadSave_ReadSaveFile(path, length);
    return LoadSave_ReadBundleFile(path, length);
}

// One failed file sets the status to 0, but the others are still written. Without a save directory
// the plain file names are used, as for an unnamed request.
void ProcessSave(ASYNC_SAVE_LOAD_REQ_CONTEXT* request) {
    char directory[LOADSAVE_PATH_SIZE];
    if (LoadSave_GetSavePath(directory, request->m_pGroupName) != 0) directory[0] = '\0';
    for (AsyncFileEntry* entry = request->m_pFiles; entry != nullptr; entry = entry->next) {
        std::string path = entry->fileName;
        if (!request->m_Unnamed && directory[0] != '\0') path = std::string(directory) + "/" + entry->fileName;
        if (!LoadSave_WriteFile(path.c_str(), entry->data, static_cast<size_t>(std::max(entry->length, 0))))
            request->m_Status = 0;
    }
}

// Up to four places are tried per file. For group "slot" and file "a.bin" they are slot/a.bin in
// the save area, then in the bundle, then a.bin in the save area, then in the bundle.
void ProcessLoad(ASYNC_SAVE_LOAD_REQ_CONTEXT* request) {
    for (AsyncFileEntry* entry = request->m_pFiles; entry != nullptr; entry = entry->next) {
        if (entry->skip) continue;
        std::string path = entry->fileName;
        if (!request->m_Unnamed) path = std::string(request->m_pGroupName) + "/" + entry->fileName;
        uint32_t length = 0;
        uint8_t* bytes = ReadEither(path.c_str(), &length);
        // Files saved outside the group are found under their plain names.
        if (bytes == nullptr) bytes = ReadEither(entry->fileName, &length);
        if (bytes == nullptr) {
            request->m_Status = 0;
            continue;
        }
        // Looked up again because the entry keeps only the index. An empty file copies nothing and
        // still counts as loaded.
        IBuffer* buffer = Buffer_Get(entry->bufferIndex);
        if (buffer != nullptr && length > 0 && length <= INT32_MAX) {
            Buffer_CopyMemoryIn(buffer, bytes, static_cast<int>(length), 0, entry->length, entry->offset, true, false,
                                false);
        }
        MemoryManager::Free(bytes);
    }
}

// What buffer_async_group_option keeps; on this platform only "temprloc"
// has an effect.
struct GroupOptions {
    std::string subtitle, ps4TitleId, ps4Fingerprint, ps5TitleId, ps5Fingerprint, slotTitle;
    bool showDialog = false, ps5NoSpaceDialog = false, ps5RetryWhenNoSpace = false;
    int32_t savePadIndex = 0, saveSlotSize = 0, vitaOutOfSpace = 0, accountIndex = 0, psCreateBackup = 0;
} g_Options;

bool StartsWithDirectory(const char* path, const char* directory) {
    if (directory == nullptr || directory[0] == '\0') return false;
    // Trailing slashes are dropped so that the character after the prefix can be tested. With
    // "/tmp/" n becomes 4: "/tmp" and "/tmp/x" match, while "/tmpx" does not, as path[4] is 'x'.
    size_t n = std::strlen(directory);
    while (n > 0 && directory[n - 1] == '/') --n;
    return std::strncmp(path, directory, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

bool IsRunnerScratchDirectory(const char* path) {
    // The prefix test compares text without resolving paths, so "/tmp/../etc" would count as below
    // "/tmp". Any ".." is therefore refused, even within a name such as "a..b".
    if (path == nullptr || std::strstr(path, "..") != nullptr) return false;
    return StartsWithDirectory(path, File_GetTempDirectory()) || StartsWithDirectory(path, File_GetCacheDirectory());
}

}  // namespace

ASYNC_SAVE_LOAD_REQ_CONTEXT::ASYNC_SAVE_LOAD_REQ_CONTEXT(HttpProcessCallback process)
    : HTTP_REQ_CONTEXT(nullptr, 0, process, nullptr, nullptr, false), m_pFiles(nullptr), m_pGroupName(nullptr),
      m_IsSave(false), m_Status(1), m_Error(0), m_GroupFlag(false), m_Unnamed(false), m_pUserValue(nullptr) {}

// The request owns its entries and its own copy of the group name.
ASYNC_SAVE_LOAD_REQ_CONTEXT::~ASYNC_SAVE_LOAD_REQ_CONTEXT() {
    FreeEntries(m_pFiles);
    MemoryManager::Free(m_pGroupName);
}

bool AsyncGroup_IsOpen() { return g_Group.name != nullptr; }

int32_t AsyncSave_Queue(int32_t bufferIndex, const char* fileName, int32_t offset, int32_t length,
                        HttpProcessCallback callback, void* extra, void* userValue, bool inGroup, const char* groupName) {
    if (inGroup && Mixes(true)) return -1;
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (buffer == nullptr) {
        ErrorHook_Report("Illegal Buffer Index %d", bufferIndex);
        return -1;
    }
    const int32_t used = buffer->m_UsedSize;
    // The region is cut to the used bytes. With 100 used, offset 90 and length 20 or -1 give 10
    // bytes, and offset 150 becomes 100 with length 0. The sum is taken in 64 bits because it
    // could overflow an int32_t.
    offset = std::clamp(offset, 0, used);
    if (length < 0 || static_cast<int64_t>(offset) + length > used) length = used - offset;
    AsyncFileEntry* entry = NewEntry(bufferIndex, fileName, length, offset, extra);
    if (entry == nullptr) return -1;
    // A snapshot: later changes to the buffer do not reach the file.
    if (length > 0) {
        entry->data = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(length), __FILE__, __LINE__, false));
        if (entry->data == nullptr) {
            FreeEntries(entry);
            return -1;
        }
        std::memcpy(entry->data, buffer->m_pData + offset, static_cast<size_t>(length));
    }
    return Enqueue(true, entry, callback, userValue, inGroup, groupName);
}

int32_t AsyncLoad_Queue(int32_t bufferIndex, const char* fileName, int32_t offset, int32_t length,
                        HttpProcessCallback callback, void* extra, void* userValue, bool inGroup, const char* groupName) {
    if (inGroup && Mixes(false)) return -1;
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (buffer == nullptr) {
        ErrorHook_Report("Illegal Buffer Index %d", bufferIndex);
        return -1;
    }
    AsyncFileEntry* entry = NewEntry(bufferIndex, fileName, length, offset, extra);
    // The hold below is taken only once the entry exists, since it is through the entry that
    // m_InUse is lowered again.
    if (entry == nullptr) return -1;
    // Scripts cannot delete the buffer until the request completes.
    ++buffer->m_InUse;
    return Enqueue(false, entry, callback, userValue, inGroup, groupName);
}

int32_t AsyncSaveLoad_StartGroup(bool isSave, AsyncFileEntry* files, const char* groupName, bool groupFlag,
                                 HttpProcessCallback callback, void* userValue, bool resetGroupLists) {
    // Cleared before anything can be refused: files is one of these lists, and a refusal below
    // frees it, which would leave g_Group pointing at freed entries.
    if (resetGroupLists) {
        g_Group.saves = nullptr;
        g_Group.loads = nullptr;
    }
    if (!isSave) {
        int32_t fileCount = 0, inBundle = 0;
        for (AsyncFileEntry* entry = files; entry != nullptr; entry = entry->next) ++fileCount;
        // A lone file cannot be mixed, so the bundle is searched only from two files on.
        if (fileCount >= 2) {
            for (AsyncFileEntry* entry = files; entry != nullptr; entry = entry->next) {
                g_RunnerConsole->Output("LOAD: checking file %s\n", entry->fileName);
                if (LoadSave_BundleFileExists(entry->fileName)) ++inBundle;
            }
        }
        g_RunnerConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", fileCount, fileCount >= 2 ? inBundle : 0);
        // Either all files or none may be in the bundle: of three files, 0 or 3 pass, while 1 or 2
        // refuse the whole group.
        if (inBundle > 0 && inBundle < fileCount) {
            // The refused files' buffers are released, so scripts can delete them.
            for (AsyncFileEntry* entry = files; entry != nullptr; entry = entry->next) {
                if (IBuffer* buffer = Buffer_Get(entry->bufferIndex); buffer != nullptr && buffer->m_InUse > 0)
                    --buffer->m_InUse;
            }
            FreeEntries(files);
            ErrorHook_Report("Do not mix buffer loads from bundle and savedata in one group.");
            return -1;
        }
    }
    // A callback given by the caller replaces AsyncSaveLoad_Complete entirely, including its
    // lowering of m_InUse and its result map.
    auto* request = new ASYNC_SAVE_LOAD_REQ_CONTEXT(callback != nullptr ? callback : AsyncSaveLoad_Complete);
    request->m_pFiles = files;
    // Copied because AsyncGroup_End frees the group's name once this returns.
    request->m_pGroupName = MemoryManager_StrDup(groupName != nullptr ? groupName : "");
    request->m_IsSave = isSave;
    request->m_GroupFlag = groupFlag;
    request->m_Unnamed = groupName == nullptr || groupName[0] == '\0';
    request->m_pUserValue = userValue;
    request->m_pPreStep = AsyncSaveLoad_Process;
    return request->m_Id;
}

void AsyncSaveLoad_Process(HTTP_REQ_CONTEXT* base) {
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    // A repeated call must not do the file work a second time.
    if (request->m_State == HTTP_STATE_DONE) return;
    if (request->m_IsSave) {
        ProcessSave(request);
    } else {
        ProcessLoad(request);
    }
    // Set even when files failed; m_Status alone carries the outcome.
    request->m_State = HTTP_STATE_DONE;
}

int AsyncSaveLoad_Complete(HTTP_REQ_CONTEXT* base, void*, int32_t* asyncMapIndex) {
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    if (!request->m_IsSave) {
        // Lowers m_InUse once per entry, skipped ones included, to match AsyncLoad_Queue: a buffer
        // named by two entries is released twice. Saves took no hold.
        for (AsyncFileEntry* entry = request->m_pFiles; entry != nullptr; entry = entry->next) {
            const int32_t index = entry->bufferIndex;
            IBuffer* buffer = Buffer_Get(index);
            if (index < 0 || index >= Buffer_TableCount()) {
                g_RunnerConsole->Output("Attempting to dec buffer ref count on buffer with invalid index %d\n", index);
            } else if (buffer == nullptr) {
                g_RunnerConsole->Output("Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n", index);
            } else if (--buffer->m_InUse < 0) {
                g_RunnerConsole->Output("Decrementing buffer ref count to less than zero\n");
            }
        }
    }
    *asyncMapIndex = DS_CreateMapWithPairs(3, "id", static_cast<double>(request->m_Id), nullptr, "status",
                                           static_cast<double>(request->m_Status), nullptr, "error",
                                           static_cast<double>(request->m_Error), nullptr);
    return ASYNC_EVENT_SAVE_LOAD;
}

void AsyncGroup_Begin(const char* name) {
    if (g_Group.name != nullptr) {
        ErrorHook_Report("only one buffer group at a time");
        return;
    }
    // A null name still opens a group, because only a null g_Group.name means closed; its request
    // is then unnamed.
    if (name == nullptr) name = "";
    // "." and ".." would name the save area itself or its parent.
    if (std::strpbrk(name, " \t\r\n\\/") != nullptr || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        ErrorHook_Report("Group name should not contain whitespace or slash characters.");
        return;
    }
    g_Group.name = MemoryManager_StrDup(name);
}

int32_t AsyncGroup_End() {
    if (g_Group.name == nullptr) {
        ErrorHook_Report("no matching buffer_group_begin");
        return -1;
    }
    const bool isSave = g_Group.loads == nullptr;
    AsyncFileEntry* files = isSave ? g_Group.saves : g_Group.loads;
    if (files == nullptr) {
        ErrorHook_Report("no content in group to save");
        return -1;
    }
    // The null callback selects AsyncSaveLoad_Complete. After this call files belongs to the
    // request, or is already freed if the load was refused, and the group closes either way.
    const int32_t id = AsyncSaveLoad_StartGroup(isSave, files, g_Group.name, true, nullptr, nullptr, true);
    g_Options.accountIndex = -1;
    MemoryManager::Free(g_Group.name);
    g_Group.name = nullptr;
    return id;
}

// Names are matched exactly, case included. The result is 1 for the text options and showdialog,
// and 0 for everything else, including a refused temprloc and an unknown name.
int AsyncGroup_SetOption(const char* name, RValue* value) {
    if (name == nullptr) name = "";
    struct TextOption {
        const char* name;
        std::string* field;
    };
    // An empty text clears an identifier like any other text replaces it.
    const TextOption texts[] = {
        {"subtitle", &g_Options.subtitle},       {"ps4_titleid", &g_Options.ps4TitleId},
        {"ps4_fingerprint", &g_Options.ps4Fingerprint}, {"ps5_titleid", &g_Options.ps5TitleId},
        {"ps5_fingerprint", &g_Options.ps5Fingerprint}, {"slottitle", &g_Options.slotTitle},
    };
    for (const TextOption& option : texts) {
        if (std::strcmp(name, option.name) == 0) {
            *option.field = Arg_GetString(value, 0);
            return 1;
        }
    }
    if (std::strcmp(name, "showdialog") == 0) {
        g_Options.showDialog = Arg_GetBool(value, 0);
        return 1;
    }
    if (std::strcmp(name, "temprloc") == 0) {
        // Paths below it are then used as they are, outside the save area.
        // Only the runner's own temporary and cache directories may be
        // named: anything else would let a script open the whole disk.
        const char* directory = Arg_GetString(value, 0);
        if (IsRunnerScratchDirectory(directory)) {
            // The directory is not tied to the open group: AsyncGroup_End leaves it in both lists.
            PathList_Add(&g_ReadAllowList, directory, true);
            PathList_Add(&g_WriteAllowList, directory, true);
        } else {
            g_RunnerConsole->Output("temprloc %s refused: not below the temporary or cache directory\n", directory);
        }
        return 0;
    }
    struct IntOption {
        const char* name;
        int32_t* field;
    };
    const IntOption integers[] = {
        {"savepadindex", &g_Options.savePadIndex},    {"saveslotsize", &g_Options.saveSlotSize},
        {"vita_outofspace_msg", &g_Options.vitaOutOfSpace}, {"accountindex", &g_Options.accountIndex},
        {"ps_create_backup", &g_Options.psCreateBackup},
    };
    for (const IntOption& option : integers) {
        if (std::strcmp(name, option.name) == 0) {
            *option.field = Arg_GetInt32(value, 0);
            return 0;
        }
    }
    struct FlagOption {
        const char* name;
        bool* field;
    };
    const FlagOption flags[] = {
        {"ps5_nospace_dialog", &g_Options.ps5NoSpaceDialog},
        {"ps5_retrysavewhennospace", &g_Options.ps5RetryWhenNoSpace},
    };
    for (const FlagOption& option : flags) {
        if (std::strcmp(name, option.name) == 0) {
            *option.field = Arg_GetInt32(value, 0) != 0;
            return 0;
        }
    }
    g_RunnerConsole->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", name);
    return 0;
}
