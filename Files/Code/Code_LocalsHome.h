#pragma once
// The locals object a code unit shares between its activations (see
// Code_LocalsHome.cpp). Taking it and giving it back are inline on their
// common path, a call and return with no recursion running, so that the
// call and return handlers call nothing there.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/RValue.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ZZObjectBase.h"

// Listed cells up to which a unit's locals are moved aside and back by a
// fixed copy of each, rather than a walk of the list.
inline constexpr int32_t LOCALS_FEW_CELLS = 4;

struct LocalsHome {
    ZZObjectBase* object = nullptr;  // made with the home, and kept while it lives
    uint64_t serial = 0;             // names the object's cells while it lives
    uint32_t depth = 0;              // activations using it; the innermost holds its values
    // The values of the activations a deeper one interrupted, outermost
    // first: a block of `cellCount` values each, the values of the listed
    // cells in list order, so that while `depth` is at least 1 there are
    // depth - 1 blocks from `saved` up to `savedTop`. Listing more cells
    // widens every block (the new members unset in each: the activations
    // that wait never had them).
    RValue* saved = nullptr;
    RValue* savedTop = nullptr;
    int32_t savedCapacity = 0;
    // The address from which on a block no longer fits below the end of
    // `saved` (worked out again whenever its room or the block's width
    // changes): moving one more activation's values aside tests the top
    // against it alone.
    uintptr_t saveRoomEnd = 0;
    // The object's member cells, listed for the map shape they were taken
    // at (a locals object loses no members, so the list is right while the
    // shape stays); no map has the first shape. Members added later are
    // listed after the earlier ones, which keep their places: a saved block
    // goes back into the first cells of the list, however the map changed.
    // The list is `fewCells` itself while it fits there, as it does for
    // most units, else a block of its own whose first LOCALS_FEW_CELLS
    // entries `fewCells` keeps too (they never change while the home lives:
    // members added later go after them): the fixed copies of a recursion's
    // level reach each of the few cells with one load, not through the
    // list's address first.
    RValue* fewCells[LOCALS_FEW_CELLS] = {};
    RValue** cells = fewCells;
    int32_t cellCount = 0;
    int32_t cellCapacity = LOCALS_FEW_CELLS;
    uint64_t shape = ~uint64_t(0);
    // `shape` while the list holds one to LOCALS_FEW_CELLS cells, else the
    // first shape (which no map has): a recursion's level that finds the
    // map at it moves its values by the fixed copies, with no test of the
    // count apart from the one of the shape.
    uint64_t fewShape = ~uint64_t(0);
    // The bytes of a saved block (`cellCount` values), by which the fixed
    // copies move the top and tell how many cells they copy, with no
    // multiply of the count.
    int64_t blockBytes = 0;
    LocalsHome* nextHome = nullptr;
    LocalsHome* previousHome = nullptr;
};

// The values kept aside, over every waiting activation.
inline int32_t Locals_SavedCount(const LocalsHome* home) { return static_cast<int32_t>(home->savedTop - home->saved); }

// The uncommon ends of Locals_Take and Locals_GiveBack: a recursion, the
// first activation, a unit whose locals outlive its activations, members
// that own something.
ZZObjectBase* Locals_TakeSlow(CCode* code, uint64_t* serial);
void Locals_GiveBackSlow(CCode* code, ZZObjectBase* locals);
// Lists the object's member cells again after members were added, widening
// the saved blocks to match; false (the list and the blocks as they were,
// but no shape listed) when there is no room for them.
bool Locals_ListCells(LocalsHome* home, const ObjectMemberMap* map);

// The home's object, which lives as long as the home: never null, so that
// a caller's test of what it took for null is left out.
[[gnu::always_inline]] inline ZZObjectBase* Locals_HomeObject(const LocalsHome* home) {
    ZZObjectBase* object = home->object;
    if (object == nullptr) __builtin_unreachable();
    return object;
}

