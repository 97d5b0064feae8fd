#pragma once
// The pad table: one CGamepad per slot, filled once per frame by the
// platform driver and read and configured by the gamepad built-ins.
// Connection changes reach scripts as asynchronous system events.
#include "Files/Code/RValue.h"
#include <cstdint>
#include <string>
#include <vector>

struct GamepadMapping;

// Device codes: a button read with this bit reads half of an axis (the
// negative half with GAMEPAD_CODE_NEGATIVE); an axis read with it reads a
// button; an axis read with GAMEPAD_CODE_INVERT negates the axis.
constexpr int32_t GAMEPAD_CODE_OTHER_KIND = 0x1000;
constexpr int32_t GAMEPAD_CODE_NEGATIVE = 0x2000;
constexpr int32_t GAMEPAD_CODE_HALF_SPARE = 0x4000;
constexpr int32_t GAMEPAD_CODE_INVERT = 0x8000;

// Logical buttons of a mapped pad before the raw buttons it leaves out.
constexpr int GAMEPAD_LOGICAL_BUTTONS = 28;
constexpr int GAMEPAD_LOGICAL_AXES = 4;

struct GamepadOption {
    std::string name;  // empty: a free entry
    RValue value{};
    bool changed = false;
};

class CGamepad {
public:
    CGamepad() = default;
    CGamepad(int buttons, int axes);
    ~CGamepad();
    CGamepad(const CGamepad&) = delete;
    CGamepad& operator=(const CGamepad&) = delete;

    void Resize(int buttons, int axes);
    void ResizeAll(int buttons, int axes, int hats);
    // Current values become the previous ones, the given ones (when not
    // null) the current ones; so edges last exactly one update.
    void SetValues(const float* buttons, const float* axes, const int32_t* hats);
    void SetValues(const float* buttons, const float* axes);
    // Posts "gamepad discovered" or "gamepad lost" when the flag changes;
    // clearing it also clears every value.
    void SetConnected(bool connected);
    bool IsConnected() const { return m_connected; }
    void SetDescription(const char* text);
    const char* Description() const { return m_description.c_str(); }
    void SetGUIDAndMapping(const uint8_t guid[16]);
    const char* GUID() const { return m_guid.empty() ? nullptr : m_guid.c_str(); }
    void SetGUIDText(const char* guid);

    int ButtonCount() const { return m_connected ? m_buttonCount : 0; }
    int AxisCount() const { return m_connected ? m_axisCount : 0; }
    int HatCount() const { return m_connected ? m_hatCount : 0; }
    bool ButtonDown(int32_t code) const;
    bool ButtonPressed(int32_t code) const;
    bool ButtonReleased(int32_t code) const;
    float ButtonValue(int32_t code) const;
    float AxisValue(int32_t code) const;
    int32_t HatValue(int hat) const;

    float buttonThreshold = 0.5f;
    float axisDeadZone = 0.0f;
    void SetVibration(float left, float right);
    float VibrationLeft() const { return m_vibrationLeft; }
    float VibrationRight() const { return m_vibrationRight; }
    // Pad colours drive no light on this platform.
    void SetColour(uint32_t) {}

    GamepadMapping* Mapping() const { return m_mapping; }
    // The database lets go of the pad's mapping: the pad goes on with its own copy.
    void KeepCopyOfMapping();
    void RemoveMapping();
    // Uses the parsed line as the pad's own mapping (none when it does not parse).
    void TestMapping(const char* line);
    std::string GetMapping() const;

    GamepadOption* FindOption(const char* name);
    bool SetOption(const char* name, const RValue* value);

private:
    bool ButtonCodeInRange(int32_t code) const;
    // The button value of a plain code, or the half-axis value of an axis code.
    float ReadButton(int32_t code, const std::vector<float>& buttons, const std::vector<float>& axes) const;
    void ClearValues();

    bool m_connected = false;
    int m_buttonCount = 0;
    int m_axisCount = 0;
    int m_hatCount = 0;
    std::vector<float> m_previousButtons, m_currentButtons;
    std::vector<float> m_currentAxes, m_previousAxes;
    std::vector<int32_t> m_currentHats, m_previousHats;
    GamepadMapping* m_mapping = nullptr;
    std::string m_guid;
    float m_vibrationLeft = 0.0f;
    float m_vibrationRight = 0.0f;
    std::string m_description;
    std::vector<GamepadOption> m_options;
};

// The pad table: slot indices outside 0 .. count - 1 are no pad.
int Gamepad_Count();
CGamepad* Gamepad_Get(int slot);
void Gamepad_Set(int slot, CGamepad* pad);
// Resizes the table (new slots empty), logging the request; never destroys pads.
void Gamepad_SetCount(int count);
// The same without the log line, for the driver's shutdown, which runs
// while the game's own output is still being written.
void Gamepad_ResizeTable(int count);
// Every pad of the table whose mapping is one of these, which the database
// no longer owns, takes its own copy of it.
void Gamepad_KeepCopiesOfMappings(const std::vector<GamepadMapping*>& released);
// Posts "gamepad discovered" for every connected pad, in slot order.
void Gamepad_ReportConnected();

// Script constants to device codes: buttons 0x8001..0x8010 and
// 0x801F..0x802A, axes 0x8011..0x8014; any other value passes unchanged.
int32_t Gamepad_ButtonCode(int32_t value);
int32_t Gamepad_AxisCode(int32_t value);
