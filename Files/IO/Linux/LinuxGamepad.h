#pragma once
// The Linux gamepad driver: reads pads straight from the kernel's event
// devices "/dev/input/event0" to "/dev/input/event31", one slot per node and
// pad table slot, and maps them to the standard layout.
#include <cstdint>
#include <string>
#include <vector>

class CGamepad;
struct GamepadMapping;

constexpr int LINUX_GAMEPAD_SLOTS = 32;
constexpr int LINUX_GAMEPAD_KEY_CODES = 767;
constexpr int LINUX_GAMEPAD_ABS_CODES = 63;
constexpr int LINUX_GAMEPAD_MAX_HATS = 4;

struct LinuxAxisCorrection {
    bool used = false;
    int32_t c0 = 0;  // twice the bottom of the flat zone
    int32_t c1 = 0;  // twice its top
    int32_t c2 = 0;  // 2^28 over the range outside the flat zone
};

struct LinuxGamepadDevice {
    int fd = -1;
    std::string path;
    std::string name;
    uint8_t guid[16] = {};
    bool isJoystick = false;
    // The probe turned the device down: its descriptor is closed again, and
    // the slot only watches for its node to go before trying it afresh.
    bool rejected = false;
    bool axesPolled = false;
    int buttonCount = 0;
    int axisCount = 0;
    int hatCount = 0;
    int32_t hatPositions[LINUX_GAMEPAD_MAX_HATS][2] = {};
    int16_t keyMap[LINUX_GAMEPAD_KEY_CODES] = {};   // raw button per key code, -1 none
    int16_t axisMap[LINUX_GAMEPAD_ABS_CODES] = {};  // raw axis per axis code, -1 none
    LinuxAxisCorrection correction[LINUX_GAMEPAD_ABS_CODES];
    std::vector<uint8_t> buttonStates;  // 0 up, 1 down, 2 repeat
    std::vector<float> axisValues;
    std::vector<int32_t> hatMasks;
};

void LinuxGamepad_Update();
void LinuxGamepad_Shutdown();
void LinuxGamepad_OpenDevice(int slot, CGamepad* pad);
void LinuxGamepad_Probe(LinuxGamepadDevice& device, CGamepad* pad);
void LinuxGamepad_ReadEvents(LinuxGamepadDevice& device);
void LinuxGamepad_ReadAxes(LinuxGamepadDevice& device);
void LinuxGamepad_MapState(CGamepad* pad, const LinuxGamepadDevice& device);
// A raw axis value through its correction, in -32768..32767.
int32_t LinuxGamepad_CorrectAxis(const LinuxAxisCorrection& correction, int32_t value);
LinuxAxisCorrection LinuxGamepad_MakeCorrection(int32_t minimum, int32_t maximum, int32_t flat);
