// The system's side of the event device port.
#include "Files/IO/Linux/EvdevPort.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int SystemOpen(const char* path, int flags) { return ::open(path, flags); }
int SystemIoctl(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }
ssize_t SystemRead(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
int SystemFcntl(int fd, int command, int argument) { return ::fcntl(fd, command, argument); }
int SystemAccess(const char* path, int mode) { return ::access(path, mode); }
int SystemClose(int fd) { return ::close(fd); }

constexpr EvdevPort SYSTEM_EVDEV_PORT = {SystemOpen, SystemIoctl, SystemRead, SystemFcntl, SystemAccess, SystemClose};
const EvdevPort* s_evdevPort = &SYSTEM_EVDEV_PORT;

}  // namespace

const EvdevPort& EvdevPort_Current() { return *s_evdevPort; }

void EvdevPort_Install(const EvdevPort* port) { s_evdevPort = port != nullptr ? port : &SYSTEM_EVDEV_PORT; }
