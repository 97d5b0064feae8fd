// The locals object a code unit keeps for all its activations. A call of a
// script with locals would otherwise make an object, its member map and a
// cell per local, and free them all again at the return. The unit's one
// object keeps its map and cells (all members unset between activations, as
// new members are) and one serial for as long as it lives, so every
// activation finds each local in the cell that the instruction caches hold.
//
// A recursion shares the object too: entering it again moves the outer
// activation's values out of the cells (onto a stack of saved blocks) and
// the inner return puts them back, so the cells always hold the innermost
// activation's values, the only one running. Activations of a unit end in
// the reverse order of their start (every way out of a call gives its
// locals back), which the depth counts.
//
// The object keeps its collector slot, and is a root of every collection
// (between activations it holds nothing, so marking it costs nothing); the
// saved values are roots too. Collections run only between script
// executions, when the object is empty: the write barrier keeps no
// remembered-set entry for what code stores into it (OBJFLAG_LOCALS_HOME),
// so a loop that keeps making structs in a local does not grow the young
// generation's set by one entry a struct.
#include <algorithm>
#include <cstring>

#include "Files/Code/Code_LocalsHome.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/RValue.h"
#include "Files/Code/VM.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/GrowDoubling.h"

namespace {

LocalsHome* g_allHomes = nullptr;

// Calls visit(value) for every value the home keeps aside.
template <typename Visit>
void ForEachSavedValue(LocalsHome* home, Visit&& visit) {
    for (RValue* value = home->saved; value != home->savedTop; ++value) visit(value);
}

void HomesRoots(void*) {
    for (LocalsHome* home = g_allHomes; home != nullptr; home = home->nextHome) {
        GC_AddRoot(home->object);
        ForEachSavedValue(home, [](RValue* value) { GC_AddRootValue(value); });
    }
}

LocalsHome* NewHome() {
    static bool rootRegistered = false;
    if (!rootRegistered) {
        GC_RegisterRootEnumerator(HomesRoots, nullptr);
        rootRegistered = true;
    }
    auto* home = new LocalsHome;
    home->nextHome = g_allHomes;
    if (g_allHomes != nullptr) g_allHomes->previousHome = home;
    g_allHomes = home;
    return home;
}

void Unchain(LocalsHome* home) {
    if (home->previousHome != nullptr) home->previousHome->nextHome = home->nextHome;
    else g_allHomes = home->nextHome;
    if (home->nextHome != nullptr) home->nextHome->previousHome = home->previousHome;
}

// Every member back to unset, letting go of what they own.
[[gnu::noinline]] void UnsetMembers(ZZObjectBase* locals) {
    ObjectMemberMap* map = locals->members;
    if (map == nullptr) return;
    map->ForEachCell([](RValue* cell) {
        if (RValue_NeedsRelease(cell)) RValue_Release(cell);
        Locals_Unset(cell);
    });
}

// Makes room for `count` saved values in all (those kept staying in
// place), the top moved with them; false when there is none.
bool GrowSaved(LocalsHome* home, int64_t count) {
    const int32_t kept = Locals_SavedCount(home);
    if (count > INT32_MAX || !GrowDoublingTo(home->saved, static_cast<int32_t>(count), home->savedCapacity, 16)) {
        return false;
    }
    home->savedTop = home->saved + kept;
    return true;
}

// Works out again where the saved values leave no room for a block, once
// the room or the block's width has changed.
void MeasureSaveRoom(LocalsHome* home) {
    // The highest place at which a block still fits.
    const int64_t last = int64_t{home->savedCapacity} - home->cellCount;
    home->saveRoomEnd = last < 0 ? 0 : reinterpret_cast<uintptr_t>(home->saved) + sizeof(RValue) * uint64_t(last + 1);
}

// Widens each of the `blocks` saved blocks from `from` values to `to`, the
// values added unset. The blocks hold room for it.
void WidenSavedBlocks(LocalsHome* home, int32_t blocks, int32_t from, int32_t to) {
    // From the last block down: a block moves up, over room that the blocks
    // after it have left already.
    for (int32_t block = blocks - 1; block >= 0; --block) {
        RValue* widened = home->saved + int64_t{block} * to;
        std::memmove(static_cast<void*>(widened), home->saved + int64_t{block} * from, sizeof(RValue) * size_t(from));
        for (int32_t i = from; i < to; ++i) Locals_Unset(&widened[i]);
    }
    home->savedTop = home->saved + int64_t{blocks} * to;
}

// Makes room in the cell list for `needed` cells, moving it out of the
// home's own few places into a block when it outgrows them; false (the list
// as it was) when there is none.
bool GrowCells(LocalsHome* home, int64_t needed) {
    if (needed <= home->cellCapacity) return true;
    if (needed > INT32_MAX) return false;
    if (home->cells != home->fewCells) return GrowDoublingTo(home->cells, static_cast<int32_t>(needed), home->cellCapacity);
    RValue** block = nullptr;
    int32_t capacity = 0;
    if (!GrowDoublingTo(block, static_cast<int32_t>(needed), capacity, 2 * LOCALS_FEW_CELLS)) return false;
    std::copy(home->fewCells, home->fewCells + home->cellCount, block);
    home->cells = block;
    home->cellCapacity = capacity;
    return true;
}

} // namespace

