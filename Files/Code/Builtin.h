#pragma once
// The registry of built-in functions: every subsystem registers its built-ins
// by name at start-up; the VM finds them by name when code is prepared and
// calls them through one signature.
#include <cstddef>
#include <cstdint>

#include "Files/Code/RValue.h"

// The arguments are a contiguous array the routine reads but does not release;
// the result arrives holding undefined.
using BuiltinRoutine = void (*)(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// One row of an area's table of built-ins (see Builtin_RegisterTable).
struct BuiltinTableEntry {
    const char* name;
    BuiltinRoutine routine;
    int32_t argCount;  // -1 = any number
};

struct BuiltinFunctionEntry {
    const char* name;  // constant, not owned
    BuiltinRoutine routine;
    int32_t argCount;  // -1 = any number
};

// Function ids: built-ins by table index, scripts from 100000 (499999 names
// the script given as the call's first argument), extension functions from 500000.
constexpr int32_t FUNCTION_ID_SCRIPT_BASE = 100000;
constexpr int32_t FUNCTION_ID_INDIRECT_SCRIPT = 499999;
constexpr int32_t FUNCTION_ID_EXTENSION_BASE = 500000;
constexpr int32_t BUILTIN_ARGS_ANY = -1;
constexpr int32_t FUNCTION_ARGCOUNT_UNKNOWN = -100;

// The entry of the built-in being executed, or null; argument messages start with its name.
extern BuiltinFunctionEntry* CurrentBuiltin;

// Appends an entry; the table grows by 500 entries when full. Duplicate names
// are not refused (lookups by name, hashed, find the first).
void Builtin_Register(const char* name, BuiltinRoutine routine, int32_t argCount, int unused = 0);
// Registers every row of an area's table in order, so ids follow the rows.
void Builtin_RegisterTable(const BuiltinTableEntry* rows, size_t count);
template <size_t N>
void Builtin_RegisterTable(const BuiltinTableEntry (&rows)[N]) {
    Builtin_RegisterTable(rows, N);
}
// The first entry with that name gets the new routine.
void Builtin_ReplaceRoutine(const char* name, BuiltinRoutine routine);
// The id of the first entry with that name (exact comparison), -1 when none.
// Only the built-in table is searched: scripts do not hide its entries here.
int32_t Builtin_FindId(const char* name);
// Copies the entry's fields when 0 <= id < count; otherwise leaves the outputs alone.
void Builtin_GetEntry(int32_t id, const char** name, BuiltinRoutine* routine, int32_t* argCount);
// The table itself, for the lookups every call makes inline; the serial
// changes whenever the table is freed.
extern BuiltinFunctionEntry* g_BuiltinTable;
extern int32_t g_BuiltinCount;
extern uint32_t g_BuiltinTableSerial;
// The entry of a built-in id, or null.
inline BuiltinFunctionEntry* Builtin_Entry(int32_t id) {
    return (id >= 0 && id < g_BuiltinCount) ? &g_BuiltinTable[id] : nullptr;
}
int32_t Builtin_Count();
int32_t Builtin_Capacity();
const char* Builtin_GetName(const BuiltinFunctionEntry* entry);
void Builtin_FreeTable();

// Scripts first, then extension functions, then built-ins; id -1 and false when none has the name.
bool Code_FindFunctionId(const char* name, int32_t* id);
// The declared argument count of a function id; -1 for scripts, -100 for an unknown id.
int32_t Code_GetFunctionArgCount(int32_t id);

// A built-in the runtime itself calls by name: its id is looked up on the
// first use after registration and kept until the table is freed (a restart
// registers again). Ids stay valid meanwhile because entries are only appended.
class BuiltinByName {
public:
    explicit constexpr BuiltinByName(const char* name) : m_name(name) {}
    // The id, or -1 while no built-in has the name.
    int32_t Id() {
        if (m_id >= 0 && m_tableSerial == g_BuiltinTableSerial) return m_id;
        return LookUp();
    }
    // The id as last looked up while the table is unchanged since, else -1:
    // asks nothing, so that a hot path may test it without a call and leave
    // every other case to Id().
    int32_t KnownId() const { return m_tableSerial == g_BuiltinTableSerial ? m_id : -1; }
    // The entry, or null while no built-in has the name.
    BuiltinFunctionEntry* Entry() { return Builtin_Entry(Id()); }

private:
    int32_t LookUp();

    const char* m_name;
    int32_t m_id = -1;
    uint32_t m_tableSerial = 0;
};

// Sets CurrentBuiltin for a direct call of a routine and restores it afterwards.
class CurrentBuiltinScope {
public:
    explicit CurrentBuiltinScope(BuiltinFunctionEntry* entry) : m_saved(CurrentBuiltin) { CurrentBuiltin = entry; }
    ~CurrentBuiltinScope() { CurrentBuiltin = m_saved; }
    CurrentBuiltinScope(const CurrentBuiltinScope&) = delete;
    CurrentBuiltinScope& operator=(const CurrentBuiltinScope&) = delete;

private:
    BuiltinFunctionEntry* m_saved;
};
