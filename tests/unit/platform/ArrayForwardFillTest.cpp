// Filling a script array from its first element upwards grows its storage
// one element at a time; every value written must still be there afterwards,
// through assignment and through the write access the VM uses.
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Instance/GCArrayThing.h"
#include "MemoryTestSupport.h"
#include "Quoxel.h"
#include <functional>
#include <thread>

namespace {

constexpr int32_t kCount = 200000;

// Arrays belong to the main thread; the test's own thread is left unmarked
// for the other platform tests.
void OnMainThread(const std::function<void()>& body) {
    std::thread thread([&body] {
        MarkMainThread();
        body();
    });
    thread.join();
}

class ArrayForwardFillTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        g_ArrayCopyOnWrite = true;
        CurrentArrayOwner = 0xA000;
    }
    void TearDown() override {
        OnMainThread([this] {
            if (RValue_Kind(&array) == KIND_ARRAY && array.arr != nullptr) ZZObjectBase::Release(array.arr->thing);
        });
        CurrentArrayOwner = 0;
    }
    void ExpectEveryValue() {
        ASSERT_EQ(RValue_Kind(&array), KIND_ARRAY);
        ASSERT_EQ(array.arr->length, kCount);
        for (int32_t i = 0; i < kCount; ++i) {
            RValue out;
            RValue_InitUndefined(&out);
            ASSERT_TRUE(Array_AccessElement(&out, &array, nullptr, i, false, false)) << i;
            ASSERT_EQ(RValue_ToReal(&out), double(i) * 3) << i;
        }
    }
    RValue array = [] {
        RValue v;
        RValue_InitUndefined(&v);
        return v;
    }();
};

TEST_F(ArrayForwardFillTest, AssignmentKeepsEveryValue) {
    OnMainThread([this] {
        for (int32_t i = 0; i < kCount; ++i) {
            RValue value;
            RValue_InitReal(&value, double(i) * 3);
            Array_SetElement(&array, &value, nullptr, i);
        }
        ExpectEveryValue();
    });
}

TEST_F(ArrayForwardFillTest, GrowingWriteAccessKeepsEveryValue) {
    OnMainThread([this] {
        for (int32_t i = 0; i < kCount; ++i) {
            RValue slot;
            RValue_InitUndefined(&slot);
            ASSERT_TRUE(Array_AccessElement(&slot, &array, nullptr, i, true, true)) << i;
            ASSERT_EQ(RValue_Kind(&slot), KIND_PTR);
            // The access made element i an (empty) array to write into; a
            // plain store replaces it, as the VM's store through the pointer does.
            RValue* element = static_cast<RValue*>(slot.ptr);
            RValue_Free(element);
            RValue_InitReal(element, double(i) * 3);
        }
        ExpectEveryValue();
    });
}

}  // namespace
