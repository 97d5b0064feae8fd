// With AddressSanitizer the pool cells keep its protection: a released cell,
// a second release and the unrequested tail of a cell are all reported.
#include "MemoryTestSupport.h"

#ifdef QX_ASAN

namespace {

using SanitizedPoolTest = MemoryTest;

TEST_F(SanitizedPoolTest, UseOfAReleasedCellIsReported) {
    EXPECT_DEATH(
        {
            volatile char* p = static_cast<char*>(MemoryManager::Alloc(24, __FILE__, __LINE__, false));
            MemoryManager::Free(const_cast<char*>(p));
            p[4] = 1;
        },
        "use-after-poison");
}

TEST_F(SanitizedPoolTest, SecondReleaseOfACellIsReported) {
    EXPECT_DEATH(
        {
            void* p = MemoryManager::Alloc(100, __FILE__, __LINE__, false);
            MemoryManager::Free(p);
            MemoryManager::Free(p);
        },
        "use-after-poison");
}

TEST_F(SanitizedPoolTest, OverflowIntoTheCellTailIsReported) {
    EXPECT_DEATH(
        {
            volatile char* p = static_cast<char*>(MemoryManager::Alloc(20, __FILE__, __LINE__, false));
            p[24] = 1;
        },
        "use-after-poison");
}

TEST_F(SanitizedPoolTest, UnderflowIntoALargeBlockHeaderIsReported) {
    EXPECT_DEATH(
        {
            volatile char* p = static_cast<char*>(MemoryManager::Alloc(2000, __FILE__, __LINE__, false));
            p[-1] = 1;
        },
        "use-after-poison");
}

}  // namespace

#endif
