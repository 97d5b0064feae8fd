/*
 * Keeps the script table, in which a slot's index plus 100000 is the script's function id.
 * Script_LoadChunk fills the slots from the chunk, Script_Prepare gives each script its code unit
 * and then runs the global scripts in order, and Script_Free releases both lists. The lookups
 * build their maps on first use, and replacing the table drops those maps with it. Loading must
 * come before preparing, because a code unit is created from the index its record supplied.
 */
#include "Files/Script/Script_Main.h"
#include "Files/Base/AssetNames.h"

#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM.h"
#include "Files/Code/VM_KeyMap.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"
#include "Platform/OpenHashMap.h"

namespace {

// While PendingRoom holds this value, Script_Prepare starts no further global script.
constexpr int kPendingGameEnd = -100;

CScript** s_scripts = nullptr;
// Owned copies of the names, parallel to s_scripts and freed with it.
char** s_names = nullptr;
int32_t s_count = 0;
int32_t s_capacity = 0;

// Code units owned by this list rather than by a script, so Script_Free deletes them separately
// from the table.
CCode** s_globalCodes = nullptr;
int32_t s_globalCount = 0;
// The global script running at the top level, for the error report's label.
const CCode* s_runningGlobal = nullptr;

// Marks a global script as running for as long as it runs, however it ends.
struct RunningGlobal {
    explicit RunningGlobal(const CCode* code) { s_runningGlobal = code; }
    ~RunningGlobal() { s_runningGlobal = nullptr; }
    RunningGlobal(const RunningGlobal&) = delete;
    RunningGlobal& operator=(const RunningGlobal&) = delete;
};

// Each map is made by the first lookup that needs it. FreeTable drops all three, since they hold
// plain pointers to scripts and statics objects that would otherwise go stale.
VMKeyMap* s_byCodeIndex = nullptr;
VMKeyMap* s_byRoutine = nullptr;
VMKeyMap* s_statics = nullptr;
// Name to the highest index holding a script of that name; made on the first
// lookup by name and dropped whenever a slot of the table changes. The keys
// are the scripts' own names, which live as long as their scripts.
OpenHashMap<const char*, int32_t>* s_byName = nullptr;

void DropNameIndex() {
    AssetNames_Changed();
    delete s_byName;
    s_byName = nullptr;
}

// The highest index holding a script of that exact name, -1 when none.
int32_t IndexOfName(const char* name) {
    if (s_byName == nullptr) {
        s_byName = new OpenHashMap<const char*, int32_t>(s_count * 2 + 8);
        // Ascending order: a later slot of the same name replaces an earlier one.
        for (int32_t i = 0; i < s_count; ++i) {
            if (s_scripts[i] != nullptr && s_scripts[i]->name != nullptr) s_byName->Insert(s_scripts[i]->name, i);
        }
    }
    // Find gives a position in the map's entries, not a script index, so the value has to be
    // fetched from there.
    int32_t at = s_byName->Find(name);
    return at >= 0 ? s_byName->entries[at].value : -1;
}

void FreeTable() {
    DropNameIndex();
    for (int32_t i = 0; i < s_count; ++i) {
        delete s_scripts[i];
        MemoryManager::Free(s_names[i]);
    }
    MemoryManager::Free(s_scripts);
    MemoryManager::Free(s_names);
    s_scripts = nullptr;
    s_names = nullptr;
    s_count = 0;
    s_capacity = 0;
    delete s_byCodeIndex;
    delete s_byRoutine;
    delete s_statics;
    s_byCodeIndex = s_byRoutine = s_statics = nullptr;
}

// Accepts a function id or a bare index: 100005 and 5 both give 5. Negative ids pass through
// unchanged, so callers still check the range.
int32_t ScriptIndexOf(int32_t id) { return id >= FUNCTION_ID_SCRIPT_BASE ? id - FUNCTION_ID_SCRIPT_BASE : id; }

} // namespace

