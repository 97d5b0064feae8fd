// Pad state: the pad table, value updates with their edges, thresholds and
// dead zones, and the connect and lost events.
#include "Files/IO/Gamepad_Class.h"

#include "Files/Base/Console.h"
#include "Files/IO/GamepadMapping.h"
#include "Files/Networking/Networking.h"
#include "Files/Support/Support_DSTables.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Holds the last two samples of each pad and answers button, axis and hat queries from them. A
// driver sizes a pad, feeds it through SetValues once per frame, and edges come from comparing the
// previous sample with the current one. Thresholds and dead zones apply when a value is read, so
// changing them affects samples already stored. The table holds plain pointers, and a pad's
// mapping is either borrowed from the database or its own, told apart by the mapping's
// ownedByDatabase flag.
constexpr int32_t GAMEPAD_SYSTEM_EVENT_KIND = 75;
constexpr size_t GAMEPAD_DESCRIPTION_LENGTH = 512;

std::vector<CGamepad*> s_pads;

// Linear search by pointer; a pad not in the table gives -1, which SetConnected then posts as
// pad_index.
int SlotOf(const CGamepad* pad) {
    for (size_t i = 0; i < s_pads.size(); ++i)
        if (s_pads[i] == pad) return static_cast<int>(i);
    return -1;
}

void PostPadEvent(const char* type, int slot) {
    const int32_t map =
        DS_CreateMapWithPairs(2, "event_type", 0.0, type, "pad_index", static_cast<double>(slot), nullptr);
    Async_PostEvent(map, GAMEPAD_SYSTEM_EVENT_KIND);
}

template <typename T>
void ResizeKeeping(std::vector<T>& values, int count) {
    // Shrinking drops the tail, growing appends zeros, and the values that remain keep their
    // indices.
    values.resize(static_cast<size_t>(std::max(count, 0)), T{});
}

// Half of an axis as a button value: never negative, 0 inside the dead zone.
float HalfAxis(float v, bool negative, float deadZone) {
    // Both comparisons are strict, so a value exactly at the dead zone reads 0. The result is not
    // rescaled: -0.6 with dead zone 0.2 gives 0.6 for the negative half and 0 for the positive
    // one.
    if (negative) return v < -deadZone ? std::fabs(v) : 0.0f;
    return v > deadZone ? v : 0.0f;
}

}  // namespace

CGamepad::CGamepad(int buttons, int axes) { Resize(buttons, axes); }

CGamepad::~CGamepad() {
    GamepadMapping_FreeUnowned(m_mapping);
    for (GamepadOption& option : m_options) RValue_Free(&option.value);
}

void CGamepad::Resize(int buttons, int axes) { ResizeAll(buttons, axes, m_hatCount); }

void CGamepad::ResizeAll(int buttons, int axes, int hats) {
    m_buttonCount = std::max(buttons, 0);
    m_axisCount = std::max(axes, 0);
    m_hatCount = std::max(hats, 0);
    // Previous and current arrays must keep equal lengths, because ReadButton checks an index once
    // against the count and then uses it in either array.
    ResizeKeeping(m_previousButtons, m_buttonCount);
    ResizeKeeping(m_currentButtons, m_buttonCount);
    ResizeKeeping(m_previousAxes, m_axisCount);
    ResizeKeeping(m_currentAxes, m_axisCount);
    ResizeKeeping(m_previousHats, m_hatCount);
    ResizeKeeping(m_currentHats, m_hatCount);
}

// Hats shift here, buttons and axes in the two-array overload, so each call moves every kind on by
// one sample. The arrays passed must hold at least as many elements as the pad's counts.
void CGamepad::SetValues(const float* buttons, const float* axes, const int32_t* hats) {
    m_previousHats = m_currentHats;
    if (hats != nullptr) std::copy(hats, hats + m_hatCount, m_currentHats.begin());
    SetValues(buttons, axes);
}

void CGamepad::SetValues(const float* buttons, const float* axes) {
    // The shift happens even for a null array. The current values then stay and equal the previous
    // ones, so a held button gives no further edge.
    m_previousButtons = m_currentButtons;
    m_previousAxes = m_currentAxes;
    if (buttons != nullptr) std::copy(buttons, buttons + m_buttonCount, m_currentButtons.begin());
    if (axes != nullptr) std::copy(axes, axes + m_axisCount, m_currentAxes.begin());
}

