#pragma once
// A PulseAudio daemon of the test's own: its runtime and home folders in a
// fresh temporary folder, an anonymous socket there, no default modules,
// and a float32le 48 kHz stereo null sink "out" (and "other" for moves).
// PULSE_SERVER points the process at it while it runs.
#include <string>
#include <sys/types.h>
#include <vector>

class PulseDaemon {
public:
    // extraModules: more "-L" module lines (e.g. a sine source).
    explicit PulseDaemon(const std::vector<std::string>& extraModules = {});
    ~PulseDaemon();
    PulseDaemon(const PulseDaemon&) = delete;
    PulseDaemon& operator=(const PulseDaemon&) = delete;

    bool Running() const { return pid_ > 0; }
    const std::string& Server() const { return server_; }
    // Runs a PulseAudio tool (pactl, parecord ...) against this daemon.
    int Run(const std::string& command) const;
    // The same, returning what the command printed.
    std::string Output(const std::string& command) const;
    // Ends the daemon at once, as a crash would.
    void Kill();

private:
    std::string folder_;
    std::string server_;
    pid_t pid_ = -1;
};
