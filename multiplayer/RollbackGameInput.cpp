// Rollback input definitions, the local record and the per-player struct.
#include "multiplayer/RollbackGameInput.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/StructInit.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/IO.h"
#include "Files/IO/InputMapping.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Table.h"
#include "multiplayer/RollbackConstants.h"
#include "multiplayer/RollbackGameStateBytes.h"

namespace {

// One label and source code pair. Packing walks the pairs in s_definition and adds up WidthOf to
// find each bit position, and unpacking repeats the same walk, so neither the order nor a width
// may change between writing a record and reading it. Several entries may share a label; their
// values are then merged in the script struct.
struct InputEntry {
    std::string label;
    int32_t code;
};

// Kept sorted by code and replaced together with s_inputSize, because the bit layout follows from
// the entries and the size must cover it.
std::vector<InputEntry> s_definition;
// Keyed by player id. Mock entries are never packed; RollbackInput_BuildStruct reads their devices
// directly.
std::map<int32_t, std::vector<InputEntry>> s_mocks;
// Bytes in one player's record, not in the records of all players.
int32_t s_inputSize = 0;
int32_t s_players = 0;
std::vector<uint8_t> s_local;
// The flat buffers hold the players' records back to back: with 2-byte records, player 3 starts at
// byte 6.
std::vector<uint8_t> s_currentAll;
std::vector<uint8_t> s_previousAll;
// Per-player copies cut from the flat buffers by RollbackInput_Rotate; these are what the script
// struct is built from.
std::vector<std::vector<uint8_t>> s_current;
std::vector<std::vector<uint8_t>> s_previous;

bool IsMouseButton(int32_t code) { return code >= 1 && code <= 5; }
// The gap in the range leaves out 32775 and 32776, which IsTrigger takes because they carry an
// amount and not a single bit.
bool IsGamepadButton(int32_t code) {
    return (code >= 32769 && code <= 32774) || (code >= 32777 && code <= 32784);
}
bool IsTrigger(int32_t code) { return code == 32775 || code == 32776; }
bool IsAxis(int32_t code) { return code >= 32785 && code <= 32788; }
bool IsRoomMouse(int32_t code) { return code == 40960 || code == 40961; }
bool IsWindowMouse(int32_t code) { return code == 40962 || code == 40963; }

// The number of bits a source takes in the record. Keys, mouse buttons, gamepad buttons and the
// codes 40964 and 40965 fall through to a single bit.
int32_t WidthOf(int32_t code) {
    if (IsTrigger(code)) return kRollbackBitsBelow250;
    if (IsAxis(code)) return kRollbackBitsBelow500;
    if (IsRoomMouse(code)) return 32;
    if (IsWindowMouse(code)) return kRollbackBitsBelow16000;
    return 1;
}

// The first connected gamepad, or null.
CGamepad* FirstPad() {
    // The lowest connected slot wins, and the scan is repeated on each call, so the chosen pad can
    // change when one is plugged in or pulled out.
    for (int slot = 0; slot < Gamepad_Count(); ++slot) {
        CGamepad* pad = Gamepad_Get(slot);
        if (pad != nullptr && pad->IsConnected()) return pad;
    }
    return nullptr;
}

uint32_t Clamped(double value, uint32_t most) {
    // Written as a negated comparison so that NaN also gives 0 and never reaches the integer cast.
    if (!(value > 0)) return 0;
    return value > most ? most : static_cast<uint32_t>(value);
}

// The packed value of one source now; a gamepad source is 0 while no pad
// is connected.
uint32_t SourceValue(int32_t code) {
    // Tested before the keyboard, since codes 1 to 5 also lie within the 0 to 255 key range at the
    // end.
    if (IsMouseButton(code)) return IO_MouseDown(code, 0) ? 1 : 0;
    if (IsGamepadButton(code) || IsTrigger(code) || IsAxis(code)) {
        CGamepad* pad = FirstPad();
        if (pad == nullptr) return 0;
        if (IsGamepadButton(code)) return pad->ButtonDown(Gamepad_ButtonCode(code)) ? 1 : 0;
        // Scales 0..1 to whole steps of 1/250, dropping the fraction: 0.5 gives 125, which unpacks
        // as 125 / 250 = 0.5. The clamp matters because PutBits silently drops bits above the
        // field's width.
        if (IsTrigger(code)) return Clamped(static_cast<int32_t>(pad->ButtonValue(Gamepad_ButtonCode(code)) * 250), 250);
        // Shifts -1..1 to 0..500: -1 gives 0, a centred axis 250 and 1 gives 500.
        // RollbackInput_BuildStruct reverses it, 250 / 500 * 2 - 1 = 0.
        return Clamped(static_cast<int32_t>((pad->AxisValue(Gamepad_AxisCode(code)) + 1) * 500 * 0.5), 500);
    }
    // Room coordinates can be negative. Going through int32_t keeps the sign in the 32 bits, so -5
    // is stored as 0xFFFFFFFB and comes back as -5.
    if (code == 40960)
        return static_cast<uint32_t>(static_cast<int32_t>(Input_WindowToRoomX(static_cast<float>(g_InputState.windowMouseX), 0)));
    if (code == 40961)
        return static_cast<uint32_t>(static_cast<int32_t>(Input_WindowToRoomY(0, static_cast<float>(g_InputState.windowMouseY))));
    // The mask keeps the low 14 bits, that is 0 to 16383.
    if (code == 40962) return static_cast<uint32_t>(g_InputState.windowMouseX) & 0x3FFF;
    if (code == 40963) return static_cast<uint32_t>(g_InputState.windowMouseY) & 0x3FFF;
    if (code == 40964) return IO_WheelUp(0) ? 1 : 0;
    if (code == 40965) return IO_WheelDown(0) ? 1 : 0;
    // The conditional covers the whole && chain, so a code outside 0 to 255 gives 0 without asking
    // the keyboard.
    return code >= 0 && code <= 255 && IO_KeyDown(code) ? 1 : 0;
}

// Most significant bit first, from bit `first` of the record.
void PutBits(uint8_t* record, int32_t first, int32_t width, uint32_t value) {
    // The value goes in from its top bit, while positions within a byte count from the lowest bit.
    // Value 5 in 3 bits from bit 6 sets bit 6 of byte 0, leaves bit 7 clear and sets bit 0 of byte
    // 1.
    for (int32_t i = 0; i < width; ++i) {
        int32_t bit = first + i;
        bool on = ((value >> (width - 1 - i)) & 1u) != 0;
        // Bits are only ever switched on, so the record must be zeroed before it is packed.
        if (on) record[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
    }
}

// The inverse of PutBits: the first bit read ends up as the highest. The result is unsigned, so a
// caller that needs a sign casts it.
uint32_t GetBits(const uint8_t* record, int32_t first, int32_t width) {
    uint32_t value = 0;
    for (int32_t i = 0; i < width; ++i) {
        int32_t bit = first + i;
        value = value << 1 | ((record[bit / 8] >> (bit % 8)) & 1u);
    }
    return value;
}

void SizeTo(std::vector<uint8_t>& bytes, size_t size) {
    // Zeroes the bytes only when the size changes; at the same size the old contents stay.
    if (bytes.size() != size) bytes.assign(size, 0);
}

// The struct's set members in member order with their names.
template <typename Visit>
void ForEachMember(ZZObjectBase* object, Visit&& visit) {
    ObjectMemberMap* map = object->members;
    if (map == nullptr) return;
    for (uint32_t i = 0; i < map->Capacity(); ++i) {
        const ObjectMemberMap::Entry entry = map->EntryAt(i);
        // Passes over empty slots of the map and members that hold no set value.
        if (entry.hash == 0 || entry.value == nullptr || RValue_IsUnset(entry.value)) continue;
        const char* name = Variable_GetName(vm::SCOPE_SELF, entry.key);
        visit(name != nullptr ? name : "", entry.value);
    }
}

// Sets a real member unless the member already holds a non-zero value.
void SetFirstNonZero(ZZObjectBase* object, const std::string& name, double value) {
    // Merges entries that share a label. With jump bound to 32 and 38, holding either key leaves
    // jump at 1, because a later 0 does not replace it. For analogue sources the first non-zero
    // value in code order wins.
    RValue* existing = object->FindMember(name.c_str());
    if (existing != nullptr && RValue_ToReal(existing) != 0) return;
    object->AddReal(name.c_str(), value);
}

}  // namespace

bool RollbackInput_Define(ZZObjectBase* definition) {
    if (definition == nullptr || definition->members == nullptr) {
        RuntimeError_Report("Empty input definition.");
        return false;
    }
    std::vector<InputEntry> entries;
    std::set<int32_t> used;
    int32_t bits = 0;
    // Adds one source and its width to the running total; an array member calls this once per
    // element, each time under the same label.
    auto add = [&](const std::string& label, int32_t code) {
        if (!used.insert(code).second)
            RuntimeError_Report("Input definition contains constant %d twice which is not allowed.", code);
        bits += WidthOf(code);
        g_RunnerConsole->Output("Pushing '%s' with keycode '%d' to input definition, size %d bits.\n", label.c_str(),
                                code, bits);
        entries.push_back({label, code});
    };
    ForEachMember(definition, [&](const char* name, RValue* value) {
        if (RValue_IsNumber(value)) {
            add(name, RValue_ToInt32(value));
        } else if (RValue_IsArray(value) && value->arr != nullptr) {
            for (int32_t i = 0; i < value->arr->length; ++i) {
                RValue* element = &value->arr->items[i];
                if (!RValue_IsNumber(element)) {
                    RuntimeError_Report("Input definition with label %s is not a real value or array of reals.", name);
                    continue;
                }
                add(name, RValue_ToInt32(element));
            }
        } else {
            RuntimeError_Report("Input definition with label %s is not a real value or array of reals.", name);
        }
    });
    // Rounds up to whole bytes: 12 bits need 2 bytes, 16 also 2, and 17 need 3.
    int32_t size = (bits + 7) / 8;
    // A record holds 30 bytes: a longer definition would overrun it.
    if (size > kRollbackInputMaxBytes) {
        RuntimeError_Report("rollback_define_input: the input definition needs %d bytes, more than the %d an input "
                            "holds.",
                            size, kRollbackInputMaxBytes);
        return false;
    }
    // Sorting by code makes the record layout independent of the order of the struct's members, so
    // two definitions with the same codes pack alike.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const InputEntry& a, const InputEntry& b) { return a.code < b.code; });
    // The old definition is replaced only here, after the size check, so a refused one leaves both
    // the entries and the size as they were.
    s_definition = std::move(entries);
    s_inputSize = size;
    return true;
}

void RollbackInput_DefineMock(int32_t playerId, ZZObjectBase* definition) {
    if (definition == nullptr || definition->members == nullptr) {
        RuntimeError_Report("Empty mock input definition for player_id %d.", playerId);
        return;
    }
    std::vector<InputEntry> entries;
    ForEachMember(definition, [&](const char* name, RValue* value) {
        if (!RValue_IsNumber(value)) RuntimeError_Report("Mock definition contains non-real value.");
        int32_t code = RValue_ToInt32(value);
        g_RunnerConsole->Output("Pushing '%s' with keycode '%d' to mock input definition for player_id %d.\n", name,
                                code, playerId);
        entries.push_back({name, code});
    });
    // Replaces an earlier mock definition for the same player. The entries stay in member order,
    // as no bit layout depends on them.
    s_mocks[playerId] = std::move(entries);
}

void RollbackInput_SetDefault() {
    // Keeps a definition already made. One that was accepted without any entries counts as none,
    // so the default then applies.
    if (!s_definition.empty()) return;
    static const InputEntry kDefault[] = {{"w", 87},      {"a", 65},     {"s", 83},    {"d", 68},
                                          {"z", 90},      {"x", 88},     {"c", 67},    {"space", 32},
                                          {"up", 38},     {"left", 37},  {"down", 40}, {"right", 39}};
    s_definition.assign(std::begin(kDefault), std::end(kDefault));
    std::stable_sort(s_definition.begin(), s_definition.end(),
                     [](const InputEntry& a, const InputEntry& b) { return a.code < b.code; });
    // Twelve keys of one bit each make 12 bits, rounded up to 2 bytes.
    s_inputSize = 2;
}

int32_t RollbackInput_Size() { return s_inputSize; }

// Sizes the buffers from the current record size, so it has to run again after the definition
// changes and before records are rotated or read. Records whose size stays the same keep their
// contents.
void RollbackInput_Resize(int32_t players) {
    if (players < 0) players = 0;
    s_players = players;
    size_t size = static_cast<size_t>(s_inputSize);
    SizeTo(s_local, size);
    s_current.resize(static_cast<size_t>(players));
    s_previous.resize(static_cast<size_t>(players));
    for (auto& record : s_current) SizeTo(record, size);
    for (auto& record : s_previous) SizeTo(record, size);
    SizeTo(s_currentAll, size * static_cast<size_t>(players));
    SizeTo(s_previousAll, size * static_cast<size_t>(players));
}

// Samples the devices into the shared local record. The returned reference points at that record,
// which the next call overwrites.
const std::vector<uint8_t>& RollbackInput_ReadLocal() {
    SizeTo(s_local, static_cast<size_t>(s_inputSize));
    // Needed because PutBits cannot clear a bit: without it a released key would stay down.
    std::fill(s_local.begin(), s_local.end(), 0);
    int32_t bit = 0;
    for (const InputEntry& entry : s_definition) {
        int32_t width = WidthOf(entry.code);
        if (bit + width > s_inputSize * 8) break;
        PutBits(s_local.data(), bit, width, SourceValue(entry.code));
        bit += width;
    }
    return s_local;
}

// Handed out writable: the caller puts the frame's records here before RollbackInput_Rotate splits
// them by player.
std::vector<uint8_t>& RollbackInput_CurrentAll() { return s_currentAll; }
std::vector<uint8_t>& RollbackInput_PreviousAll() { return s_previousAll; }

// Makes the flat buffers the per-player pair, then moves current to previous. Run it once per
// frame with the new input in place: a second run on the same input makes both records equal, and
// the pressed and released members drop to 0.
void RollbackInput_Rotate() {
    size_t size = static_cast<size_t>(s_inputSize);
    for (int32_t i = 0; i < s_players; ++i) {
        size_t at = static_cast<size_t>(i) * size;
        // The flat buffers can be changed through the references given out, so copying stops at
        // the first player whose slice would pass the end of either.
        if (at + size > s_currentAll.size() || at + size > s_previousAll.size()) break;
        memcpy(s_previous[i].data(), s_previousAll.data() + at, size);
        memcpy(s_current[i].data(), s_currentAll.data() + at, size);
    }
    // Must come after the copies; done earlier, s_previous would receive the current frame's
    // input.
    s_previousAll = s_currentAll;
}

// The definition, the record size and the flat buffers survive. With the player count at 0,
// RollbackInput_BuildStruct rejects each id until RollbackInput_Resize runs again.
void RollbackInput_Clear() {
    s_mocks.clear();
    s_current.clear();
    s_previous.clear();
    s_players = 0;
}

void RollbackInput_BuildStruct(RValue* out, int32_t playerId, bool withMock) {
    // Created before the range check, so the output is set up even for a rejected id.
    ZZObjectBase* result = Struct_NewPlain(out);
    if (playerId < 0 || playerId >= s_players) {
        RuntimeError_Report("Input player_id %d is out of range.", playerId);
        return;
    }
    const uint8_t* now = s_current[playerId].data();
    const uint8_t* before = s_previous[playerId].data();
    int32_t bit = 0;
    for (const InputEntry& entry : s_definition) {
        int32_t width = WidthOf(entry.code);
        if (bit + width > s_inputSize * 8) break;
        uint32_t packed = GetBits(now, bit, width);
        if (width == 1) {
            // Edges come from comparing two records and not from the device, so running a frame
            // again with the same records gives the same result: now 1 and before 0 is pressed,
            // now 0 and before 1 is released.
            uint32_t was = GetBits(before, bit, 1);
            SetFirstNonZero(result, entry.label, packed);
            SetFirstNonZero(result, entry.label + "_pressed", packed && !was ? 1 : 0);
            SetFirstNonZero(result, entry.label + "_released", !packed && was ? 1 : 0);
        } else if (IsAxis(entry.code)) {
            SetFirstNonZero(result, entry.label, packed / 500.0 * 2 - 1);
        } else if (IsTrigger(entry.code)) {
            SetFirstNonZero(result, entry.label, packed / 250.0);
        } else {
            // Mouse coordinates; the cast brings back the sign of a 32-bit room position.
            SetFirstNonZero(result, entry.label, static_cast<int32_t>(packed));
        }
        bit += width;
    }
    // From here on the values come from the live local devices, not from the records, and are
    // added after the packed ones without the non-zero test.
    if (!withMock) return;
    auto mock = s_mocks.find(playerId);
    if (mock == s_mocks.end()) return;
    for (const InputEntry& entry : mock->second) {
        const char* label = entry.label.c_str();
        std::string pressed = entry.label + "_pressed", released = entry.label + "_released";
        int32_t code = entry.code;
        if (IsMouseButton(code)) {
            result->AddBool(label, IO_MouseDown(code, 0));
            result->AddBool(pressed.c_str(), IO_MousePressed(code, 0));
            result->AddBool(released.c_str(), IO_MouseReleased(code, 0));
        } else if (code == 40960) {
            result->AddInt(label, static_cast<int32_t>(Input_WindowToRoomX(static_cast<float>(g_InputState.windowMouseX),
                                                                           static_cast<float>(g_InputState.windowMouseY))));
        } else if (code == 40961) {
            result->AddInt(label, static_cast<int32_t>(Input_WindowToRoomY(static_cast<float>(g_InputState.windowMouseX),
                                                                           static_cast<float>(g_InputState.windowMouseY))));
        } else if (code == 40962) {
            result->AddInt(label, g_InputState.windowMouseX);
        } else if (code == 40963) {
            result->AddInt(label, g_InputState.windowMouseY);
        } else if (IsGamepadButton(code) || IsAxis(code) || IsTrigger(code)) {
            CGamepad* pad = FirstPad();
            // With no pad connected the mock adds nothing, and the label keeps whatever the packed
            // input gave it.
            if (pad == nullptr) continue;
            if (IsGamepadButton(code)) {
                int32_t mapped = Gamepad_ButtonCode(code);
                result->AddBool(label, pad->ButtonDown(mapped));
                result->AddBool(pressed.c_str(), pad->ButtonPressed(mapped));
                result->AddBool(released.c_str(), pad->ButtonReleased(mapped));
            } else if (IsAxis(code)) {
                result->AddReal(label, pad->AxisValue(Gamepad_AxisCode(code)));
            } else {
                result->AddReal(label, pad->ButtonValue(Gamepad_ButtonCode(code)));
            }
        } else {
            // The key functions are asked only for codes 0 to 255; other codes that get here yield
            // false for all three members.
            bool inRange = code >= 0 && code <= 255;
            result->AddBool(label, inRange && IO_KeyDown(code));
            result->AddBool(pressed.c_str(), inRange && IO_KeyPressed(code));
            result->AddBool(released.c_str(), inRange && IO_KeyReleased(code));
        }
    }
}

PlayerPrefsRecord RollbackPrefs_FromValue(const RValue* value) {
    PlayerPrefsRecord record;
    std::vector<uint8_t> bytes = Rollback_EncodeValue(value);
    // A value that does not fit is kept out of the record whole: its length
    // still tells the session it is too large.
    record.length = static_cast<uint32_t>(bytes.size());
    record.valid = 1;
    if (bytes.size() <= sizeof record.data) memcpy(record.data, bytes.data(), bytes.size());
    return record;
}

void RollbackPrefs_ToValue(const PlayerPrefsRecord& record, RValue* out) {
    // A length above the capacity means the bytes were never copied in, so the value is decoded
    // from zero bytes and not from beyond the array.
    size_t length = record.length <= sizeof record.data ? record.length : 0;
    Rollback_DecodeValue(record.data, length, out);
}

// The map's operator[] adds a default entry for an unknown id, so calling this is enough to make
// later lookups find that player.
UserInfo& RollbackPlayerInfo_Get(int32_t playerId) { return g_Rollback.userInfo[playerId]; }

void RollbackPlayerInfo_AddLocal(int32_t playerId, bool isGuest) {
    UserInfo& info = RollbackPlayerInfo_Get(playerId);
    info.name = "player " + std::to_string(playerId);
    info.avatarUrl.clear();
    info.status = "JOINED";
    info.guest = isGuest;
    info.userId.clear();
    int32_t sprite = Sprite_New();
    info.avatarSprite = Sprite_MakePlaceholder(sprite);
}

void RollbackPlayerInfo_BuildStruct(RValue* out, int32_t playerId) {
    ZZObjectBase* result = Struct_NewPlain(out);
    if (playerId < 0 || playerId >= s_players) {
        RuntimeError_Report("Info player_id %d is out of range.", playerId);
        return;
    }
    // Uses find so that asking about an unknown player does not create an entry, which would hide
    // the fallback below on the next call.
    auto found = g_Rollback.userInfo.find(playerId);
    if (found != g_Rollback.userInfo.end()) {
        const UserInfo& info = found->second;
        result->AddString("player_name", info.name.c_str());
        result->AddString("player_avatar_url", info.avatarUrl.c_str());
        result->AddInt("player_avatar_sprite", info.avatarSprite);
        result->AddString("player_type", info.guest ? "Guest" : "User");
        result->AddString("player_user_id", info.userId.c_str());
        return;
    }
    // Without stored information, a single player or a sync test still gets a name, such as "local
    // player 0", but none of the other members.
    if (s_players == 1 || g_Rollback.sessionKind == kSessionSyncTest)
        result->AddString("player_name", ("local player " + std::to_string(playerId)).c_str());
    else
        RuntimeError_Report("Failed to get user info for player_id %d.", playerId);
}
