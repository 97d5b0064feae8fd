// Reading a device's pending events into its raw button, axis and hat
// values, and re-reading its axes when the kernel dropped events.
#include "Files/IO/Linux/LinuxGamepad.h"

#include "Files/IO/Linux/EvdevPort.h"
#include <algorithm>
#include <cstdio>
#include <linux/input.h>

namespace {

constexpr int EVENTS_PER_READ = 32;

// Hat mask of the x and y positions (0 negative, 1 centre, 2 positive) at x + 3y.
constexpr int32_t HAT_DIRECTIONS[9] = {9, 1, 3, 8, 0, 2, 12, 4, 6};

void OnKey(LinuxGamepadDevice& device, const input_event& event) {
    if (event.code >= LINUX_GAMEPAD_KEY_CODES) return;
    const int button = device.keyMap[event.code];
    if (button >= 0 && button < device.buttonCount)
        device.buttonStates[static_cast<size_t>(button)] = static_cast<uint8_t>(event.value & 0xFF);
}

void OnHat(LinuxGamepadDevice& device, const input_event& event) {
    const int hat = (event.code - ABS_HAT0X) / 2;
    const int component = (event.code - ABS_HAT0X) % 2;
    const int32_t position = event.value < 0 ? 0 : (event.value == 0 ? 1 : 2);
    if (hat >= device.hatCount || device.hatPositions[hat][component] == position) return;
    device.hatPositions[hat][component] = position;
    device.hatMasks[static_cast<size_t>(hat)] = HAT_DIRECTIONS[device.hatPositions[hat][0] + 3 * device.hatPositions[hat][1]];
}

void OnAxis(LinuxGamepadDevice& device, const input_event& event) {
    const int32_t corrected = LinuxGamepad_CorrectAxis(device.correction[event.code], event.value);
    const int axis = device.axisMap[event.code];
    if (axis >= 0 && axis < device.axisCount)
        device.axisValues[static_cast<size_t>(axis)] = static_cast<float>(corrected) * (1.0f / 32768.0f);
}

void OnEvent(LinuxGamepadDevice& device, const input_event& event) {
    if (event.type == EV_SYN && event.code == SYN_DROPPED) {
        std::puts("Event SYN_DROPPED detected");
        LinuxGamepad_ReadAxes(device);
    } else if (event.type == EV_KEY) {
        OnKey(device, event);
    } else if (event.type == EV_ABS && event.code >= ABS_HAT0X && event.code <= ABS_HAT3Y) {
        OnHat(device, event);
    } else if (event.type == EV_ABS && event.code < LINUX_GAMEPAD_ABS_CODES) {
        OnAxis(device, event);
    }
}

}  // namespace

int32_t LinuxGamepad_CorrectAxis(const LinuxAxisCorrection& c, int32_t value) {
    int64_t result = value;
    if (c.used) {
        int64_t w = 2 * static_cast<int64_t>(value);
        if (w > c.c0 && w < c.c1) {
            result = 0;
        } else {
            w = w > c.c0 ? w - c.c1 : w - c.c0;
            result = (w * c.c2) >> 13;
        }
    }
    return static_cast<int32_t>(std::clamp<int64_t>(result, -32768, 32767));
}

void LinuxGamepad_ReadAxes(LinuxGamepadDevice& device) {
    for (int code = 0; code < LINUX_GAMEPAD_ABS_CODES; ++code) {
        if (code >= ABS_HAT0X && code <= ABS_HAT3Y) continue;
        input_absinfo info{};
        if (!device.correction[code].used || EvdevPort_Current().ioctl(device.fd, EVIOCGABS(code), &info) < 0) continue;
        const int32_t corrected = LinuxGamepad_CorrectAxis(device.correction[code], info.value);
        const int axis = device.axisMap[code];
        std::printf("Joystick : Re-read Axis %d (%d) val= %d\n", axis, code, corrected);
        if (axis >= 0 && axis < device.axisCount)
            device.axisValues[static_cast<size_t>(axis)] = static_cast<float>(corrected / 32767.0);
    }
}

void LinuxGamepad_ReadEvents(LinuxGamepadDevice& device) {
    if (!device.axesPolled) {
        LinuxGamepad_ReadAxes(device);
        device.axesPolled = true;
    }
    input_event events[EVENTS_PER_READ];
    for (;;) {
        const ssize_t got = EvdevPort_Current().read(device.fd, events, sizeof events);
        if (got <= 0) break;
        const size_t whole = static_cast<size_t>(got) / sizeof(input_event);
        for (size_t i = 0; i < whole && i < EVENTS_PER_READ; ++i) OnEvent(device, events[i]);
    }
}
