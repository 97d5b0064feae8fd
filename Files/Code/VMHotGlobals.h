#pragma once
// The globals the VM reads or writes on its commonest ways (every script
// call, every comparison), kept together at the start of a page of their
// own, under their usual names.
//
// A load is first matched against the stores still in flight by the low 12
// bits of its address, and one that matches a store to another page waits
// until that store has gone. The VM stack's busiest items lie near the end
// of a page (its blocks are page-aligned and filled from the top down), so a
// global the linker happened to put at the same offset made the loads and
// stores of every call wait on each other: the time of a script call moved
// by up to 60 % with changes anywhere else in the program. At the start of
// a page, and at offsets of their own, they meet neither the stack's items
// nor each other.
#include <cstdint>

struct alignas(4096) VMHotGlobals {
    // The code context (the running self) owning the arrays it makes.
    int64_t arrayOwner = 0;
    // Counts the code units freed so far, from 1: a call site that
    // remembers its script's code unit trusts that memory only while this
    // stays unchanged, and a site's cache as preparation left it (zeroed)
    // names no count.
    uint64_t codeUnitsFreed = 1;
    // Changes whenever the slot-name map gains a name or is replaced: what
    // Variable_FindSlotId gave for a name (an id, or -1) holds while it
    // stays.
    uint64_t slotNamesVersion = 0;
    // The member map's hash of g_MethodLengthId (0 while the id is -1),
    // worked out with it, so that a method call compares it without working
    // it out.
    uint32_t methodLengthHash = 0;
    // What two numbers may differ by and still compare equal: 1e-05 at
    // start; math_set_epsilon changes it.
    double mathEpsilon = 1e-05;
};
extern VMHotGlobals g_VMHotGlobals;

inline int64_t& CurrentArrayOwner = g_VMHotGlobals.arrayOwner;
inline uint64_t& g_VMCodeUnitsFreed = g_VMHotGlobals.codeUnitsFreed;
inline uint64_t& g_VariableSlotNamesVersion = g_VMHotGlobals.slotNamesVersion;
inline uint32_t& g_MethodLengthHash = g_VMHotGlobals.methodLengthHash;
inline double& g_MathEpsilon = g_VMHotGlobals.mathEpsilon;