[[gnu::always_inline]] inline void Locals_Unset(RValue* value) {
    value->v64 = 0;
    value->flags = 0;
    value->kind = KIND_UNSET;
}

// Unsets a cell that owns nothing, in one store of the whole value
// (`unset`, Locals_UnsetWord's); false (the cell as it was) when it may own
// something, as RValue_KindMayOwn tells by the kinds of `mayOwn`
// (KIND_MAY_OWN_MASK, from Locals_MayOwnKinds). Both are handed in from registers kept for a walk
// of many cells, where the compiler would make them again for each.
[[gnu::always_inline]] inline bool Locals_UnsetPlainCell(RValue* cell, __m128i unset, uint32_t mayOwn) {
    if (((1u << (cell->kind & 0x1Fu)) & mayOwn) != 0) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell), unset);
    return true;
}
[[gnu::always_inline]] inline __m128i Locals_UnsetWord() {
    static_assert(sizeof(RValue) == 16 && offsetof(RValue, flags) == 8 && offsetof(RValue, kind) == 12,
                  "an unset value is one 16-byte word");
    // Made in registers, not read from memory: a read of a constant can
    // wait on a store to the VM stack at the same offset of another page,
    // on every return.
    uint64_t high = uint64_t{KIND_UNSET} << 32;
    asm("" : "+r"(high));
    return _mm_slli_si128(_mm_cvtsi64_si128(static_cast<long long>(high)), 8);
}
[[gnu::always_inline]] inline uint32_t Locals_MayOwnKinds() {
    uint32_t kinds = KIND_MAY_OWN_MASK;
    asm("" : "+r"(kinds));
    return kinds;
}

// Whether the cell list is right for the object's members (listed again
// when members were added).
[[gnu::always_inline]] inline bool Locals_CellsListed(LocalsHome* home, const ObjectMemberMap* map) {
    return map->HasShape(home->shape) || Locals_ListCells(home, map);
}

// Unsets the listed cells while they own nothing; false when one may own
// something (cells listed after it may be unset already). The first four
// are reached by a jump on their count, one test and store each, rather
// than rounds of a loop: most units list no more.
[[gnu::always_inline]] inline bool Locals_UnsetListedCells(LocalsHome* home) {
    int32_t count = home->cellCount;
    const __m128i unset = Locals_UnsetWord();
    const uint32_t mayOwn = Locals_MayOwnKinds();
    static_assert(LOCALS_FEW_CELLS == 4, "a case for each of the few cells");
    if (__builtin_expect(count > LOCALS_FEW_CELLS, 0)) {
        RValue* const* cells = home->cells;
        for (; count > LOCALS_FEW_CELLS; --count) {
            if (!Locals_UnsetPlainCell(cells[count - 1], unset, mayOwn)) return false;
        }
    }
    RValue* const* few = home->fewCells;
    switch (count) {
    case 4: if (!Locals_UnsetPlainCell(few[3], unset, mayOwn)) return false; [[fallthrough]];
    case 3: if (!Locals_UnsetPlainCell(few[2], unset, mayOwn)) return false; [[fallthrough]];
    case 2: if (!Locals_UnsetPlainCell(few[1], unset, mayOwn)) return false; [[fallthrough]];
    case 1: return Locals_UnsetPlainCell(few[0], unset, mayOwn);
    default: return true;
    }
}

// Unsets the members that own nothing; false when some member may own
// something, or the cells could not be listed.
[[gnu::always_inline]] inline bool Locals_UnsetPlainMembers(LocalsHome* home, const ObjectMemberMap* map) {
    return Locals_CellsListed(home, map) && Locals_UnsetListedCells(home);
}

// Puts the values of the activation a deeper one interrupted (the last
// block) back into their cells, over what the cells hold (which owns
// nothing).
[[gnu::always_inline]] inline void Locals_RestoreValues(LocalsHome* home) {
    const int32_t count = home->cellCount;
    home->savedTop -= count;
    const RValue* values = home->savedTop;
    RValue* const* cells = home->cells;
    for (int32_t i = 0; i < count; ++i) *cells[i] = values[i];
}

