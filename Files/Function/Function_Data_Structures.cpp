// The registration of every data-structure built-in, the two general ones
// (precision and existence) and the shared result helpers.
#include "Files/Buffer/Buffer.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_DS.h"
#include "Files/Support/Support_DSCompare.h"
#include "Platform/MemoryManager.h"

void DS_ReturnHandle(RValue& result, uint32_t refKind, int32_t index) { RValue_InitRef(&result, refKind, index); }

// The old result is freed before the copy, so stored must not be the result slot itself. The mask
// keeps only the kind bits, so flags carried by the stored entry do not reach the script's value.
void DS_ReturnCopy(RValue& result, const RValue* stored) {
    RValue_Free(&result);
    RValue_CopyInto(&result, stored);
    result.kind &= KIND_MASK;
}

// Takes ownership of text: it is freed here once the result is built, so it must come from
// MemoryManager and the caller must not touch it again. A null text gives an empty string.
void DS_ReturnText(RValue& result, char* text) {
    DS_InitString(&result, text ? text : "");
    MemoryManager::Free(text);
}

// Hands the entry's contents over without a copy. The plain assignment leaves two values with the
// same payload, so the entry is then overwritten with real 0; freeing it instead would destroy
// what the result now holds.
void DS_ReturnMoved(RValue& result, RValue* entry) {
    RValue_Free(&result);
    result = *entry;
    result.kind &= KIND_MASK;
    RValue_InitReal(entry, 0.0);
}

// The flag counts only with exactly three arguments, and the count is tested before args[2] is
// read. Zero and negative numbers are false.
bool DS_ReadFlag(int argc, RValue* args) { return argc == 3 && Arg_GetInt32(args, 2) > 0; }

namespace {
void F_DsSetPrecision(RValue&, CInstance*, CInstance*, int, RValue* args) { DS_SetPrecision(Arg_GetReal(args, 0)); }

template <typename T>
bool Live(const DsTable<T>& table, int32_t index) {
    return table.Get(index) != nullptr;
}

void F_DsExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    // Set first, so that the early returns below answer false.
    RValue_InitBool(&result, false);
    const int32_t type = Arg_GetInt32(args, 1);
    static const uint32_t kRefKinds[] = {0, REFKIND_DS_MAP, REFKIND_DS_LIST, REFKIND_DS_STACK,
                                         REFKIND_DS_QUEUE, REFKIND_DS_GRID, REFKIND_DS_PRIORITY};
    const bool known = type >= DSKIND_MAP && type <= DSKIND_PRIORITY;
    int32_t index;
    if (args[0].kind == KIND_REF) {
        // The range test must come first, since type indexes kRefKinds. A list handle asked about
        // as a map fails here, while a plain number carries no kind and is only looked up in the
        // table that type names.
        if (!known || RValue_RefKindOf(&args[0]) != kRefKinds[type]) return;
        index = RValue_RefIndexOf(&args[0]);
    } else {
        index = Arg_GetInt32(args, 0);
        if (!known) return;
    }
    bool exists = false;
    switch (type) {
    case DSKIND_MAP: exists = Live(g_DsMaps, index); break;
    case DSKIND_LIST: exists = Live(g_DsLists, index); break;
    case DSKIND_STACK: exists = Live(g_DsStacks, index); break;
    case DSKIND_QUEUE: exists = Live(g_DsQueues, index); break;
    case DSKIND_GRID: exists = Live(g_DsGrids, index); break;
    case DSKIND_PRIORITY: exists = Live(g_DsPriorities, index); break;
    default: break;
    }
    RValue_InitBool(&result, exists);
}

constexpr BuiltinTableEntry kGeneralBuiltins[] = {
    {"ds_set_precision", F_DsSetPrecision, 1},
    {"ds_exists", F_DsExists, 2},
};
}  // namespace

void InitDataStructureFunctions() {
    Builtin_RegisterTable(kGeneralBuiltins);
    DS_RegisterStackQueueBuiltins();
    DS_RegisterListBuiltins();
    DS_RegisterMapBuiltins();
    DS_RegisterPriorityBuiltins();
    DS_RegisterGridBuiltins();
}
