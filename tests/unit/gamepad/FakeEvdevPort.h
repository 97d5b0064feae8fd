#pragma once
// A stand-in kernel for the gamepad driver: devices sit on slots
// ("/dev/input/eventN"), the test moves the frame clock, and every call the
// driver makes is counted so that a test can hold the driver to its
// per-frame cost and to closing what it opened.
#include "tests/unit/gamepad/FakeEvdevDevice.h"
#include <deque>
#include <map>
#include <memory>
#include <string>

struct FakeEvdevCalls {
    int open = 0;
    int access = 0;
    int read = 0;
    int close = 0;
    int badClose = 0;  // closes of descriptors that were not open
};

class FakeEvdevPort {
public:
    FakeEvdevPort();   // installs itself as the driver's port
    ~FakeEvdevPort();  // restores the system's port

    FakeEvdevDevice* Plug(int slot, std::unique_ptr<FakeEvdevDevice> device);
    // Moves the clock; open descriptors receive the events scripted up to it.
    void SetFrame(int frame);
    int Frame() const { return m_frame; }
    int OpenDescriptors() const { return static_cast<int>(m_open.size()); }
    FakeEvdevCalls calls;
    FakeEvdevCalls TakeCalls();
    // Makes reads return one whole event and half of the next (which is then gone).
    bool splitEvents = false;

    // The port's calls (public for the C callbacks).
    int Open(const char* path);
    int Ioctl(int fd, unsigned long request, void* argument);
    ssize_t Read(int fd, void* buffer, size_t size);
    int Access(const char* path);
    int Close(int fd);

private:
    struct OpenNode {
        int slot;
        std::deque<input_event> pending;
    };
    int SlotOfPath(const char* path) const;
    std::map<int, std::unique_ptr<FakeEvdevDevice>> m_devices;
    std::map<int, OpenNode> m_open;
    int m_frame = 0;
    int m_nextFd = 1000;
};
