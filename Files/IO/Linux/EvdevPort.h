#pragma once
// The few system calls the gamepad driver makes on event device nodes. The
// driver calls them through this port so that a test can serve devices of
// its own making; the runner uses the system's calls.
#include <sys/types.h>

struct EvdevPort {
    int (*open)(const char* path, int flags);
    int (*ioctl)(int fd, unsigned long request, void* argument);
    ssize_t (*read)(int fd, void* buffer, size_t size);
    int (*fcntl)(int fd, int command, int argument);
    int (*access)(const char* path, int mode);
    int (*close)(int fd);
};

const EvdevPort& EvdevPort_Current();
// Serves the driver's calls from `port` from now on; null restores the system's.
void EvdevPort_Install(const EvdevPort* port);
