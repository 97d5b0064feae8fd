// Test driver of the window layer: opens the game window, pumps its events and
// prints what reaches the pending input tables, or shows one dialog and
// prints its answer.
#include "Files/Base/Console.h"
#include "Files/IO/IO.h"
#include "Files/Run/Run.h"
#include "Linux/Dialog.h"
#include "Linux/LinuxWindow.h"
#include "Linux/PendingInput.h"
#include "Platform/MemoryManager.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Prints every log line and notes the window-close message: the frame the
// expose handler runs may end the game on its own, so that only the message
// tells a close from the end of a game.
class RecordingConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3))) {
        char text[4096];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (std::strcmp(text, "Window closed\n") == 0) closed = true;
        std::fputs(text, stdout);
        std::fflush(stdout);
    }
    bool closed = false;
};

RecordingConsole s_console;

void PrintInputEdges() {
    Platform_MergePendingInput();
    InputState& in = g_InputState;
    for (int k = 0; k < 256; ++k) {
        if (in.keyPressed[k]) std::printf("key pressed %d\n", k);
        if (in.keyReleased[k]) std::printf("key released %d\n", k);
    }
    for (int b = 0; b < INPUT_BUTTON_COUNT; ++b) {
        if (in.devices[0].pressed[b]) std::printf("button pressed %d at %d,%d\n", b + 1, in.windowMouseX, in.windowMouseY);
        if (in.devices[0].released[b]) std::printf("button released %d\n", b + 1);
    }
    if (in.wheelUp[0]) std::printf("wheel up %.1f\n", in.wheelDeltaY[0]);
    if (in.wheelDown[0]) std::printf("wheel down %.1f\n", in.wheelDeltaY[0]);
    static int32_t shownText[INPUT_TEXT_LENGTH];
    if (std::memcmp(shownText, in.typedText, sizeof shownText) != 0) {
        std::memcpy(shownText, in.typedText, sizeof shownText);
        std::printf("typed \"");
        for (int i = 0; in.typedText[i] != 0 && i < INPUT_TEXT_LENGTH; ++i) std::printf("%c", static_cast<char>(in.typedText[i]));
        std::printf("\"\n");
    }
    std::memset(in.keyPressed, 0, sizeof in.keyPressed);
    std::memset(in.keyReleased, 0, sizeof in.keyReleased);
    std::memset(in.devices[0].pressed, 0, sizeof in.devices[0].pressed);
    std::memset(in.devices[0].released, 0, sizeof in.devices[0].released);
    std::fflush(stdout);
}

void RunFrames() {
    while (!s_console.closed) {
        GameRunning = true;
        Window_HandlePendingEvents();
        Window_UpdateDialog();
        PrintInputEdges();
        usleep(10000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "window";
    const int width = argc > 2 ? std::atoi(argv[2]) : 640;
    const int height = argc > 3 ? std::atoi(argv[3]) : 480;
    g_RunnerConsole = &s_console;
    CreateDesktopWindow(width, height);
    GameRunning = true;
    std::printf("window ready\n");
    std::fflush(stdout);
    if (std::strcmp(mode, "question") == 0) {
        std::printf("answer %d\n", ShowQuestionDialog("Question", "Continue the game?"));
    } else if (std::strcmp(mode, "input") == 0) {
        char* text = nullptr;
        const bool ok = ShowInputDialog("Input", "Your name:", "Q", &text);
        std::printf("input %d \"%s\"\n", ok ? 1 : 0, text ? text : "");
        MemoryManager::Free(text);
    } else {
        RunFrames();
    }
    Window_Release();
    std::printf("released\n");
    return 0;
}