// Unsets the first `count` listed cells, out of the way of the common
// walks that may have to.
[[gnu::noinline, gnu::cold]] void Locals_UnsetFirstCells(LocalsHome* home, int32_t count);

// Locals_RestoreValues while the cells own nothing, in one walk: false at
// the first cell that may own something, with the cells put back before it
// unset again and the block kept (nothing restored).
[[gnu::always_inline]] inline bool Locals_RestoreValuesOverPlain(LocalsHome* home) {
    RValue* const top = home->savedTop;
    RValue* const from = top - home->cellCount;
    RValue* const* cell = home->cells;
    for (const RValue* value = from; value != top; ++value, ++cell) {
        if (__builtin_expect(RValue_KindMayOwn((*cell)->kind), 0)) {
            // The cells before it hold copies of values the block keeps.
            Locals_UnsetFirstCells(home, static_cast<int32_t>(value - from));
            return false;
        }
        **cell = *value;
    }
    home->savedTop = from;
    return true;
}

// Moves the values of the few cells (a block of `bytes`, one to
// LOCALS_FEW_CELLS values) into the block at `out`, unsetting the cells: a
// fixed copy of each, the width tested after it, rather than a walk of the
// list. Each cell is unset by one store of the whole value.
[[gnu::always_inline]] inline void Locals_MoveFewOut(const LocalsHome* home, RValue* out, int64_t bytes) {
    // Copied as a value, not stored as a vector: a vector's store may be to
    // anything, as far as the compiler knows, and the frame's fields the
    // entry read already would be read again after it.
    RValue unset;
    const __m128i word = Locals_UnsetWord();
    std::memcpy(&unset, &word, sizeof unset);
    static_assert(LOCALS_FEW_CELLS == 4, "a copy for each of the few cells");
#pragma GCC unroll 4
    for (int32_t i = 0; i < LOCALS_FEW_CELLS; ++i) {
        RValue* cell = home->fewCells[i];
        out[i] = *cell;
        *cell = unset;
        if (bytes == int64_t{sizeof(RValue)} * (i + 1)) return;
    }
}

// Puts the block at `from` back into the few cells (a block of `bytes`, as
// Locals_MoveFewOut has them) while they own nothing: false at the first
// that may own something, with the cells put back before it unset again
// and the block kept (nothing restored).
[[gnu::always_inline]] inline bool Locals_MoveFewBack(const LocalsHome* home, const RValue* from, int64_t bytes) {
#pragma GCC unroll 4
    for (int32_t i = 0; i < LOCALS_FEW_CELLS; ++i) {
        RValue* cell = home->fewCells[i];
        if (__builtin_expect(RValue_KindMayOwn(cell->kind), 0)) {
            // Unset in place, calling nothing: a call here would have the
            // whole return align its stack for it.
            for (int32_t j = 0; j < i; ++j) Locals_Unset(home->fewCells[j]);
            return false;
        }
        *cell = from[i];
        if (bytes == int64_t{sizeof(RValue)} * (i + 1)) break;
    }
    return true;
}

// Locals_SaveValuesInPlace for the few cells of most units, by a fixed copy
// of each: false (nothing moved) also when the unit lists more, or none.
// Only a recursion's level uses it, ahead of the walk: the other ways of
// taking the object keep the walk alone, and no more code.
[[gnu::always_inline]] inline bool Locals_SaveFewValuesInPlace(LocalsHome* home, const ObjectMemberMap* map) {
    RValue* const out = home->savedTop;
    if (!map->HasShape(home->fewShape) || reinterpret_cast<uintptr_t>(out) >= home->saveRoomEnd) return false;
    const int64_t bytes = home->blockBytes;
    home->savedTop = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(out) + bytes);
    Locals_MoveFewOut(home, out, bytes);
    return true;
}

