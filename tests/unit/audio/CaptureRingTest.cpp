/*
 * Drives the capture ring through scripted writes and reads and checks the byte counts, the byte
 * order and the final fill level. Each case is a list of steps run on one fresh ring, from Init to
 * Free. Two running counters, one for each direction, carry the expected byte values from step to
 * step, so a lost, repeated or misplaced byte shows up at the next read.
 */
#include "ZZAL/src/AudioCaptureRing.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

namespace capture_ring_test {

// One step on a ring: write or read `length` bytes; `moved` is what the
// ring must report. Written bytes count up 0, 1, 2 ... and every read must
// give them back in that order, across the wrap of the storage.
struct Step {
    bool write;
    uint64_t length;
    uint64_t moved;
};

struct RingCase {
    const char* name;
    uint64_t capacity;
    std::vector<Step> steps;
    uint64_t availableAfter;
    uint64_t freeAfter;
};

class CaptureRingCases : public ::testing::TestWithParam<RingCase> {};

TEST_P(CaptureRingCases, MovesWhatFitsInOrder) {
    const RingCase& c = GetParam();
    AudioCaptureRing ring;
    ASSERT_TRUE(AudioCaptureRing_Init(ring, c.capacity));
    uint8_t nextWritten = 0, nextRead = 0;
    for (const Step& step : c.steps) {
        std::vector<uint8_t> bytes(step.length);
        if (step.write) {
            for (uint64_t i = 0; i < step.length; ++i) bytes[i] = static_cast<uint8_t>(nextWritten + i);
            ASSERT_EQ(AudioCaptureRing_Write(ring, bytes.data(), step.length), step.moved) << c.name;
            // Advances by what the ring accepted, not by what was offered. Bytes that did not fit
            // are offered again with the same values, and the counter wraps at 256 as the bytes
            // do.
            nextWritten = static_cast<uint8_t>(nextWritten + step.moved);
        } else {
            ASSERT_EQ(AudioCaptureRing_Read(ring, bytes.data(), step.length), step.moved) << c.name;
            for (uint64_t i = 0; i < step.moved; ++i) EXPECT_EQ(bytes[i], nextRead++) << c.name << " byte " << i;
        }
    }
    EXPECT_EQ(AudioCaptureRing_Available(ring), c.availableAfter);
    EXPECT_EQ(AudioCaptureRing_FreeSpace(ring), c.freeAfter);
    AudioCaptureRing_Free(ring);
    EXPECT_EQ(ring.storage, nullptr);
}

// A ring keeps one byte unused, so free plus available is capacity minus one. In the last row 4096
// bytes go in and 3000 come out, leaving 1096 available and 63999 - 1096 = 62903 free.
INSTANTIATE_TEST_SUITE_P(
    Rings, CaptureRingCases,
    ::testing::Values(
        RingCase{"empty", 8, {}, 0, 7},
        RingCase{"a ring of 8 holds 7", 8, {{true, 10, 7}}, 7, 0},
        RingCase{"full ring takes nothing more", 8, {{true, 7, 7}, {true, 1, 0}}, 7, 0},
        RingCase{"read of more than is there", 8, {{true, 3, 3}, {false, 5, 3}}, 0, 7},
        RingCase{"read of an empty ring", 8, {{false, 4, 0}}, 0, 7},
        RingCase{"write wraps the end", 8, {{true, 6, 6}, {false, 5, 5}, {true, 6, 6}, {false, 7, 7}}, 0, 7},
        RingCase{"reads wrap too", 8, {{true, 7, 7}, {false, 4, 4}, {true, 4, 4}, {false, 3, 3}, {false, 4, 4}}, 0, 7},
        RingCase{"capture sized ring takes whole blocks", 64000,
                 {{true, 2048, 2048}, {true, 2048, 2048}, {false, 3000, 3000}}, 1096, 62903}));

}  // namespace capture_ring_test
