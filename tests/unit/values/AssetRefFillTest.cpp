// Asset handles written in bulk, from kind-and-index keys and from indices of
// one kind: every handle is a ref value whose high word is 0x1000000 | kind
// and whose low word is the index, at lengths around the four-at-a-time
// stride, and nothing past the last handle is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Files/Code/AssetRefFill.h"
#include "Files/Code/RValue.h"

namespace {

TEST(AssetRefFill, EveryKeyBecomesItsHandleAndNothingPastTheLastIsWritten) {
    // kind, index pairs: the first and last kinds and indices of their fields.
    const struct {
        uint32_t kind;
        uint32_t index;
    } keys[] = {{0, 0}, {1, 7}, {13, 0xFFFFFF}, {0xFF, 1}, {6, 0x800000}, {3, 0x123456}, {0x80, 0xFFFFFE},
                {2, 42}, {12, 5000}};
    for (int32_t count : {0, 1, 3, 4, 5, 7, 8, 9}) {
        SCOPED_TRACE(count);
        std::vector<int32_t> packed;
        for (int32_t i = 0; i < count; ++i) packed.push_back(int32_t(keys[i].kind << 24 | keys[i].index));
        std::vector<RValue> out(size_t(count) + 1);
        for (RValue& v : out) RValue_InitReal(&v, -3.5);
        AssetRef_FillFromKeys(out.data(), packed.data(), count);
        for (int32_t i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            const RValue& v = out[size_t(i)];
            EXPECT_EQ(v.kind, uint32_t(KIND_REF));
            EXPECT_EQ(v.flags, 0u);
            EXPECT_EQ(uint64_t(v.v64) >> 32, 0x1000000u | keys[i].kind);
            EXPECT_EQ(uint64_t(v.v64) & 0xFFFFFFFFu, keys[i].index);
        }
        EXPECT_EQ(out[size_t(count)].kind, uint32_t(KIND_NUMBER));
        EXPECT_EQ(out[size_t(count)].real, -3.5);
    }
}

TEST(AssetRefFill, EveryIndexBecomesAHandleOfTheKindAndNothingPastTheLastIsWritten) {
    const int32_t indices[] = {0, 7, 0xFFFFFF, 1, 0x800000, 0x1234567, 0x7FFFFFFE, 42, 5000};
    for (uint32_t kind : {0u, 1u, 13u, 0xFFu}) {
        for (int32_t count : {0, 1, 3, 4, 5, 7, 8, 9}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", count " << count);
            std::vector<RValue> out(size_t(count) + 1);
            for (RValue& v : out) RValue_InitReal(&v, -3.5);
            AssetRef_FillOfKind(out.data(), int32_t(kind), indices, count);
            for (int32_t i = 0; i < count; ++i) {
                SCOPED_TRACE(i);
                const RValue& v = out[size_t(i)];
                EXPECT_EQ(v.kind, uint32_t(KIND_REF));
                EXPECT_EQ(v.flags, 0u);
                EXPECT_EQ(uint64_t(v.v64) >> 32, 0x1000000u | kind);
                EXPECT_EQ(uint64_t(v.v64) & 0xFFFFFFFFu, uint32_t(indices[i]));
            }
            EXPECT_EQ(out[size_t(count)].kind, uint32_t(KIND_NUMBER));
            EXPECT_EQ(out[size_t(count)].real, -3.5);
        }
    }
}

}  // namespace
