// Loaded with LD_PRELOAD into the runner, this library plays the kernel for
// the gamepad driver: the nodes "/dev/input/eventN" exist exactly when the
// directory named by QX_FAKE_EVDEV_DIR holds "eventN.evemu" (a description
// in the evemu format) and no file "eventN.unplugged". An open node is a
// pipe whose other end this library writes the events of "eventN.script"
// into, one scripted frame per access to the node (the driver checks each
// open node once per frame). Ioctls on the pipe are answered from the
// description. Every other path and descriptor goes to the system.
#include "tests/unit/gamepad/FakeEvdevDevice.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct OpenNode {
    int slot;
    int writeFd;
    int frame;
    std::unique_ptr<FakeEvdevDevice> device;
};

std::mutex s_lock;
std::map<int, OpenNode> s_nodes;  // by the read end handed to the runner

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The slot a node path names, or -1 for any other path.
int SlotOf(const char* path) {
    int slot = -1;
    char rest = 0;
    if (path == nullptr || std::sscanf(path, "/dev/input/event%d%c", &slot, &rest) != 1) return -1;
    return slot;
}

std::string FileOf(int slot, const char* suffix) {
    const char* dir = std::getenv("QX_FAKE_EVDEV_DIR");
    return std::string(dir ? dir : ".") + "/event" + std::to_string(slot) + suffix;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool Present(int slot) { return Exists(FileOf(slot, ".evemu")) && !Exists(FileOf(slot, ".unplugged")); }

int OpenNodeFor(int slot) {
    if (!Present(slot)) {
        errno = ENOENT;
        return -1;
    }
    auto device = FakeEvdevDevice::FromFiles(FileOf(slot, ".evemu"), FileOf(slot, ".script"));
    int ends[2];
    if (device == nullptr || pipe2(ends, O_CLOEXEC) != 0) {
        errno = EIO;
        return -1;
    }
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    std::lock_guard<std::mutex> hold(s_lock);
    s_nodes[ends[0]] = OpenNode{slot, ends[1], 0, std::move(device)};
    return ends[0];
}

// One frame of the node's script goes into its pipe.
void Tick(OpenNode& node) {
    for (const input_event& event : node.device->Advance(node.frame, node.frame + 1))
        if (write(node.writeFd, &event, sizeof event) != static_cast<ssize_t>(sizeof event)) break;
    ++node.frame;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    const int slot = SlotOf(path);
    if (slot >= 0) return OpenNodeFor(slot);
    return Next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    const int slot = SlotOf(path);
    if (slot >= 0) return OpenNodeFor(slot);
    return Next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

int access(const char* path, int mode) {
    const int slot = SlotOf(path);
    if (slot < 0) return Next<int (*)(const char*, int)>("access")(path, mode);
    if (!Present(slot)) {
        errno = ENOENT;
        return -1;
    }
    std::lock_guard<std::mutex> hold(s_lock);
    for (auto& [fd, node] : s_nodes)
        if (node.slot == slot) Tick(node);
    return 0;
}

int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    {
        std::lock_guard<std::mutex> hold(s_lock);
        auto it = s_nodes.find(fd);
        if (it != s_nodes.end()) return it->second.device->Ioctl(request, argument);
    }
    return Next<int (*)(int, unsigned long, ...)>("ioctl")(fd, request, argument);
}

int close(int fd) {
    {
        std::lock_guard<std::mutex> hold(s_lock);
        auto it = s_nodes.find(fd);
        if (it != s_nodes.end()) {
            Next<int (*)(int)>("close")(it->second.writeFd);
            s_nodes.erase(it);
        }
    }
    return Next<int (*)(int)>("close")(fd);
}

}  // extern "C"
