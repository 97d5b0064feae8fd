// Every entry's frame has a home of its own while the entry lives: zeroed
// when made, and never shared with another live frame, whether the homes end
// in the order they were made or not, and also once more homes live than
// there are pages set apart for frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Code/VM.h"

namespace {

bool IsZeroed(const VMExecFrame& frame) {
    static const VMExecFrame zero{};
    return std::memcmp(&frame, &zero, sizeof frame) == 0;
}

// Frames of the live homes, none overlapping another; each is zeroed when
// its home was made, and written over whole afterwards so that an overlap
// shows in a neighbour's bytes too.
class LiveHomes {
public:
    void Make(int count) {
        for (int i = 0; i < count; ++i) {
            auto home = std::make_unique<VMFrameHome>();
            EXPECT_TRUE(IsZeroed(home->Frame())) << "home " << m_homes.size();
            std::memset(static_cast<void*>(&home->Frame()), 0xA5, sizeof(VMExecFrame));
            m_homes.push_back(std::move(home));
        }
    }
    // Ends the homes at the given places (counted before any of them ends).
    void End(std::vector<size_t> places) {
        std::sort(places.rbegin(), places.rend());
        for (size_t place : places) m_homes.erase(m_homes.begin() + static_cast<std::ptrdiff_t>(place));
    }
    void EndAll() { while (!m_homes.empty()) m_homes.pop_back(); }
    size_t Count() const { return m_homes.size(); }

    bool NoneOverlap() const {
        std::vector<const unsigned char*> starts;
        for (const auto& home : m_homes) starts.push_back(reinterpret_cast<const unsigned char*>(&home->Frame()));
        std::sort(starts.begin(), starts.end());
        for (size_t i = 1; i < starts.size(); ++i) {
            if (starts[i] - starts[i - 1] < static_cast<std::ptrdiff_t>(sizeof(VMExecFrame))) return false;
        }
        return true;
    }
    bool AllWrittenWhole() const {
        unsigned char written[sizeof(VMExecFrame)];
        std::memset(written, 0xA5, sizeof written);
        return std::all_of(m_homes.begin(), m_homes.end(), [&](const auto& home) {
            return std::memcmp(&home->Frame(), written, sizeof written) == 0;
        });
    }

    ~LiveHomes() { EndAll(); }

private:
    std::vector<std::unique_ptr<VMFrameHome>> m_homes;
};

TEST(FrameHome, LiveFramesAreZeroedAndApartInEveryOrderOfEnding) {
    struct Case {
        const char* what;
        int made;
        std::vector<size_t> ended;
        int madeAfter;
    };
    // More homes than entries nest at their deepest (VM_MAX_NATIVE_DEPTH),
    // beside as many repeated entries, and more than that again.
    const int beyondThePages = 4 * VM_MAX_NATIVE_DEPTH + 40;
    const Case cases[] = {
        {"in the order made", 5, {4, 3}, 3},
        {"one in the middle first", 5, {2}, 4},
        {"the first first", 4, {0}, 2},
        {"every other one", 9, {1, 3, 5, 7}, 6},
        {"past the pages, then some ended", beyondThePages, {10, 2000, 2050, static_cast<size_t>(beyondThePages - 1)}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiveHomes homes;
        homes.Make(c.made);
        homes.End(c.ended);
        homes.Make(c.madeAfter);
        EXPECT_EQ(homes.Count(), static_cast<size_t>(c.made) - c.ended.size() + static_cast<size_t>(c.madeAfter));
        EXPECT_TRUE(homes.NoneOverlap());
        EXPECT_TRUE(homes.AllWrittenWhole());
    }
    // Every page is free again once all have ended: a home made now is
    // zeroed, whatever the last one there left.
    VMFrameHome again;
    EXPECT_TRUE(IsZeroed(again.Frame()));
}

} // namespace
