#pragma once
// Fixture of the collector tests: a root set of its own (registered as a root
// enumerator, as the thrown value and the shared locals objects are), helpers that build graphs
// through the write barrier, and weak references as observers of death.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Code/GCCollector.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Instance/CWeakRef.h"
#include "Files/Instance/ZZObjectBase.h"

// Makes what the game's load makes and every collector test assumes: the
// root container and the shared prototypes, permanent. Each is made only when
// missing, so after a release of everything this makes the next pass's set.
void MakeLoadTimeObjects();

class GCTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new plain struct (generation = the current one).
    static ZZObjectBase* NewStruct();
    // Stores value into from.name through the write barrier (as scripts do).
    static void Link(ZZObjectBase* from, const char* name, ZZObjectBase* value);
    static void Unlink(ZZObjectBase* from, const char* name);
    // A new array value holding the objects (the value owns one reference).
    static void NewArrayOf(RValue* out, const std::vector<ZZObjectBase*>& elements);
    // Stores an array value into from.name and drops the caller's reference.
    static void LinkArray(ZZObjectBase* from, const char* name, RValue* arrayValue);
    // A rooted weak reference observing the target.
    CWeakRef* Watch(ZZObjectBase* target);
    // Objects one weak reference adds: itself and its "ref" property.
    static constexpr int32_t WEAKREF_OBJECTS = 2;
    static bool Alive(const CWeakRef* observer) { return observer->target != nullptr; }

    void Root(ZZObjectBase* object) { m_roots.push_back(object); }
    void Unroot(ZZObjectBase* object);
    void UnrootAll() { m_roots.clear(); }

    // An unbudgeted collection of generations 0..index that completes
    // (dispose handlers may make one step end early).
    static void CollectFully(int32_t index);
    // Steps with -1 until a collection completes; returns the steps taken.
    static int32_t StepUntilCollected(int32_t limit = 1000000);
    // No time and no allocation rate to keep pace with: each budgeted step
    // does the least work a step does, whatever earlier tests allocated.
    static void StepSlowly();
    // Steps (budgeted) until the collection is in the phase with part of
    // that phase still to do; false when the collection completed first.
    static bool StepInto(int32_t phase);

    int32_t m_baseline = 0;

private:
    static void EnumerateRoots(void* context);
    std::vector<ZZObjectBase*> m_roots;
};

// The collector variants every graph test runs under.
class GCModeTest : public GCTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override;
    void TearDown() override;
    // Budgeted steps that stop as soon as they have done what they owe past
    // their ceiling, whatever the machine's speed: what a backlog makes a
    // step do shows in full.
    static void StepAtTheFloor();
    // Until the collector thread has freed its batch.
    static void WaitForTheThread();
    // Structs dropped as soon as they are made, each holding an array of its
    // own when asked: the array's holder is freed after its struct.
    static void MakeDropped(int count, bool holdsArray);
    // An unbudgeted full collection leaves `baseline` objects live and
    // nothing waiting for the thread, neither dead objects nor the holders
    // the main thread freed for it; the step budget is the tests' again.
    static void ExpectAllFreedBackTo(int32_t baseline);
};
