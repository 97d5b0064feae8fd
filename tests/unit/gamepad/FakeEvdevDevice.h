#pragma once
// An event device served from text: the description in the evemu format
// (name, ids, capability bits, axis info, read by libevemu) and a script of
// what happens at which frame:
//   E: <frame>.000000 <type> <code> <value>   an event (evemu's event line,
//                                             its seconds the frame)
//   S: <frame> <code> <value>                 an axis moves while events are lost
//   U: <frame>                                the node vanishes
//   R: <frame>                                the node is back
// Both the unit tests' fake port and the preload library serve devices
// through this class.
#include <cstdint>
#include <linux/input.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct evemu_device;

struct FakeEvdevEvent {
    int frame;
    input_event event;
};

class FakeEvdevDevice {
public:
    // Null when the description does not read.
    static std::unique_ptr<FakeEvdevDevice> FromText(const std::string& description, const std::string& script = "");
    static std::unique_ptr<FakeEvdevDevice> FromFiles(const std::string& descriptionPath, const std::string& scriptPath);
    ~FakeEvdevDevice();

    // The kernel's answer to an EVIOC request; -1 for one it refuses.
    int Ioctl(unsigned long request, void* argument);
    // Whether the node exists at this frame (unplug and replug lines).
    bool PresentAt(int frame) const;
    // The scripted events of frames (from, to], applying silent moves on the way.
    std::vector<input_event> Advance(int from, int to);

    // Ways a device can misbehave, set by tests.
    std::set<unsigned> failingRequests;  // ioctl numbers (_IOC_NR) answered with -1
    bool unterminatedName = false;       // EVIOCGNAME fills the whole buffer, no zero

private:
    FakeEvdevDevice() = default;
    evemu_device* m_device = nullptr;
    std::vector<FakeEvdevEvent> m_events;
    std::vector<std::pair<int, std::pair<int, int>>> m_silentMoves;  // frame, code, value
    std::vector<std::pair<int, bool>> m_presence;                    // frame, present from then on
    int32_t m_absValue[ABS_CNT] = {};
};
