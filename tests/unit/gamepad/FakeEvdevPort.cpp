/*
 * Routes the driver's system calls to scripted devices through a table of plain functions and one
 * global pointer. A descriptor stands for a slot plus its own queue of events; SetFrame fills the
 * queues and Read drains them. Since the pointer holds a single object, only one port may be alive
 * at a time.
 */
#include "tests/unit/gamepad/FakeEvdevPort.h"

#include "Files/IO/Linux/EvdevPort.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

FakeEvdevPort* s_fakePort = nullptr;

int FakeOpen(const char* path, int) { return s_fakePort->Open(path); }
int FakeIoctl(int fd, unsigned long request, void* argument) { return s_fakePort->Ioctl(fd, request, argument); }
ssize_t FakeRead(int fd, void* buffer, size_t size) { return s_fakePort->Read(fd, buffer, size); }
int FakeFcntl(int, int, int) { return 0; }
int FakeAccess(const char* path, int) { return s_fakePort->Access(path); }
int FakeClose(int fd) { return s_fakePort->Close(fd); }

constexpr EvdevPort FAKE_EVDEV_PORT = {FakeOpen, FakeIoctl, FakeRead, FakeFcntl, FakeAccess, FakeClose};

}  // namespace

FakeEvdevPort::FakeEvdevPort() {
    // The pointer is set before the table goes in, and the destructor undoes both in reverse, so
    // no callback can run into a null port.
    s_fakePort = this;
    EvdevPort_Install(&FAKE_EVDEV_PORT);
}

FakeEvdevPort::~FakeEvdevPort() {
    EvdevPort_Install(nullptr);
    s_fakePort = nullptr;
}

FakeEvdevDevice* FakeEvdevPort::Plug(int slot, std::unique_ptr<FakeEvdevDevice> device) {
    FakeEvdevDevice* raw = device.get();
    // Plugging into an occupied slot destroys the former device, and pointers returned for it
    // dangle. Open descriptors know only the slot and go on with the new device.
    m_devices[slot] = std::move(device);
    return raw;
}

void FakeEvdevPort::SetFrame(int frame) {
    for (auto& [slot, device] : m_devices) {
        // Each device advances once, even with no descriptor open, and its events are then copied
        // to every descriptor on the slot. One opened later doesn't get them.
        const std::vector<input_event> events = device->Advance(m_frame, frame);
        for (auto& [fd, node] : m_open)
            if (node.slot == slot) node.pending.insert(node.pending.end(), events.begin(), events.end());
    }
    // The clock moves last because the loop needs the old frame as the start of the range.
    m_frame = frame;
}

FakeEvdevCalls FakeEvdevPort::TakeCalls() {
    const FakeEvdevCalls taken = calls;
    calls = {};
    return taken;
}

int FakeEvdevPort::SlotOfPath(const char* path) const {
    int slot = -1;
    if (path == nullptr || std::sscanf(path, "/dev/input/event%d", &slot) != 1) return -1;
    auto it = m_devices.find(slot);
    // Only Open and Access ask for presence; a descriptor opened before the node vanished stays in
    // m_open until it is closed.
    return it != m_devices.end() && it->second->PresentAt(m_frame) ? slot : -1;
}

int FakeEvdevPort::Open(const char* path) {
    ++calls.open;
    const int slot = SlotOfPath(path);
    if (slot < 0) {
        errno = ENOENT;
        return -1;
    }
    // Numbers are never reused, so a second close of an old descriptor is counted in badClose
    // instead of hitting a newer one.
    const int fd = m_nextFd++;
    m_open[fd] = OpenNode{slot, {}};
    return fd;
}

int FakeEvdevPort::Ioctl(int fd, unsigned long request, void* argument) {
    auto it = m_open.find(fd);
    if (it == m_open.end()) {
        errno = EBADF;
        return -1;
    }
    return m_devices[it->second.slot]->Ioctl(request, argument);
}

ssize_t FakeEvdevPort::Read(int fd, void* buffer, size_t size) {
    ++calls.read;
    auto it = m_open.find(fd);
    if (it == m_open.end()) {
        errno = EBADF;
        return -1;
    }
    std::deque<input_event>& pending = it->second.pending;
    if (pending.empty()) {
        // An empty queue answers as a non-blocking descriptor does.
        errno = EAGAIN;
        return -1;
    }
    size_t count = std::min(pending.size(), size / sizeof(input_event));
    if (splitEvents) count = std::min<size_t>(count, 1);
    auto* out = static_cast<input_event*>(buffer);
    for (size_t i = 0; i < count; ++i) {
        out[i] = pending.front();
        pending.pop_front();
    }
    size_t bytes = count * sizeof(input_event);
    // A torn event: part of the next one's bytes follow the whole events.
    if (splitEvents && !pending.empty() && bytes + sizeof(input_event) <= size) {
        std::memcpy(out + count, &pending.front(), sizeof(input_event) / 2);
        pending.pop_front();
        bytes += sizeof(input_event) / 2;
    }
    return static_cast<ssize_t>(bytes);
}

int FakeEvdevPort::Access(const char* path) {
    ++calls.access;
    if (SlotOfPath(path) < 0) {
        errno = ENOENT;
        return -1;
    }
    return 0;
}

int FakeEvdevPort::Close(int fd) {
    ++calls.close;
    if (m_open.erase(fd) == 0) {
        ++calls.badClose;
        errno = EBADF;
        return -1;
    }
    return 0;
}
