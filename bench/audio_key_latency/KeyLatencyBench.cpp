// Key press to first sound (not a test). The runner plays a game that
// starts a 0.1 s tone on each press of space; the bench runs it under an
// Xvfb of its own with a PulseAudio daemon of its own (null sink "out"),
// presses space with xdotool, notes when the X server delivered the press
// (the bench listens for key presses on the game's window too) and when the
// tone's first sample reached the sink (its monitor). The median over the
// presses is printed beside the engine-level figure of bench_audio_mix
// (play call to first sample, the engine alone) and their difference in
// frames of 1/60 s.
//
// usage: bench_audio_key_latency [BUILD_DIR]   (holding Quoxel and gamebuild)
#include "bench/audio_mix/FirstSample.h"
#include "bench/audio_mix/SinkWatch.h"
#include "bench/support/BenchWav.h"
#include "tests/e2e/audio_devices/PulseDaemon.h"
#include <X11/Xlib.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPresses = 15;
constexpr double kFrame = 1.0 / 60.0;

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

double MedianOf(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// 0.1 s of 1 kHz at half scale, 16-bit mono at 48000 Hz, loud from its first sample.
bool WriteTone(const std::string& path) {
    std::vector<int16_t> samples(4800);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(16000 * std::cos(2 * M_PI * 1000.0 * static_cast<double>(i) / 48000.0));
    return Bench_WriteMonoWav(path, samples);
}

// A private Xvfb on a display number it picks itself.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            dup2(fds[1], 3);
            if (fds[1] != 3) close(fds[1]);
            if (!freopen("/dev/null", "w", stderr)) _exit(127);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char number[16] = {};
        const ssize_t got = read(fds[0], number, sizeof number - 1);
        close(fds[0]);
        if (got > 0) display_ = ":" + std::string(number, std::strcspn(number, "\n"));
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

Window FindWindow(Display* display, Window window, const char* title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match) return window;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) found = FindWindow(display, children[i], title);
    if (children != nullptr) XFree(children);
    return found;
}

// Notes when the X server delivers each key press to the game's window.
class KeyWatch {
public:
    KeyWatch(Display* display, Window window) : display_(display) {
        XSelectInput(display_, window, KeyPressMask);
        XSync(display_, False);
        reader_ = std::thread([this] { Read(); });
    }
    ~KeyWatch() {
        stop_.store(true);
        reader_.join();
    }
    void Arm() { pressedAt_.store(0.0); }
    double WaitPressed(double seconds) {
        const double end = SinkWatch::Now() + seconds;
        while (pressedAt_.load() == 0.0 && SinkWatch::Now() < end) Sleep(0.0002);
        return pressedAt_.load();
    }

private:
    void Read() {
        while (!stop_.load()) {
            if (XPending(display_) == 0) {
                Sleep(0.0001);
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == KeyPress && pressedAt_.load() == 0.0) pressedAt_.store(SinkWatch::Now());
        }
    }

    Display* display_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::atomic<double> pressedAt_{0.0};
};

int Shell(const std::string& command) { return std::system(command.c_str()); }

}  // namespace

int main(int argc, char** argv) {
    const std::string build = argc > 1 ? argv[1] : QX_BUILD_DIR;
    // The engine alone first: its row starts a daemon of its own.
    FirstSampleTimes engine;
    const bool engineMeasured = MeasureFirstSample(engine);

    Xvfb xvfb;
    if (xvfb.Display().empty()) {
        std::fprintf(stderr, "bench_audio_key_latency: Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
    PulseDaemon daemon;
    if (!daemon.Running()) {
        std::fprintf(stderr, "bench_audio_key_latency: no pulseaudio daemon\n");
        return 1;
    }
    char pattern[] = "/tmp/qx-key-latency-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string stage = pattern;
    if (!WriteTone(stage + "/tone.wav") ||
        Shell("cp " + std::string(QX_BENCH_DIR) + "/key_latency.game " + stage + "/ && mkdir -p " + stage +
              "/assets " + stage + "/home && cp " + build + "/Quoxel " + stage + "/ && " + build + "/gamebuild " +
              stage + "/key_latency.game -o " + stage + "/assets/game.unx > /dev/null") != 0) {
        std::fprintf(stderr, "bench_audio_key_latency: cannot stage the game in %s\n", stage.c_str());
        return 1;
    }
    SinkWatch sink;
    const pid_t runner = fork();
    if (runner == 0) {
        if (chdir(stage.c_str()) != 0) _exit(127);
        setenv("HOME", (stage + "/home").c_str(), 1);
        if (!freopen((stage + "/runner.log").c_str(), "w", stdout) || !freopen("/dev/null", "r", stdin)) _exit(127);
        dup2(fileno(stdout), fileno(stderr));
        execl("./Quoxel", "./Quoxel", "-headless", static_cast<char*>(nullptr));
        _exit(127);
    }
    Display* display = XOpenDisplay(nullptr);
    Window window = 0;
    for (int i = 0; display != nullptr && window == 0 && i < 1200; ++i) {  // a minute at most
        window = FindWindow(display, DefaultRootWindow(display), "Key Latency");
        if (window == 0) Sleep(0.05);
    }
    std::vector<double> delays;
    if (window != 0 && sink.Ready()) {
        KeyWatch keys(display, window);
        // Through the XTest extension to the focused window, as a keyboard would.
        Shell("xdotool windowfocus --sync " + std::to_string(window));
        Sleep(1.0);  // the game's frames and the output stream running
        for (int i = 0; i < kPresses; ++i) {
            // Press at a different point of the frame and of the device's blocks each time.
            Sleep(0.3 + 0.0023 * (i % 7));
            keys.Arm();
            sink.Arm();
            Shell("xdotool key space");
            const double pressed = keys.WaitPressed(2.0);
            const double heard = sink.WaitHeard(2.0);
            if (pressed > 0 && heard > 0) delays.push_back(std::max(0.0, heard - pressed));
        }
        Shell("xdotool key Escape");
    }
    int status = 0;
    for (int i = 0; i < 100 && waitpid(runner, &status, WNOHANG) == 0; ++i) Sleep(0.05);
    if (waitpid(runner, &status, WNOHANG) == 0) {
        kill(runner, SIGKILL);
        waitpid(runner, &status, 0);
    }
    if (display != nullptr) XCloseDisplay(display);
    Shell("rm -rf " + stage);

    if (delays.empty()) {
        std::printf("key press to first sound: not measured (%s)\n", window == 0     ? "the game's window never showed"
                                                                      : !sink.Ready() ? "no recorder on the sink"
                                                                                      : "no tone heard");
        return 1;
    }
    const double keyToSound = MedianOf(delays);
    std::printf("%-44s %9s\n", "", "ms");
    std::printf("%-44s %9.2f   (median of %zu presses)\n", "key press to first sound, runner", keyToSound * 1e3,
                delays.size());
    if (!engineMeasured) {
        std::printf("play call to first sample, engine: not measured\n");
        return 0;
    }
    std::printf("%-44s %9.2f   (median of %d plays)\n", "play call to first sample, engine", engine.engineSeconds * 1e3,
                engine.turns);
    std::printf("%-44s %9.2f   (%.2f frames of 1/60 s; target at most 1)\n", "difference",
                (keyToSound - engine.engineSeconds) * 1e3, (keyToSound - engine.engineSeconds) / kFrame);
    return 0;
}
