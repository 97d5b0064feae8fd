#include "Files/Support/Linux/OpenURL.h"

#include <spawn.h>
#include <sys/wait.h>

#include <system_error>
#include <thread>

extern char** environ;

bool OS_OpenURL(const char* url) {
    if (url == nullptr || url[0] == '\0' || url[0] == '-') return false;
    static char program[] = "/usr/bin/xdg-open";
    char* argv[] = {program, const_cast<char*>(url), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    // The opener may wait for the browser it starts, so it is reaped aside
    // rather than waited for here.
    try {
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the launcher stays a zombie until the runner ends.
    }
    return true;
}
