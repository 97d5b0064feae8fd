// TextBuffer growth and the per-frame nursery.
#include <gtest/gtest.h>

#include <cstdint>

#include "Files/Code/CodeText.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/TextBuffer.h"
#include "Platform/MemoryManager.h"

TEST(TextBuffer, GrowsToOneAndAHalfOfWhatItNeeds) {
    TextBuffer b;
    EXPECT_STREQ(b.Text(), "");
    b.Append("0123456789");
    EXPECT_EQ(b.capacity, 16);  // 1.5 x 11, rounded down
    EXPECT_EQ(b.length, 10);
    b.Append("abcd");  // 16 - 1 - 10 = 5 > 4: fits
    EXPECT_EQ(b.capacity, 16);
    b.Append("e");  // 16 - 1 - 14 = 1 <= 1: grows to 24
    EXPECT_EQ(b.capacity, 24);
    b.Append(nullptr);
    b.AppendInt(-42);
    EXPECT_STREQ(b.Text(), "0123456789abcde-42");
    b.Append("a very long text that needs much more room than one and a half times 24 gives");
    EXPECT_GE(b.capacity, b.length + 1);
}

// Each test starts as a game does, with no block: a block an earlier test
// left (its size set by what that test allocated) decides whether and
// where the first allocations overflow.
class Nursery : public ::testing::Test {
protected:
    void SetUp() override { Nursery_Free(); }
};

TEST_F(Nursery, FirstAllocationOverflowsThenTheMainBlockSettles) {
    Nursery_Reset();
    void* a = Nursery_Alloc(100);
    ASSERT_NE(a, nullptr);
    Nursery_Reset();
    void* b = Nursery_Alloc(100);  // from the grown main block now
    void* c = Nursery_Alloc(40);
    EXPECT_EQ(static_cast<char*>(c), static_cast<char*>(b) + 104);  // 8-byte aligned starts
    Nursery_Reset();
    EXPECT_EQ(Nursery_Alloc(100), b);  // the same main block every frame
}

TEST_F(Nursery, FreeLastGivesBackOnlyTheMostRecentBlock) {
    Nursery_Reset();
    void* a = Nursery_Alloc(16);
    void* b = Nursery_Alloc(16);
    Nursery_FreeLast(a);  // not the most recent: nothing
    void* c = Nursery_Alloc(16);
    EXPECT_NE(c, a);
    Nursery_FreeLast(c);
    EXPECT_EQ(Nursery_Alloc(16), c);
    Nursery_FreeLast(nullptr);
    (void)b;
    Nursery_Reset();
}

TEST_F(Nursery, BlocksAreAlignedForValues) {
    Nursery_Reset();
    for (size_t n : {1u, 3u, 16u, 7u, 1000u}) {
        void* p = Nursery_Alloc(n);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << n;
    }
    Nursery_Reset();
}

TEST(CodeText, CopiesJoinsAndBoundedLengths) {
    EXPECT_EQ(MemoryManager_StrDup(nullptr), nullptr);
    char* both = Str_Concat("ab", "cd");
    EXPECT_STREQ(both, "abcd");
    char* left = Str_Concat("ab", nullptr);
    EXPECT_STREQ(left, "ab");
    EXPECT_EQ(Str_Concat(nullptr, nullptr), nullptr);
    MemoryManager::Free(both);
    MemoryManager::Free(left);
    EXPECT_EQ(BoundedStrLen("abc", 10), 3u);
    EXPECT_EQ(BoundedStrLen("abcdef", 4), 4u);
    char digits[40];
    EXPECT_STREQ(Code_IntToText(-255, digits, 16), "-ff");
}
