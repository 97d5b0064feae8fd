// Prints the cost of the hottest value operations in nanoseconds per
// operation: copying and releasing values of each kind, and member lookup
// by slot id (own members, through a prototype, in a slot array).
#include <chrono>
#include <cstdio>

#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Quoxel.h"

namespace {
constexpr int kIterations = 20000000;
// The volatile store makes each sum observable, so the compiler cannot drop the measured loop as
// unused work.
volatile uint64_t g_sink;

// Body gets the iteration index and returns a number to add to the sum. The loop and the addition
// are timed too: 0.1 s over 20,000,000 iterations prints as 5 ns.
template <typename Body>
void Measure(const char* name, Body body) {
    auto start = std::chrono::steady_clock::now();
    uint64_t sum = 0;
    for (int i = 0; i < kIterations; ++i) sum += body(i);
    auto elapsed = std::chrono::steady_clock::now() - start;
    g_sink = sum;
    double ns = std::chrono::duration<double, std::nano>(elapsed).count() / kIterations;
    std::printf("%-44s %8.2f ns/op\n", name, ns);
}

// The caller keeps source alive throughout, and each pass pairs one copy with one free. The bits
// are read before the free, while the copy is still valid.
void CopyRelease(const char* name, const RValue& source) {
    Measure(name, [&](int) {
        RValue copy;
        RValue_CopyInto(&copy, &source);
        uint64_t bits = static_cast<uint64_t>(copy.v64);
        RValue_Free(&copy);
        return bits;
    });
}
}  // namespace

int main() {
    MarkMainThread();
    std::printf("values micro-benchmark (%d iterations each)\n", kIterations);

    RValue number;
    RValue_InitReal(&number, 1.5);
    CopyRelease("copy + release number", number);

    RValue text;
    text.flags = 0;
    RValue_InitString(&text, "benchmark text");
    CopyRelease("copy + release string", text);

    RValue array;
    RValue_NewArray(&array);
    Array_SetElement(&array, &number, nullptr, 0);
    CopyRelease("copy + release array (copy on write on)", array);

    ZZObjectBase* object = ZZObjectBase::Alloc(4, KIND_UNSET, OBJKIND_STRUCT, false);
    RValue objectValue;
    // The value is filled in by hand around the existing object, which is released directly at the
    // end and not through this value.
    objectValue.obj = object;
    objectValue.flags = 0;
    objectValue.kind = KIND_OBJECT;
    CopyRelease("copy + release struct (write barrier)", objectValue);

    constexpr int kMembers = 64;
    // The ids run 100000, 100003 and so on to 100189. The lookup wraps over the same 64 ids (i =
    // 65 gives 100003), so the cell is read without a null check.
    for (int i = 0; i < kMembers; ++i) object->AddRealAt(100000 + i * 3, i);
    Measure("member lookup by slot id (64 members)", [&](int i) {
        RValue* cell = ZZObjectBase::FindOwnSlot(object, 100000 + (i % kMembers) * 3);
        return static_cast<uint64_t>(cell->real);
    });
    // Ids 200000 to 201023 were never added to the object, so this times a failed search.
    Measure("member lookup, absent slot id", [&](int i) {
        return static_cast<uint64_t>(ZZObjectBase::FindOwnSlot(object, 200000 + (i & 1023)) != nullptr);
    });

    // The child's one own member is 300000, so the ids asked for are found on its prototype.
    ZZObjectBase* child = ZZObjectBase::Alloc(4, KIND_UNSET, OBJKIND_STRUCT, false);
    child->prototype = object;
    child->AddRealAt(300000, 1);
    Measure("GetVarRef through one prototype", [&](int i) {
        return static_cast<uint64_t>(child->GetVarRef(100000 + (i % kMembers) * 3)->real);
    });

    // Ids 0 to 63 double as indexes here: the loop reads slots directly, and the modulo keeps it
    // inside the 64 members.
    ZZObjectBase* slotted = ZZObjectBase::Alloc(kMembers, KIND_UNDEFINED, OBJKIND_STRUCT, true);
    for (int i = 0; i < kMembers; ++i) slotted->AddRealAt(i, i);
    Measure("slot array access by slot id", [&](int i) { return static_cast<uint64_t>(slotted->slots[i % kMembers].real); });

    RValue_Free(&text);
    ZZObjectBase::Release(array.arr->thing);
    // The child goes before object, its prototype.
    ZZObjectBase::Release(child);
    ZZObjectBase::Release(slotted);
    ZZObjectBase::Release(object);
    return 0;
}
