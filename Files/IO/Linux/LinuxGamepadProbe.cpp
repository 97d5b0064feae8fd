// Probing an event device: is it a pad, what GUID and mapping does it have,
// and how are its keys and absolute axes numbered as raw buttons and axes.
#include "Files/IO/Linux/LinuxGamepad.h"

#include "Files/Base/Console.h"
#include "Files/IO/GamepadMapping.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/Linux/EvdevPort.h"
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/input.h>

namespace {

// Devices that report keys and axes but are no pads (keyboards, tablets, ...).
constexpr uint16_t EXCLUDED_PADS[][2] = {
    {0x045e, 0x009d}, {0x045e, 0x00b0}, {0x045e, 0x00b4}, {0x045e, 0x0730}, {0x045e, 0x0745}, {0x045e, 0x0748},
    {0x045e, 0x0750}, {0x045e, 0x0768}, {0x045e, 0x0773}, {0x045e, 0x07a5}, {0x045e, 0x07b2}, {0x045e, 0x0800},
    {0x056a, 0x0010}, {0x056a, 0x0011}, {0x056a, 0x0012}, {0x056a, 0x0013}, {0x056a, 0x0014}, {0x056a, 0x0015},
    {0x056a, 0x0016}, {0x056a, 0x0017}, {0x056a, 0x0018}, {0x056a, 0x0019}, {0x056a, 0x00d1}, {0x09da, 0x054f},
    {0x09da, 0x3043}, {0x09da, 0x31b5}, {0x09da, 0x3997}, {0x09da, 0x3f8b}, {0x09da, 0x51f4}, {0x09da, 0x5589},
    {0x09da, 0x7b22}, {0x09da, 0x7f2d}, {0x09da, 0x8090}, {0x09da, 0x9066}, {0x09da, 0x9090}, {0x09da, 0x90c0},
    {0x09da, 0xf012}, {0x09da, 0xf32a}, {0x09da, 0xf613}, {0x09da, 0xf624}, {0x1d57, 0xad03}, {0x1e7d, 0x2e4a},
    {0x20a0, 0x422d}, {0x2516, 0x001f}, {0x2516, 0x0028},
};

constexpr size_t EV_BITS_BYTES = 8;
constexpr size_t KEY_BITS_BYTES = 96;
constexpr size_t ABS_BITS_BYTES = 8;
constexpr size_t REL_BITS_BYTES = 8;
constexpr size_t NAME_BYTES = 128;
constexpr int HAT_FIRST_CODE = ABS_HAT0X;
constexpr int HAT_LAST_CODE = ABS_HAT3Y;

bool TestBit(const uint8_t* bits, size_t bytes, int bit) {
    return bit >= 0 && static_cast<size_t>(bit) / 8 < bytes && (bits[bit / 8] >> (bit % 8)) & 1;
}

bool IsExcluded(uint16_t vendor, uint16_t product) {
    for (const auto& pad : EXCLUDED_PADS)
        if (pad[0] == vendor && pad[1] == product) return true;
    return false;
}

void PutLE16(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value & 0xFF);
    out[1] = static_cast<uint8_t>(value >> 8);
}

void BuildGUID(const input_id& id, const char* name, uint8_t guid[16]) {
    std::memset(guid, 0, 16);
    PutLE16(guid, id.bustype);
    if (id.vendor != 0 && id.product != 0) {
        PutLE16(guid + 4, id.vendor);
        PutLE16(guid + 8, id.product);
        PutLE16(guid + 12, id.version);
    } else {
        std::memcpy(guid + 4, name, strnlen(name, 12));
    }
}

void PrintAbsValues(const input_absinfo& info) {
    std::printf("Values = { %d, %d, %d, %d, %d }\n", info.value, info.minimum, info.maximum, info.fuzz, info.flat);
}

bool ReadAbsInfo(int fd, int code, input_absinfo* info) {
    return EvdevPort_Current().ioctl(fd, EVIOCGABS(code), info) >= 0;
}

// Steps after acceptance: raw button, axis and hat numbering.
void NumberInputs(LinuxGamepadDevice& device) {
    const EvdevPort& port = EvdevPort_Current();
    device.buttonCount = device.axisCount = device.hatCount = 0;
    std::fill(std::begin(device.keyMap), std::end(device.keyMap), -1);
    std::fill(std::begin(device.axisMap), std::end(device.axisMap), -1);
    for (LinuxAxisCorrection& c : device.correction) c = {};
    uint8_t keyBits[KEY_BITS_BYTES] = {};
    uint8_t absBits[ABS_BITS_BYTES] = {};
    uint8_t relBits[REL_BITS_BYTES] = {};
    if (port.ioctl(device.fd, EVIOCGBIT(EV_KEY, sizeof keyBits), keyBits) < 0 ||
        port.ioctl(device.fd, EVIOCGBIT(EV_ABS, sizeof absBits), absBits) < 0 ||
        port.ioctl(device.fd, EVIOCGBIT(EV_REL, sizeof relBits), relBits) < 0) {
        return;
    }
    auto addButton = [&](int code) {
        if (!TestBit(keyBits, sizeof keyBits, code)) return;
        std::printf("Joystick has button: 0x%x\n", code);
        device.keyMap[code] = static_cast<int16_t>(device.buttonCount++);
    };
    for (int code = BTN_JOYSTICK; code < LINUX_GAMEPAD_KEY_CODES; ++code) addButton(code);
    for (int code = 0; code < BTN_JOYSTICK; ++code) addButton(code);
    for (int code = 0; code < LINUX_GAMEPAD_ABS_CODES; ++code) {
        if (code >= HAT_FIRST_CODE && code <= HAT_LAST_CODE) continue;
        input_absinfo info{};
        if (!TestBit(absBits, sizeof absBits, code) || !ReadAbsInfo(device.fd, code, &info)) continue;
        std::printf("Joystick has absolute axis: 0x%.2x\n", code);
        PrintAbsValues(info);
        device.axisMap[code] = static_cast<int16_t>(device.axisCount++);
        device.correction[code] = LinuxGamepad_MakeCorrection(info.minimum, info.maximum, info.flat);
    }
    for (int hat = 0; hat < LINUX_GAMEPAD_MAX_HATS; ++hat) {
        const int x = HAT_FIRST_CODE + 2 * hat;
        input_absinfo info{};
        if (!TestBit(absBits, sizeof absBits, x) && !TestBit(absBits, sizeof absBits, x + 1)) continue;
        if (!ReadAbsInfo(device.fd, x, &info)) continue;
        std::printf("Joystick has hat %d\n", hat);
        PrintAbsValues(info);
        ++device.hatCount;
    }
}

}  // namespace

