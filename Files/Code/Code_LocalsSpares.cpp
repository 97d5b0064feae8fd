// Locals objects kept from one activation of a code unit for the next. A
// call of a script with locals would otherwise make an object, its member
// map and a cell per local, and free them all again at the return; a spare
// keeps its map and cells (all members unset, as new members are) and the
// serial that the instruction caches know those cells by, so the next
// activation finds its locals where the last one left them.
//
// A spare keeps its collector slot too: giving the slot back at every return
// and taking one at every call cost as much as the rest of the call. The
// collector therefore sees every spare as a root (it holds nothing, so
// marking it costs nothing), and never frees one under its code unit.
#include <cstring>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/VM.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ZZObjectBase.h"

// Spares of one code unit; a recursion deeper than this frees the rest.
// Every unit's spares are chained, for the collector's roots.
struct LocalsSpares {
    static constexpr uint32_t kCapacity = 32;
    uint32_t count = 0;
    ZZObjectBase* objects[kCapacity];
    uint64_t serials[kCapacity];
    LocalsSpares* nextSpares = nullptr;
    LocalsSpares* previousSpares = nullptr;
};

namespace {

LocalsSpares* g_allSpares = nullptr;

// The spares are roots of every collection: out of every script object's
// reach, they would otherwise be swept while their code unit holds them.
void SparesRoots(void*) {
    for (const LocalsSpares* spares = g_allSpares; spares != nullptr; spares = spares->nextSpares) {
        for (uint32_t i = 0; i < spares->count; ++i) GC_AddRoot(spares->objects[i]);
    }
}

LocalsSpares* NewSpares() {
    static bool rootRegistered = false;
    if (!rootRegistered) {
        GC_RegisterRootEnumerator(SparesRoots, nullptr);
        rootRegistered = true;
    }
    auto* spares = new LocalsSpares;
    spares->nextSpares = g_allSpares;
    if (g_allSpares != nullptr) g_allSpares->previousSpares = spares;
    g_allSpares = spares;
    return spares;
}

void Unchain(LocalsSpares* spares) {
    if (spares->previousSpares != nullptr) spares->previousSpares->nextSpares = spares->nextSpares;
    else g_allSpares = spares->nextSpares;
    if (spares->nextSpares != nullptr) spares->nextSpares->previousSpares = spares->previousSpares;
}

// Whether a returned locals object is still the plain one Locals_Take made.
bool IsPlainLocals(const ZZObjectBase* locals, const CCode* code) {
    return locals->objectKind == OBJKIND_STRUCT && locals->slots == nullptr && locals->weakRefCount == 0 &&
           locals->prototype == nullptr && locals->slotCount == static_cast<uint32_t>(code->locals) &&
           locals->gcSlot >= 0;
}

[[gnu::always_inline]] inline void Unset(RValue* value) {
    value->v64 = 0;
    value->flags = 0;
    value->kind = KIND_UNSET;
}

// Every member back to unset (what a member made on first use holds),
// letting go of what they own.
void UnsetMembers(ZZObjectBase* locals) {
    ObjectMemberMap* map = locals->members;
    if (map == nullptr) return;
    map->ForEachCell([](RValue* cell) {
        if (RValue_NeedsRelease(cell)) RValue_Release(cell);
        Unset(cell);
    });
}

// Whether a member may own something: a string, array or object, or a
// pointer (which may own its object), tested in one go.
[[gnu::always_inline]] inline bool MayOwn(const RValue* cell) {
    return ((1u << (cell->kind & 0x1Fu)) & (KIND_WORK_MASK | (1u << KIND_PTR))) != 0;
}

// Unsets the members that own nothing; false when some member may own
// something and was left for UnsetMembers. Calling nothing, the common
// return (locals that held numbers) saves no registers; a table is scanned
// only as far as its last member.
[[gnu::always_inline]] inline bool UnsetPlainMembers(ObjectMemberMap* map) {
    const ObjectMemberMap::Entry* entries = map->TableEntries();
    if (entries == nullptr) {
        bool plain = true;
        map->ForEachCell([&plain](RValue* cell) {
            if (MayOwn(cell)) plain = false;
            else Unset(cell);
        });
        return plain;
    }
    const uint32_t capacity = map->Capacity();
    uint32_t left = map->Count();
    for (uint32_t i = 0; left > 0 && i < capacity; ++i) {
        if (entries[i].hash == 0) continue;
        --left;
        RValue* cell = entries[i].value;
        if (MayOwn(cell)) return false;
        Unset(cell);
    }
    return true;
}

void KeepSpare(LocalsSpares* spares, ZZObjectBase* locals, uint64_t serial) {
    locals->prev = nullptr;
    spares->objects[spares->count] = locals;
    spares->serials[spares->count] = serial;
    ++spares->count;
}

// A spare holds nothing alive: what a member held is released now.
[[gnu::noinline]] void KeepReleasing(LocalsSpares* spares, ZZObjectBase* locals, uint64_t serial) {
    UnsetMembers(locals);
    KeepSpare(spares, locals, serial);
}

// A locals object that cannot be kept: none kept yet for the unit, all
// places taken, or no longer plain.
[[gnu::noinline]] void GiveBackUnkept(CCode* code, ZZObjectBase* locals, uint64_t serial) {
    if (!IsPlainLocals(locals, code) || (code->spareLocals != nullptr && code->spareLocals->count == LocalsSpares::kCapacity)) {
        Locals_Free(locals);
        return;
    }
    if (code->spareLocals == nullptr) code->spareLocals = NewSpares();
    Locals_GiveBack(code, locals, serial);
}

} // namespace

ZZObjectBase* Locals_Take(CCode* code, uint64_t* serial) {
    LocalsSpares* spares = code->spareLocals;
    if (spares != nullptr && spares->count > 0) {
        --spares->count;
        *serial = spares->serials[spares->count];
        return spares->objects[spares->count];
    }
    *serial = ++g_VMLocalsSerial;
    return Locals_Create(code->locals);
}

void Locals_GiveBack(CCode* code, ZZObjectBase* locals, uint64_t serial) {
    if (locals == nullptr) return;
    LocalsSpares* spares = code->spareLocals;
    if (__builtin_expect(spares == nullptr || spares->count == LocalsSpares::kCapacity || !IsPlainLocals(locals, code), 0)) {
        GiveBackUnkept(code, locals, serial);
        return;
    }
    ObjectMemberMap* map = locals->members;
    if (map != nullptr && !UnsetPlainMembers(map)) {
        KeepReleasing(spares, locals, serial);
        return;
    }
    KeepSpare(spares, locals, serial);
}

void Locals_FreeSpares(CCode* code) {
    LocalsSpares* spares = code->spareLocals;
    if (spares == nullptr) return;
    Unchain(spares);
    // Released as any object is (slot, remembered sets, pool): a spare may
    // still wait in the collector's queue of objects to trace.
    for (uint32_t i = 0; i < spares->count; ++i) Locals_Free(spares->objects[i]);
    delete spares;
    code->spareLocals = nullptr;
}
