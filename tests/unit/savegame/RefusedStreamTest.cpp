// Streams that must not load: another version, another game's globals, cut
// short anywhere, counts no stream can hold, slot ids beyond their tables,
// values naming nothing. The running game is left exactly as it was.
#include <cstring>
#include <functional>

#include "Files/Code/Code_Variable.h"
#include "Files/Graphics/Camera.h"
#include "Files/IO/InputVirtualKeys.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Files/Variable/Variable_GameScore.h"
#include "SaveGameTestEnv.h"

namespace {

using Bytes = std::vector<uint8_t>;

void PutS32(Bytes& bytes, size_t offset, int32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }

void PutS16(Bytes& bytes, size_t offset, int16_t v) { std::memcpy(bytes.data() + offset, &v, 2); }

// Where the first run of these s32 values starts; npos when nowhere.
size_t Find(const Bytes& bytes, std::initializer_list<int32_t> values) {
    Bytes pattern;
    for (int32_t v : values) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        pattern.insert(pattern.end(), p, p + 4);
    }
    for (size_t i = 0; i + pattern.size() <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, pattern.data(), pattern.size()) == 0) return i;
    return std::string::npos;
}

// The input block closes the stream: its version, the count, then 128
// records of two s16 and ten s32.
constexpr size_t kKeyBlockBytes = 4 + 4 + 128 * 44;
// With empty captions the header takes 67 bytes (fifteen 4-byte values, the
// 8-byte health, three empty texts); the global count follows.
constexpr size_t kGlobalCountAt = 67;

TEST_F(SaveGameTest, DamagedStreamsAreRefusedWithoutChange) {
    const Bytes saved = SavedBytes();
    const std::string before = State();
    const size_t keys = saved.size() - kKeyBlockBytes;
    ASSERT_EQ(S32At(saved, keys), 852);
    ASSERT_EQ(S32At(saved, keys + 4), 128);
    ASSERT_EQ(S32At(saved, kGlobalCountAt), 3);
    // The globals: 3.5 (kind and f64), two values never set (their kind
    // alone), then 8 defined flags; the camera table's size follows.
    const size_t cameras = kGlobalCountAt + 4 + 12 + 4 + 4 + 4 + 8 * 4;
    ASSERT_EQ(S32At(saved, cameras), g_CameraManager.Capacity());
    const size_t rooms = Find(saved, {2, Room_GetLastInstanceId(), static_cast<int32_t>(GameLastTileId)});
    ASSERT_NE(rooms, std::string::npos);
    // The knight's record: id, flags, object index, ...; with its path
    // record, 57 four-byte fields come before its layer id, and its three
    // variables follow.
    const size_t knightAt = Find(saved, {100001});
    ASSERT_NE(knightAt, std::string::npos);
    const size_t variables = knightAt + 57 * 4;
    ASSERT_EQ(S32At(saved, variables), knight->i_layerid);
    ASSERT_EQ(S32At(saved, variables + 4), 3);

    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"another stream version", [](Bytes& b) { PutS32(b, 0, 853); }},
        {"a pending room that is no room", [](Bytes& b) { PutS32(b, 12, 57); }},
        {"a huge defined-flag count", [&](Bytes& b) { PutS32(b, cameras - 4 - 8 * 4, 0x7FFFFFFF); }},
        {"a huge camera table", [&](Bytes& b) { PutS32(b, cameras, 0x7FFFFFFF); }},
        {"a negative camera table", [&](Bytes& b) { PutS32(b, cameras, -1); }},
        {"a huge room table", [&](Bytes& b) { PutS32(b, rooms, 0x7FFFFFFF); }},
        {"more rooms than the game has", [&](Bytes& b) { PutS32(b, rooms, 3); }},
        {"an instance of no object", [&](Bytes& b) { PutS32(b, knightAt + 8, 999); }},
        {"a huge variable count", [&](Bytes& b) { PutS32(b, variables + 4, 0x7FFFFFFF); }},
        {"a variable slot id beyond the names", [&](Bytes& b) { PutS32(b, variables + 8, 100000 + Variable_NameCount()); }},
        {"a negative variable slot id", [&](Bytes& b) { PutS32(b, variables + 8, -2); }},
        {"a value of no known kind", [&](Bytes& b) { PutS32(b, variables + 12, 0x123456); }},
        {"more virtual keys than slots", [&](Bytes& b) { PutS32(b, keys + 4, 129); }},
        {"a virtual key slot beyond the table", [&](Bytes& b) { PutS16(b, keys + 8 + 5 * 44 + 2, 128); }},
        {"a negative virtual key slot", [&](Bytes& b) { PutS16(b, keys + 8 + 2, -1); }},
        {"the last byte missing", [](Bytes& b) { b.pop_back(); }},
    };
    for (const auto& c : cases) {
        Bytes bytes = saved;
        c.damage(bytes);
        EXPECT_FALSE(LoadBytes(bytes)) << c.what;
        EXPECT_EQ(State(), before) << c.what;
    }
    // The undamaged stream still loads.
    EXPECT_TRUE(LoadBytes(saved));
    EXPECT_EQ(State(), before);
}

TEST_F(SaveGameTest, AStreamCutAnywhereIsRefusedWithoutChange) {
    const Bytes saved = SavedBytes();
    const std::string before = State();
    for (size_t length = 1; length < saved.size(); ++length) {
        const Bytes cut(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_FALSE(LoadBytes(cut)) << length;
        ASSERT_EQ(State(), before) << length;
    }
}

TEST_F(SaveGameTest, AGlobalCountOfAnotherGameIsReportedAndNothingLoads) {
    Bytes bytes = SavedBytes();
    PutS32(bytes, kGlobalCountAt, 4);
    const std::string before = State();
    g_GameScore.score = 1;
    const std::string changed = State();
    EXPECT_FALSE(LoadBytes(bytes));
    EXPECT_NE(output.find("Save game format has changed"), std::string::npos) << output;
    // Not even the run state read before the globals is applied; the report
    // itself may end the game as any runtime error does.
    PendingRoom = PENDING_ROOM_NONE;
    EXPECT_EQ(State(), changed);
    EXPECT_NE(State(), before);
}

TEST_F(SaveGameTest, AnInputBlockOfAnotherVersionLoadsTheRestAndKeepsTheKeys) {
    Bytes bytes = SavedBytes();
    PutS32(bytes, bytes.size() - kKeyBlockBytes, 851);
    g_GameScore.score = 1;
    g_VirtualKeys[3].left = 77;
    EXPECT_FALSE(LoadBytes(bytes));
    EXPECT_EQ(g_GameScore.score, 10);
    EXPECT_EQ(g_VirtualKeys[3].left, 77);
}

}  // namespace