LinuxAxisCorrection LinuxGamepad_MakeCorrection(int32_t minimum, int32_t maximum, int32_t flat) {
    LinuxAxisCorrection c;
    if (maximum == minimum) return c;
    c.used = true;
    const int64_t sum = static_cast<int64_t>(maximum) + minimum;
    c.c0 = static_cast<int32_t>(std::clamp<int64_t>(sum - 2 * static_cast<int64_t>(flat), INT_MIN, INT_MAX));
    c.c1 = static_cast<int32_t>(std::clamp<int64_t>(sum + 2 * static_cast<int64_t>(flat), INT_MIN, INT_MAX));
    // A flat zone as wide as the range (or wider) leaves nothing to scale:
    // the axis then reads 0 instead of dividing by zero or going backwards.
    const int64_t span = static_cast<int64_t>(maximum) - minimum - 4 * static_cast<int64_t>(flat);
    c.c2 = span > 0 ? static_cast<int32_t>((int64_t{1} << 28) / span) : 0;
    return c;
}

void LinuxGamepad_Probe(LinuxGamepadDevice& device, CGamepad* pad) {
    const EvdevPort& port = EvdevPort_Current();
    g_RunnerConsole->Output("GAMEPAD: Enumerating %d\n", device.fd);
    device.isJoystick = false;
    device.rejected = true;
    uint8_t evBits[EV_BITS_BYTES] = {};
    uint8_t keyBits[KEY_BITS_BYTES] = {};
    uint8_t absBits[ABS_BITS_BYTES] = {};
    const int nEv = port.ioctl(device.fd, EVIOCGBIT(0, sizeof evBits), evBits);
    const int nKey = port.ioctl(device.fd, EVIOCGBIT(EV_KEY, sizeof keyBits), keyBits);
    const int nAbs = port.ioctl(device.fd, EVIOCGBIT(EV_ABS, sizeof absBits), absBits);
    if (nEv < 0 || nKey < 0 || nAbs < 0) {
        g_RunnerConsole->Output("Something not big enough 1 : nEVBIT=%d, nKEYBIT=%d, nABSBIT=%d\n", nEv, nKey, nAbs);
        return;
    }
    if (!TestBit(evBits, sizeof evBits, EV_KEY) || !TestBit(evBits, sizeof evBits, EV_ABS) ||
        !TestBit(absBits, sizeof absBits, ABS_X) || !TestBit(absBits, sizeof absBits, ABS_Y)) {
        g_RunnerConsole->Output("Something not big enough 2\n");
        return;
    }
    // One byte more than the request may fill, so a name without its zero still ends.
    char name[NAME_BYTES + 1] = {};
    if (port.ioctl(device.fd, EVIOCGNAME(NAME_BYTES), name) < 0) {
        g_RunnerConsole->Output("Nae name\n");
        return;
    }
    input_id id{};
    if (port.ioctl(device.fd, EVIOCGID, &id) < 0) {
        g_RunnerConsole->Output("no EBIOCGID\n");
        return;
    }
    std::printf("Joystick: %s, bustype = %d, vendor = 0x%.4x, product = 0x%.4x, version = %d\n", name, id.bustype,
                id.vendor, id.product, id.version);
    uint8_t guid[16];
    BuildGUID(id, name, guid);
    device.isJoystick = !IsExcluded(id.vendor, id.product);
    if (!device.isJoystick) {
        g_RunnerConsole->Output("!!!!!Hmmmm we don't think this is a joystick!!!!!\n");
        return;
    }
    device.rejected = false;
    g_RunnerConsole->Output("looks like a joystick with guid : %s\n", GamepadMapping_FormatGUID(guid).c_str());
    std::memcpy(device.guid, guid, sizeof guid);
    device.name = name;
    const GamepadMapping* mapping = GamepadMapping_FindByGUID(guid);
    if (mapping == nullptr) g_RunnerConsole->Output("Unable to find mapping for device \"%s\"\n", name);
    port.fcntl(device.fd, F_SETFL, O_NONBLOCK);
    NumberInputs(device);
    for (auto& position : device.hatPositions) position[0] = position[1] = 1;
    device.buttonStates.assign(static_cast<size_t>(device.buttonCount), 0);
    device.axisValues.assign(static_cast<size_t>(device.axisCount), 0.0f);
    device.hatMasks.assign(static_cast<size_t>(device.hatCount), 0);
    pad->Resize(device.buttonCount, device.axisCount);
    pad->SetDescription(mapping != nullptr ? mapping->name.c_str() : name);
    pad->SetConnected(false);
}
