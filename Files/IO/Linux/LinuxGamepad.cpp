// The driver's slots and its once-per-frame update: vanished nodes are let
// go, one empty slot is retried per frame, and every accepted device is read
// and handed to its pad through the device's mapping.
#include "Files/IO/Linux/LinuxGamepad.h"

#include "Files/Base/Console.h"
#include "Files/IO/GamepadMapping.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/IO.h"
#include "Files/IO/Linux/EvdevPort.h"
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Mapping inputs of logical buttons 0 to 27: button 8 is "back" and 16 "guide".
constexpr int LOGICAL_BUTTON_INPUTS[GAMEPAD_LOGICAL_BUTTONS] = {0,  1,  2,  3,  4,  5,  6,  7,  28, 9,
                                                                10, 11, 12, 13, 14, 15, 8,  29, 30, 31,
                                                                32, 33, 34, 35, 36, 37, 38, 39};
constexpr int LOGICAL_AXIS_INPUTS[GAMEPAD_LOGICAL_AXES] = {16, 19, 22, 25};

std::unique_ptr<LinuxGamepadDevice> s_devices[LINUX_GAMEPAD_SLOTS];
uint32_t s_frameCounter = 0;

void CloseDevice(LinuxGamepadDevice& device) {
    if (device.fd >= 0) EvdevPort_Current().close(device.fd);
    device.fd = -1;
}

void SetRawValues(CGamepad* pad, const LinuxGamepadDevice& device) {
    std::vector<float> buttons(device.buttonStates.size());
    for (size_t i = 0; i < buttons.size(); ++i) buttons[i] = device.buttonStates[i] != 0 ? 1.0f : 0.0f;
    std::vector<float> axes(device.axisValues.size());
    for (size_t i = 0; i < axes.size(); ++i) axes[i] = (device.axisValues[i] + 1.0f) / 2.0f;
    pad->ResizeAll(device.buttonCount, device.axisCount, device.hatCount);
    pad->SetValues(buttons.data(), axes.data(), device.hatMasks.data());
}

void UpdateSlot(int slot, LinuxGamepadDevice& device, CGamepad* pad) {
    const EvdevPort& port = EvdevPort_Current();
    const bool open = device.fd >= 0 || device.rejected;
    if (!open) {
        if (s_frameCounter % LINUX_GAMEPAD_SLOTS == static_cast<uint32_t>(slot)) LinuxGamepad_OpenDevice(slot, pad);
        return;
    }
    if (port.access(device.path.c_str(), F_OK) != 0) {
        CloseDevice(device);
        device.rejected = false;
        pad->SetConnected(false);
        return;
    }
    if (device.rejected) return;
    if (!pad->IsConnected()) {
        pad->SetGUIDAndMapping(device.guid);
        if (pad->Mapping() != nullptr) pad->SetDescription(pad->Mapping()->name.c_str());
        pad->SetConnected(true);
    }
    LinuxGamepad_ReadEvents(device);
    if (pad->Mapping() != nullptr) {
        LinuxGamepad_MapState(pad, device);
    } else {
        SetRawValues(pad, device);
    }
}

}  // namespace

void LinuxGamepad_Init() {
    LinuxGamepad_Shutdown();
    g_RunnerConsole->Output("GAMEPAD: Initialising Ubuntu support\n");
    s_frameCounter = 0;
    Gamepad_SetCount(LINUX_GAMEPAD_SLOTS);
    for (int slot = 0; slot < LINUX_GAMEPAD_SLOTS; ++slot) {
        s_devices[slot] = std::make_unique<LinuxGamepadDevice>();
        CGamepad* pad = new CGamepad(16, 4);
        Gamepad_Set(slot, pad);
        LinuxGamepad_OpenDevice(slot, pad);
    }
}

void LinuxGamepad_OpenDevice(int slot, CGamepad* pad) {
    if (slot < 0 || slot >= LINUX_GAMEPAD_SLOTS || s_devices[slot] == nullptr || pad == nullptr) return;
    LinuxGamepadDevice& device = *s_devices[slot];
    char path[32];
    std::snprintf(path, sizeof path, "/dev/input/event%d", slot);
    device.path = path;
    device.fd = EvdevPort_Current().open(path, O_RDONLY);
    if (device.fd < 0) return;
    device.axesPolled = false;
    LinuxGamepad_Probe(device, pad);
    // A device that is no pad keeps no descriptor; its slot waits for the node to go.
    if (device.rejected) CloseDevice(device);
}

void LinuxGamepad_Update() {
    ++s_frameCounter;
    for (int slot = 0; slot < LINUX_GAMEPAD_SLOTS; ++slot) {
        CGamepad* pad = Gamepad_Get(slot);
        if (s_devices[slot] != nullptr && pad != nullptr) UpdateSlot(slot, *s_devices[slot], pad);
    }
}

void LinuxGamepad_Shutdown() {
    for (int slot = 0; slot < LINUX_GAMEPAD_SLOTS; ++slot) {
        if (s_devices[slot] != nullptr) CloseDevice(*s_devices[slot]);
        s_devices[slot].reset();
        delete Gamepad_Get(slot);
        Gamepad_Set(slot, nullptr);
    }
    Gamepad_ResizeTable(0);
}

void LinuxGamepad_MapState(CGamepad* pad, const LinuxGamepadDevice& device) {
    const GamepadMapping* mapping = pad->Mapping();
    std::vector<float> rawButtons(device.buttonStates.size());
    for (size_t i = 0; i < rawButtons.size(); ++i) rawButtons[i] = device.buttonStates[i] != 0 ? 1.0f : 0.0f;
    auto value = [&](int input) {
        return getMappedPadValueForMappingInput(mapping, input, device.axisValues.data(), device.axisCount,
                                                rawButtons.data(), device.buttonCount, device.hatMasks.data(),
                                                device.hatCount);
    };
    std::vector<float> buttons;
    for (int input : LOGICAL_BUTTON_INPUTS) buttons.push_back(value(input));
    std::vector<float> axes;
    for (int input : LOGICAL_AXIS_INPUTS) axes.push_back(value(input));
    std::vector<uint8_t> usedButtons(static_cast<size_t>(device.buttonCount));
    std::vector<uint8_t> usedAxes(static_cast<size_t>(device.axisCount));
    GamepadMapping_MarkButtons(mapping, usedButtons.data(), device.buttonCount);
    GamepadMapping_MarkAxes(mapping, usedAxes.data(), device.axisCount);
    for (size_t i = 0; i < usedButtons.size(); ++i)
        if (!usedButtons[i]) buttons.push_back(static_cast<float>(device.buttonStates[i]));
    for (size_t i = 0; i < usedAxes.size(); ++i)
        if (!usedAxes[i]) axes.push_back(device.axisValues[i]);
    pad->ResizeAll(static_cast<int>(buttons.size()), static_cast<int>(axes.size()), device.hatCount);
    pad->SetValues(buttons.data(), axes.data(), device.hatMasks.data());
}
