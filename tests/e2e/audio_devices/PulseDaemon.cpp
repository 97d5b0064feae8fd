/*
 * Starts a private daemon by fork and exec, then probes its Unix socket until it accepts a
 * connection, and exports PULSE_SERVER only after that. A positive pid_ means a child still to be
 * reaped, so every failed start leaves it at -1.
 */
#include "PulseDaemon.h"
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

bool SocketAccepts(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the copy stops one byte short, so the path stays
    // null-terminated; a longer path is cut.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bool accepted = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return accepted;
}

}  // namespace

PulseDaemon::PulseDaemon(const std::vector<std::string>& extraModules) {
    char pattern[] = "/tmp/qx-pulse-XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    std::string socketPath = folder_ + "/native";
    server_ = "unix:" + socketPath;
    // With --daemonize=no the forked child itself stays the daemon, so pid_ is the process to
    // signal and reap.
    std::vector<std::string> args = {
        "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--log-target=stderr",
        "--log-level=0", "-L", "module-native-protocol-unix socket=" + socketPath + " auth-anonymous=1", "-L",
        "module-null-sink sink_name=out format=float32le rate=48000 channels=2", "-L",
        "module-null-sink sink_name=other format=float32le rate=48000 channels=2"};
    for (const std::string& module : extraModules) {
        args.push_back("-L");
        args.push_back(module);
    }
    pid_ = fork();
    if (pid_ == 0) {
        setenv("HOME", folder_.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp("pulseaudio", argv.data());
        // Reached only if exec fails; _exit skips the exit handlers and stdio buffers copied from
        // the test process.
        _exit(127);
    }
    if (pid_ < 0) return;
    // Up to 200 probes 50 ms apart, about 10 seconds.
    for (int i = 0; i < 200 && !SocketAccepts(socketPath); ++i) {
        // The child has ended and is reaped here, so its pid must not be signalled later.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!SocketAccepts(socketPath)) {
        Kill();
        return;
    }
    setenv("PULSE_SERVER", server_.c_str(), 1);
}

PulseDaemon::~PulseDaemon() {
    // The daemon has to be gone before its folder is removed.
    Kill();
    if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
}

int PulseDaemon::Run(const std::string& command) const {
    // In a pipeline these assignments reach only the first command.
    std::string line = "PULSE_SERVER='" + server_ + "' HOME='" + folder_ + "' " + command;
    return std::system(line.c_str());
}

std::string PulseDaemon::Output(const std::string& command) const {
    std::string line = "PULSE_SERVER='" + server_ + "' HOME='" + folder_ + "' " + command;
    std::string text;
    if (FILE* pipe = popen(line.c_str(), "r")) {
        char chunk[256];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
        pclose(pipe);
    }
    return text;
}

void PulseDaemon::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Reaping leaves no zombie, and the reset below makes a second call do nothing.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