// Moves the running activation's values out of the listed cells into a new
// block, the cells left unset for a deeper activation; false (nothing
// moved) when the cells are not listed for the map's shape or the block
// has no room.
[[gnu::always_inline]] inline bool Locals_SaveValuesInPlace(LocalsHome* home, const ObjectMemberMap* map) {
    RValue* out = home->savedTop;
    if (!map->HasShape(home->shape) || reinterpret_cast<uintptr_t>(out) >= home->saveRoomEnd) return false;
    RValue* const top = out + home->cellCount;
    home->savedTop = top;
    for (RValue* const* cell = home->cells; out != top; ++cell, ++out) {
        // Held: the block's store could be the list's, as far as the
        // compiler knows, and the address would be read again.
        RValue* value = *cell;
        *out = *value;
        Locals_Unset(value);
    }
    return true;
}

// As Locals_TakeInPlace when no activation of the unit is running: null
// (nothing taken) when one is, or when the slow way must take it.
[[gnu::always_inline]] inline ZZObjectBase* Locals_TakeUnusedInPlace(CCode* code, uint64_t* serial) {
    LocalsHome* home = code->localsHome;
    if (home == nullptr || home->depth != 0) return nullptr;
    home->depth = 1;
    *serial = home->serial;
    return Locals_HomeObject(home);
}

// As Locals_TakeInPlace for a new activation of the unit whose running
// activation holds `running`, taken from the unit (not supplied): when that
// is the unit's own object, the running activation is the innermost of
// those that use it (so its depth is at least 1) and the new activation
// goes on with it and its serial, the running one's values moved aside.
// False (nothing taken) otherwise.
// Only the few cells of most units are moved when `fewOnly`: false for a
// unit that lists more (or none), whose walk then needs no registers kept.
template <bool fewOnly = false>
[[gnu::always_inline]] inline bool Locals_TakeAgainInPlace(CCode* code, ZZObjectBase* running) {
    LocalsHome* home = code->localsHome;
    if (__builtin_expect(home == nullptr || running != home->object, 0)) return false;
    if constexpr (fewOnly) {
        if (!Locals_SaveFewValuesInPlace(home, running->members)) return false;
    } else if (!Locals_SaveValuesInPlace(home, running->members)) {
        return false;
    }
    ++home->depth;
    return true;
}

// The locals object of a new activation of a unit, calling nothing: null
// (nothing taken) when the slow way must take it. In `serial` the serial
// that names its member cells.
[[gnu::always_inline]] inline ZZObjectBase* Locals_TakeInPlace(CCode* code, uint64_t* serial) {
    LocalsHome* home = code->localsHome;
    if (__builtin_expect(home == nullptr, 0)) return nullptr;
    if (home->depth != 0 && !Locals_SaveValuesInPlace(home, home->object->members)) return nullptr;
    ++home->depth;
    *serial = home->serial;
    return Locals_HomeObject(home);
}

// The locals object of a new activation of a unit (null when it declares
// none), and in `serial` the serial that names its member cells: the unit's
// own object, with its cells and serial, shared by every activation (an
// outer one's values are kept aside while a deeper one runs). Activations
// give their locals back in the reverse order of taking them.
[[gnu::always_inline]] inline ZZObjectBase* Locals_Take(CCode* code, uint64_t* serial) {
    if (ZZObjectBase* object = Locals_TakeInPlace(code, serial)) return object;
    return Locals_TakeSlow(code, serial);
}

// How far the return of an activation that took its unit's locals ended
// their use in place, calling nothing (Locals_GiveBackStep).
enum class LocalsReturn {
    Slow,   // the slow way must end it
    Done,   // the members unset: no other activation of the unit runs
    Outer,  // it interrupted another activation of the unit, whose values
            // Locals_GiveBackToOuter puts back
};