void CGamepad::ClearValues() {
    for (auto* values : {&m_previousButtons, &m_currentButtons, &m_previousAxes, &m_currentAxes})
        std::fill(values->begin(), values->end(), 0.0f);
    std::fill(m_previousHats.begin(), m_previousHats.end(), 0);
    std::fill(m_currentHats.begin(), m_currentHats.end(), 0);
    // Emptying the name turns the entry into a free one that FindOption skips, so options do not
    // survive a disconnect.
    for (GamepadOption& option : m_options) {
        option.name.clear();
        option.changed = false;
        RValue_Free(&option.value);
    }
}

void CGamepad::SetConnected(bool connected) {
    const bool was = m_connected;
    m_connected = connected;
    // The flag is already updated when the event is posted, and repeating the same state posts
    // nothing.
    if (was != connected) PostPadEvent(connected ? "gamepad discovered" : "gamepad lost", SlotOf(this));
    if (!connected) ClearValues();
}

void CGamepad::SetDescription(const char* text) {
    if (text == nullptr) return;
    // Reads at most 512 bytes, so longer text is cut and a missing terminator within that span
    // does no harm.
    const std::string copy(text, strnlen(text, GAMEPAD_DESCRIPTION_LENGTH));
    if (copy != m_description) m_description = copy;
}

void CGamepad::SetGUIDText(const char* guid) { m_guid = guid ? guid : ""; }

void CGamepad::SetGUIDAndMapping(const uint8_t guid[16]) {
    // Frees only a mapping of the pad's own. The one found next is borrowed from the database and
    // must not be freed by the pad.
    GamepadMapping_FreeUnowned(m_mapping);
    m_guid = GamepadMapping_FormatGUID(guid);
    m_mapping = GamepadMapping_FindByGUID(guid);
    if (m_mapping == nullptr) g_RunnerConsole->Output("No gamepad mapping found for GUID %s\n", m_guid.c_str());
}

namespace {

int32_t HalfAxisIndex(int32_t code) {
    // Strips the flag bits to leave the axis index: 0x3002 (other kind, negative half) gives 2.
    // The invert bit is not stripped, so a code carrying it fails the range check.
    return code & ~(GAMEPAD_CODE_OTHER_KIND | GAMEPAD_CODE_NEGATIVE | GAMEPAD_CODE_HALF_SPARE);
}

}  // namespace

bool CGamepad::ButtonCodeInRange(int32_t code) const {
    if (code & GAMEPAD_CODE_OTHER_KIND) return HalfAxisIndex(code) >= 0 && HalfAxisIndex(code) < m_axisCount;
    return code >= 0 && code < m_buttonCount;
}

float CGamepad::ReadButton(int32_t code, const std::vector<float>& buttons, const std::vector<float>& axes) const {
    if (!ButtonCodeInRange(code)) return 0.0f;
    if (code & GAMEPAD_CODE_OTHER_KIND)
        return HalfAxis(axes[HalfAxisIndex(code)], (code & GAMEPAD_CODE_NEGATIVE) != 0, axisDeadZone);
    return buttons[code];
}

// A code outside the pad's arrays is never down, not even at threshold 0.
bool CGamepad::ButtonDown(int32_t code) const {
    return ButtonCodeInRange(code) && ReadButton(code, m_currentButtons, m_currentAxes) >= buttonThreshold;
}

bool CGamepad::ButtonPressed(int32_t code) const {
    // An edge needs both samples: with threshold 0.5, going from 0.4 to 0.7 is a press, and 0.7 to
    // 0.8 is not.
    return ButtonCodeInRange(code) && ReadButton(code, m_currentButtons, m_currentAxes) >= buttonThreshold &&
           ReadButton(code, m_previousButtons, m_previousAxes) < buttonThreshold;
}

bool CGamepad::ButtonReleased(int32_t code) const {
    return ButtonCodeInRange(code) && ReadButton(code, m_previousButtons, m_previousAxes) >= buttonThreshold &&
           ReadButton(code, m_currentButtons, m_currentAxes) < buttonThreshold;
}

float CGamepad::ButtonValue(int32_t code) const { return ReadButton(code, m_currentButtons, m_currentAxes); }