void Script_Init() {
    if (s_scripts == nullptr && s_names == nullptr) return;
    g_RunnerConsole->Output("Script_Init called with Script_Main_number %d\n", s_count);
    FreeTable();
}

// Replaces the table with the chunk's content: a count, then one 4-byte file offset per script.
// Damage is reported through GameFile_ReportDamage while the return value stays true, and scripts
// read before a bad record remain in the table.
bool Script_LoadChunk(uint8_t* data, uint32_t size, uint8_t*) {
    if (size < 4) return true;
    uint32_t n = ReadU32LE(data);
    // Dividing the size avoids a product that a huge count could overflow. A 16-byte chunk has
    // room for (16 - 4) / 4 = 3 offsets, so a count of 4 is refused, and the old table is still
    // intact at that point.
    if (n > (size - 4) / 4) {
        GameFile_ReportDamage("SCPT chunk holds fewer offsets than it counts");
        return true;
    }
    FreeTable();
    // The spare slot makes even an empty table request memory, so null here means that the
    // allocation failed.
    s_scripts = static_cast<CScript**>(MemoryManager::Alloc(sizeof(CScript*) * (n + 1), "Files/Script/Script_Main.cpp", __LINE__, true));
    s_names = static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * (n + 1), "Files/Script/Script_Main.cpp", __LINE__, true));
    if (s_scripts == nullptr || s_names == nullptr) return true;
    s_count = s_capacity = static_cast<int32_t>(n);
    AssetNames_Changed();
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t offset = ReadU32LE(data + 4 + 4ull * i);
        // An offset of 0 leaves the slot without a script but keeps its index, so the function ids
        // of later scripts do not shift.
        if (offset == 0) continue;
        uint8_t* record = nullptr;
        if (!GameImage_Pointer(offset, 8, &record) || record == nullptr) {
            GameFile_ReportDamage("script %u: record at offset %u does not lie inside the file", i, offset);
            return true;
        }
        auto* script = new CScript("");
        script->Load(record);
        s_scripts[i] = script;
        MemoryManager::Free(s_names[i]);
        s_names[i] = MemoryManager_StrDup(script->name);
        DropNameIndex();
    }
    return true;
}

// Null means that no global script is running; an empty string means that one is running but has
// no name.
const char* Script_RunningGlobalName() {
    if (s_runningGlobal == nullptr) return nullptr;
    return s_runningGlobal->name != nullptr ? s_runningGlobal->name : "";
}

// Compiles the whole table before the first global script starts, so global scripts can already
// call the table's scripts.
bool Script_Prepare() {
    Method_GetPrototype();
    for (int32_t i = 0; i < s_count; ++i) {
        CScript* script = s_scripts[i];
        // Compile fails when the game file has no code, so the first filled slot then ends the
        // preparation, while empty slots are passed over.
        if (script == nullptr || script->Compile()) continue;
        char message[1024];
        std::snprintf(message, sizeof message, "COMPILATION ERROR in Script: %s\n%s", script->name ? script->name : "", "");
        RuntimeError_Report("%s", message);
        return false;
    }
    s_globalCount = static_cast<int32_t>(GlobalScriptCount);
    s_globalCodes = static_cast<CCode**>(
        MemoryManager::Alloc(sizeof(CCode*) * (GlobalScriptCount + 1), "Files/Script/Script_Main.cpp", __LINE__, true));
    if (s_globalCodes == nullptr) return true;
    // PendingRoom is tested before each script, so a game end requested by one keeps the rest from
    // starting.
    for (uint32_t i = 0; i < GlobalScriptCount && PendingRoom != kPendingGameEnd; ++i) {
        CCode* code = new CCode(ReadI32LE(GlobalScriptList + 4ull * i), 0);
        // Stored before it runs, so that Script_Free finds the unit however the run ends.
        s_globalCodes[i] = code;
        auto* global = reinterpret_cast<CInstance*>(GlobalObject);
        RValue result;
        RValue_InitUndefined(&result);
        {
            const RunningGlobal running(code);
            Code_RunAndSucceed(global, global, code, &result, 0);
        }
        RValue_Free(&result);
    }
    return true;
}