bool Locals_ListCells(LocalsHome* home, const ObjectMemberMap* map) {
    home->shape = home->fewShape = ~uint64_t(0);
    if (!GrowCells(home, map->Count())) return false;
    // The cells listed already keep their places (saved blocks name them by
    // place); the members added since go after them, taken into the list
    // only once the blocks have the room to widen. Members are added rarely,
    // and a unit has few locals, so a plain search does.
    const int32_t listed = home->cellCount;
    int32_t count = listed;
    map->ForEachCell([home, listed, &count](RValue* cell) {
        RValue** end = home->cells + listed;
        if (std::find(home->cells, end, cell) == end && count < home->cellCapacity) home->cells[count++] = cell;
    });
    const int32_t blocks = home->depth > 0 ? static_cast<int32_t>(home->depth) - 1 : 0;
    if (count > listed && blocks > 0) {
        if (!GrowSaved(home, int64_t{blocks} * count)) return false;
        WidenSavedBlocks(home, blocks, listed, count);
    }
    home->cellCount = count;
    home->blockBytes = int64_t{sizeof(RValue)} * count;
    if (home->cells != home->fewCells) {
        for (int32_t i = listed; i < count && i < LOCALS_FEW_CELLS; ++i) home->fewCells[i] = home->cells[i];
    }
    MeasureSaveRoom(home);
    home->shape = map->Shape();
    if (count >= 1 && count <= LOCALS_FEW_CELLS) home->fewShape = home->shape;
    return true;
}

namespace {

// Moves the running activation's values out of the object's cells (listed
// again first when members were added, and room made for them); false
// (nothing moved) when there is no room to keep them.
bool SaveValues(LocalsHome* home) {
    const ObjectMemberMap* map = home->object->members;
    if (!Locals_CellsListed(home, map)) return false;
    if (!GrowSaved(home, int64_t{Locals_SavedCount(home)} + home->cellCount)) return false;
    MeasureSaveRoom(home);
    return Locals_SaveValuesInPlace(home, map);
}

ZZObjectBase* TakeFresh(CCode* code, uint64_t* serial) {
    *serial = ++g_VMLocalsSerial;
    return Locals_Create(code->locals);
}

} // namespace

ZZObjectBase* Locals_TakeSlow(CCode* code, uint64_t* serial) {
    LocalsHome* home = code->localsHome;
    if (home != nullptr) {
        if (home->depth > 0 && !SaveValues(home)) return TakeFresh(code, serial);
        ++home->depth;
        *serial = home->serial;
        return home->object;
    }
    if (code->locals < 1 || (code->codeFlags & CODEFLAG_KEEPS_LOCALS) != 0) return TakeFresh(code, serial);
    ZZObjectBase* object = Locals_Create(code->locals);
    if (object == nullptr) return TakeFresh(code, serial);
    home = code->localsHome = NewHome();
    object->flags |= OBJFLAG_LOCALS_HOME;
    home->object = object;
    home->serial = ++g_VMLocalsSerial;
    home->depth = 1;
    *serial = home->serial;
    return object;
}

void Locals_GiveBackSlow(CCode* code, ZZObjectBase* locals) {
    LocalsHome* home = code->localsHome;
    if (home == nullptr || locals != home->object || home->depth == 0) {
        Locals_Free(locals);
        return;
    }
    if (!Locals_UnsetPlainMembers(home, locals->members)) UnsetMembers(locals);
    if (--home->depth != 0) Locals_RestoreValues(home);
}

void Locals_UnsetFirstCells(LocalsHome* home, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Locals_Unset(home->cells[i]);
}

const RValue* Locals_ValueAtRank(const CCode* code, const ZZObjectBase* locals, const RValue* cell, int32_t rank) {
    const LocalsHome* home = code != nullptr ? code->localsHome : nullptr;
    if (rank <= 0 || home == nullptr || home->object != locals || int64_t{rank} >= int64_t{home->depth}) return cell;
    // Blocks are kept outermost first: the one just outside the innermost
    // activation is the last.
    const int64_t block = int64_t{home->depth} - 1 - rank;
    for (int32_t i = 0; i < home->cellCount; ++i) {
        if (home->cells[i] != cell) continue;
        const int64_t at = block * home->cellCount + i;
        return at < Locals_SavedCount(home) ? &home->saved[at] : cell;
    }
    return nullptr;
}

void Locals_FreeHome(CCode* code) {
    LocalsHome* home = code->localsHome;
    if (home == nullptr) return;
    Unchain(home);
    ForEachSavedValue(home, [](RValue* value) { RValue_Free(value); });
    MemoryManager::Free(home->saved);
    if (home->cells != home->fewCells) MemoryManager::Free(home->cells);
    // Released as any object is (slot, remembered sets, pool): it may still
    // wait in the collector's queue of objects to trace.
    Locals_Free(home->object);
    delete home;
    code->localsHome = nullptr;
}