// The first step of Locals_GiveBackInPlace: members that own nothing may be
// unset already when it says Slow (the slow way unsets them again). Apart
// from the second, so that a return with no recursion running keeps no
// registers for putting an outer activation's values back.
[[gnu::always_inline]] inline LocalsReturn Locals_GiveBackStep(CCode* code, ZZObjectBase* locals) {
    LocalsHome* home = code->localsHome;
    if (home == nullptr || locals != home->object) return LocalsReturn::Slow;
    if (!locals->members->HasShape(home->shape)) return LocalsReturn::Slow;
    // A depth of 0 (no activation uses the object, which one that took it
    // never finds) goes the slow way: told apart from a recursion only when
    // the depth is not 1, so that a return with none running compares once.
    if (__builtin_expect(home->depth != 1, 0)) return home->depth > 1 ? LocalsReturn::Outer : LocalsReturn::Slow;
    if (!Locals_UnsetListedCells(home)) return LocalsReturn::Slow;
    home->depth = 0;
    return LocalsReturn::Done;
}

// Ends the use of the unit's object `locals` by an activation that
// interrupted another using it, which Locals_GiveBackStep found Outer (or a
// recursion's level that took it again, whose home and depth its taking
// proved): the outer activation's values go straight over the inner one's.
// False (nothing changed) when members were added since the cells were
// listed or a cell may own something.
[[gnu::always_inline]] inline bool Locals_GiveBackToOuter(LocalsHome* home, const ZZObjectBase* locals) {
    if (!locals->members->HasShape(home->shape) || !Locals_RestoreValuesOverPlain(home)) return false;
    --home->depth;
    return true;
}

// Locals_GiveBackToOuter for the few cells of most units, by a fixed copy
// of each, for a recursion's level that took them so (false, nothing
// changed, also when the unit lists more or none, and the walk of
// Locals_GiveBackToOuter is left to try).
[[gnu::always_inline]] inline bool Locals_GiveBackFewToOuter(LocalsHome* home, const ZZObjectBase* locals) {
    if (!locals->members->HasShape(home->fewShape)) return false;
    const int64_t bytes = home->blockBytes;
    RValue* const from = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(home->savedTop) - bytes);
    if (!Locals_MoveFewBack(home, from, bytes)) return false;
    home->savedTop = from;
    --home->depth;
    return true;
}

// As Locals_GiveBack for the shared object with members that own nothing,
// calling nothing: false when the slow way must end it (members that own
// nothing may then be unset already, which it does again).
[[gnu::always_inline]] inline bool Locals_GiveBackInPlace(CCode* code, ZZObjectBase* locals) {
    switch (Locals_GiveBackStep(code, locals)) {
    case LocalsReturn::Done: return true;
    case LocalsReturn::Outer: return Locals_GiveBackToOuter(code->localsHome, locals);
    case LocalsReturn::Slow: break;
    }
    return false;
}

// Ends an activation's use of the locals object it took: members unset and
// the outer activation's values back, or freed. No script can reach a
// locals object (no value holds one), so nothing gives the shared one a
// prototype, a weak reference or a slot array, nor takes a member away: it
// stays as Locals_Create made it, and only its members need resetting.
[[gnu::always_inline]] inline void Locals_GiveBack(CCode* code, ZZObjectBase* locals) {
    if (!Locals_GiveBackInPlace(code, locals) && locals != nullptr) Locals_GiveBackSlow(code, locals);
}

// The value that the activation of `code` running with `locals`, `rank`
// places out from the innermost activation using the same object, has in
// `cell` (one of the object's member cells): the cell itself for the
// innermost one (rank 0) or an object that is not the unit's shared one,
// else the value kept aside for it while deeper ones run; null for a member
// added after it was interrupted (it never had one). For views of the
// callers of a recursion, which otherwise show the innermost level's values.
const RValue* Locals_ValueAtRank(const CCode* code, const ZZObjectBase* locals, const RValue* cell, int32_t rank);

// Frees a unit's locals object.
void Locals_FreeHome(CCode* code);