void Script_Free() {
    Method_ResetCaches();
    g_RunnerConsole->Output("Script_Free called with %d and global %d\n", s_count, s_globalCount);
    FreeTable();
    if (s_globalCodes != nullptr) {
        // Covers slots that an early stop in Script_Prepare never reached; deleting a null entry
        // does nothing.
        for (int32_t i = 0; i < s_globalCount; ++i) delete s_globalCodes[i];
        MemoryManager::Free(s_globalCodes);
        s_globalCodes = nullptr;
    }
    s_globalCount = 0;
}

void Script_FreeAll() { Script_Free(); }

int32_t Script_FindIndex(const char* name) { return name != nullptr ? IndexOfName(name) : -1; }

CScript* Script_Get(int32_t index) {
    if (index < 0 || index >= s_count) return nullptr;
    return s_scripts[index];
}

int32_t Script_Count() { return s_count; }

bool Script_IsValid(int32_t id) {
    int32_t index = ScriptIndexOf(id);
    return index >= 0 && index < s_count && s_scripts[index] != nullptr;
}

const char* Script_GetDisplayName(int32_t id) {
    int32_t index = ScriptIndexOf(id);
    if (index < 0 || index >= s_count || s_scripts[index] == nullptr) return "<undefined>";
    const char* name = s_scripts[index]->name ? s_scripts[index]->name : "";
    // Strips the 11-character prefix: "qxn_Script_jump" is shown as "jump", and other names are
    // returned whole.
    return std::strncmp(name, "qxn_Script_", 11) == 0 ? name + 11 : name;
}

// Looks for the name both with and without the script prefix and takes the higher index. With
// "qxn_Script_jump" in slot 7 and "jump" in slot 3, the result is 100007.
int32_t Script_FindIdByName(const char* name) {
    if (name == nullptr) return -1;
    char prefixed[1024];
    std::snprintf(prefixed, sizeof prefixed, "qxn_Script_%s", name);
    int32_t prefixedIndex = IndexOfName(prefixed);
    int32_t plainIndex = IndexOfName(name);
    int32_t index = prefixedIndex > plainIndex ? prefixedIndex : plainIndex;
    return index >= 0 ? index + FUNCTION_ID_SCRIPT_BASE : -1;
}

void Script_ListIds(std::vector<int32_t>& ids) {
    // Appends to what the caller's list already holds, and includes the ids of empty slots.
    for (int32_t i = 0; i < s_count; ++i) ids.push_back(FUNCTION_ID_SCRIPT_BASE + i);
}

// Matches the index of the compiled unit, not the script's own codeIndex, so a script without a
// unit is not found. A miss is stored like a hit and stands until FreeTable, so lookups belong
// after Script_Prepare.
CScript* Script_FindByCodeIndex(int32_t codeIndex) {
    if (s_byCodeIndex == nullptr) s_byCodeIndex = new VMKeyMap(8);
    void* found = nullptr;
    if (s_byCodeIndex->Find(static_cast<uint32_t>(codeIndex), &found)) return static_cast<CScript*>(found);
    CScript* result = nullptr;
    for (int32_t i = 0; i < s_count && result == nullptr; ++i) {
        CScript* script = s_scripts[i];
        if (script != nullptr && script->code != nullptr && script->code->index == codeIndex) result = script;
    }
    s_byCodeIndex->Insert(static_cast<uint32_t>(codeIndex), result);
    return result;
}

