// Locals objects kept from one activation of a code unit for the next. A
// call of a script with locals would otherwise make an object, its member
// map and a cell per local, and free them all again at the return; a spare
// keeps its map and cells (all members unset, as new members are) and the
// serial that the instruction caches know those cells by, so the next
// activation finds its locals where the last one left them.
#include <cstring>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/VM.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ObjectPools.h"
#include "Files/Instance/ZZObjectBase.h"

// Spares of one code unit; a recursion deeper than this frees the rest.
struct LocalsSpares {
    static constexpr uint32_t kCapacity = 8;
    uint32_t count = 0;
    ZZObjectBase* objects[kCapacity];
    uint64_t serials[kCapacity];
};

namespace {

// Whether a returned locals object is still the plain one Locals_Take made.
bool IsPlainLocals(const ZZObjectBase* locals, const CCode* code) {
    return locals->objectKind == OBJKIND_STRUCT && locals->slots == nullptr && locals->weakRefCount == 0 &&
           locals->prototype == nullptr && locals->slotCount == static_cast<uint32_t>(code->locals) &&
           locals->gcSlot >= 0;
}

// Every member back to unset (what a member made on first use holds).
void UnsetMembers(ZZObjectBase* locals) {
    ObjectMemberMap* map = locals->members;
    if (map == nullptr) return;
    for (uint32_t i = 0; i < map->Capacity(); ++i) {
        const ObjectMemberMap::Entry& e = map->EntryAt(i);
        if (e.hash == 0) continue;
        RValue_Free(e.value);
        e.value->v64 = 0;
        e.value->flags = 0;
        e.value->kind = KIND_UNSET;
    }
}

} // namespace

ZZObjectBase* Locals_Take(CCode* code, uint64_t* serial) {
    LocalsSpares* spares = code->spareLocals;
    if (spares != nullptr && spares->count > 0) {
        --spares->count;
        ZZObjectBase* locals = spares->objects[spares->count];
        *serial = spares->serials[spares->count];
        ObjectPools_TakeCollectorSlot(locals);
        return locals;
    }
    *serial = ++g_VMLocalsSerial;
    return Locals_Create(code->locals);
}

void Locals_GiveBack(CCode* code, ZZObjectBase* locals, uint64_t serial) {
    if (locals == nullptr) return;
    if (!IsPlainLocals(locals, code)) {
        Locals_Free(locals);
        return;
    }
    LocalsSpares* spares = code->spareLocals;
    if (spares == nullptr) spares = code->spareLocals = new LocalsSpares;
    if (spares->count == LocalsSpares::kCapacity) {
        Locals_Free(locals);
        return;
    }
    if ((locals->flags & OBJFLAG_REMEMBERED) != 0) GC_ForgetObject(locals);
    UnsetMembers(locals);
    // Out of the collector's sight while spare: it holds nothing, and no
    // collection may free it under the code unit.
    GC_FreeObjectSlot(locals->gcSlot);
    locals->gcSlot = -1;
    locals->generation = 0;
    locals->flags = OBJFLAG_EXTENSIBLE;
    locals->prev = nullptr;
    spares->objects[spares->count] = locals;
    spares->serials[spares->count] = serial;
    ++spares->count;
}

void Locals_FreeSpares(CCode* code) {
    LocalsSpares* spares = code->spareLocals;
    if (spares == nullptr) return;
    for (uint32_t i = 0; i < spares->count; ++i) delete spares->objects[i];
    delete spares;
    code->spareLocals = nullptr;
}