float CGamepad::AxisValue(int32_t code) const {
    if (code & GAMEPAD_CODE_OTHER_KIND) {
        const int32_t button = code & ~GAMEPAD_CODE_OTHER_KIND;
        return button >= 0 && button < m_buttonCount ? m_currentButtons[button] : 0.0f;
    }
    const int32_t axis = code & ~GAMEPAD_CODE_INVERT;
    if (axis < 0 || axis >= m_axisCount) return 0.0f;
    const float v = m_currentAxes[axis];
    const float sign = (code & GAMEPAD_CODE_INVERT) ? -1.0f : 1.0f;
    const float dz = axisDeadZone;
    if (dz <= 0.0f) return sign * v;
    // Beyond the dead zone the rest of the range is stretched to start at 0, avoiding a jump at
    // the edge: -0.6 with dead zone 0.2 gives -(0.6 - 0.2) / 0.8 = -0.5.
    if (std::fabs(v) < dz) return 0.0f;
    const float s = v >= 0.0f ? 1.0f : -1.0f;
    // Returns full deflection here, since the division below would be by zero at a dead zone of 1.
    if (dz >= 1.0f) return sign * s;
    return sign * s * (std::fabs(v) - dz) / (1.0f - dz);
}

int32_t CGamepad::HatValue(int hat) const { return hat >= 0 && hat < m_hatCount ? m_currentHats[hat] : 0; }

void CGamepad::SetVibration(float left, float right) {
    m_vibrationLeft = std::clamp(left, 0.0f, 1.0f);
    m_vibrationRight = std::clamp(right, 0.0f, 1.0f);
}

void CGamepad::RemoveMapping() {
    GamepadMapping_FreeUnowned(m_mapping);
    m_mapping = nullptr;
}

void CGamepad::TestMapping(const char* line) {
    RemoveMapping();
    m_mapping = GamepadMapping_Parse(line);
}

void CGamepad::KeepCopyOfMapping() {
    if (m_mapping == nullptr) return;
    // The original is not freed here: its releaser still holds it and frees it after this copy.
    // Clearing the link and the owner flag below makes the copy the pad's own to free.
    m_mapping = new GamepadMapping(*m_mapping);
    m_mapping->next = nullptr;
    m_mapping->ownedByDatabase = false;
}

std::string CGamepad::GetMapping() const { return GamepadMapping_ToString(m_mapping); }

GamepadOption* CGamepad::FindOption(const char* name) {
    if (name == nullptr) return nullptr;
    for (GamepadOption& option : m_options)
        if (!option.name.empty() && strcasecmp(option.name.c_str(), name) == 0) return &option;
    return nullptr;
}

bool CGamepad::SetOption(const char* name, const RValue* value) {
    GamepadOption* option = FindOption(name);
    if (option == nullptr || value == nullptr) return false;
    // The old value is released before the copy overwrites it.
    RValue_Free(&option->value);
    RValue_CopyInto(&option->value, value);
    option->changed = true;
    return true;
}

int Gamepad_Count() { return static_cast<int>(s_pads.size()); }

CGamepad* Gamepad_Get(int slot) {
    return slot >= 0 && slot < Gamepad_Count() ? s_pads[static_cast<size_t>(slot)] : nullptr;
}

void Gamepad_Set(int slot, CGamepad* pad) {
    if (slot >= 0 && slot < Gamepad_Count()) s_pads[static_cast<size_t>(slot)] = pad;
}

void Gamepad_SetCount(int count) {
    g_RunnerConsole->Output("Attempting to set gamepadcount to %d\n", count);
    Gamepad_ResizeTable(count);
}

void Gamepad_ResizeTable(int count) {
    // New slots are null, and a negative count empties the table.
    if (count != Gamepad_Count()) s_pads.resize(static_cast<size_t>(std::max(count, 0)), nullptr);
}

// Must run before the released mappings are freed, because each copy is read from the original.
void Gamepad_KeepCopiesOfMappings(const std::vector<GamepadMapping*>& released) {
    for (CGamepad* pad : s_pads)
        if (pad != nullptr && std::find(released.begin(), released.end(), pad->Mapping()) != released.end())
            pad->KeepCopyOfMapping();
}

// SetConnected posts only on a change; this announces pads that are already connected, without
// touching their state.
void Gamepad_ReportConnected() {
    for (int slot = 0; slot < Gamepad_Count(); ++slot)
        if (s_pads[static_cast<size_t>(slot)] != nullptr && s_pads[static_cast<size_t>(slot)]->IsConnected())
            PostPadEvent("gamepad discovered", slot);
}

int32_t Gamepad_ButtonCode(int32_t value) {
    // The two ranges join into indices 0..27: 0x8010 gives 15 and 0x801F gives 16. The axis
    // constants lie in the gap between them.
    if (value >= 0x8001 && value <= 0x8010) return value - 0x8001;
    if (value >= 0x801F && value <= 0x802A) return value - 0x801F + 16;
    return value;
}

int32_t Gamepad_AxisCode(int32_t value) {
    if (value >= 0x8011 && value <= 0x8014) return value - 0x8011;
    return value;
}