CScript* Script_FindByRoutine(void* routine) {
    if (s_byRoutine == nullptr) s_byRoutine = new VMKeyMap(8);
    void* found = nullptr;
    auto key = reinterpret_cast<uint64_t>(routine);
    if (s_byRoutine->Find(key, &found)) return static_cast<CScript*>(found);
    CScript* result = nullptr;
    for (int32_t i = 0; i < s_count && result == nullptr; ++i) {
        if (s_scripts[i] != nullptr && s_scripts[i]->compiledRoutine == routine) result = s_scripts[i];
    }
    // The first match in slot order, or null when there is none, is kept as the answer until
    // FreeTable.
    s_byRoutine->Insert(key, result);
    return result;
}

// Ids below 100000 go to the built-in functions and the rest to the script table. The return value
// tells whether a target was found, not whether its code succeeded.
bool Script_Run(int32_t id, CInstance* self, CInstance* other, int32_t argc, RValue* result, RValue* args) {
    VMNativeArgumentsScope given(args, argc);
    bool called = false;
    if (id < FUNCTION_ID_SCRIPT_BASE) {
        if (BuiltinFunctionEntry* entry = Builtin_Entry(id)) {
            Builtin_Call(entry, *result, self, other, argc, args);
            called = true;
        }
    } else {
        CScript* script = Script_Get(id - FUNCTION_ID_SCRIPT_BASE);
        if (script != nullptr && script->code != nullptr) {
            CCode* code = script->code;
            if (code->codeBuffer != nullptr && code->codeBuffer->size != 0) {
                Code_Run(self, other, code, result, 0);
                // Released after the run because the script may read them until it returns; the
                // caller gets them back already freed.
                for (int32_t i = 0; i < argc; ++i) RValue_Free(&args[i]);
            }
            // A script with an empty code buffer also counts as called, although nothing ran and
            // result was not written.
            called = true;
        }
    }
    return called;
}

ZZObjectBase* Script_GetStaticsObject(int32_t id) {
    if (id < FUNCTION_ID_SCRIPT_BASE) return nullptr;
    int32_t index = id - FUNCTION_ID_SCRIPT_BASE;
    if (s_statics == nullptr) s_statics = new VMKeyMap(8);
    void* found = nullptr;
    if (s_statics->Find(static_cast<uint32_t>(index), &found)) return static_cast<ZZObjectBase*>(found);
    ZZObjectBase* statics = nullptr;
    if (CScript* script = Script_Get(index)) {
        // The object is created on first request and remembered in the script, so later requests
        // share the same statics.
        if (script->statics == nullptr && script->code != nullptr) script->statics = script->code->GetStatics();
        statics = script->statics;
    } else {
        CCode* code = nullptr;
        // With no script in that slot, the number is taken as a code unit index: in a table of 200
        // scripts, id 100250 searches the unit list for index 250.
        for (CCode* unit = Code_ListHead(); unit != nullptr && code == nullptr; unit = unit->next) {
            if (unit->index == index) code = unit;
        }
        if (code != nullptr) statics = code->GetStatics();
    }
    // Unlike the other two maps, this one stores no misses, so an object that appears later can
    // still be found.
    if (statics != nullptr) s_statics->Insert(static_cast<uint32_t>(index), statics);
    return statics;
}

// Stricter than Script_IsValid, which also accepts a bare index: 5 is refused here, while 100005
// passes if slot 5 is filled.
bool Script_Exists(int32_t functionId) {
    return functionId >= FUNCTION_ID_SCRIPT_BASE && Script_Get(functionId - FUNCTION_ID_SCRIPT_BASE) != nullptr;
}

// Null covers both an id without a script and a script without a name. The prefix stays on, unlike
// in Script_GetDisplayName.
const char* Script_NameOf(int32_t functionId) {
    CScript* script = functionId >= FUNCTION_ID_SCRIPT_BASE ? Script_Get(functionId - FUNCTION_ID_SCRIPT_BASE) : nullptr;
    return script != nullptr ? script->name : nullptr;
}

const char* CScript_GetName(CScript* script) { return script != nullptr ? script->name : nullptr; }
