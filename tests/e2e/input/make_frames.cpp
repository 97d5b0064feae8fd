// Writes a frame file for -playback from a text description, one line per
// frame (blank lines are frames without input; a line starting with "#"
// is a comment, not a frame):
//   [N*] [key=K]... [button=B]... [mouse=X,Y] [type=TEXT] [wheel=up|down]
// key and button name what is held in that frame; presses and releases
// follow from the frame before. type appends ASCII characters to the typed
// text. N* repeats the line N times.
// usage: make_frames DESCRIPTION OUTPUT
#include "Files/IO/IO.h"
#include "Files/IO/InputFrameFile.h"
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// An x of -1 means the line has no mouse word, so the writer keeps the position of the frame
// before.
struct Frame {
    std::set<int> keys, buttons;
    int x = -1, y = -1;
    std::string typed;
    int wheel = 0;
};

// A blank line has no words, so it succeeds with an empty frame written once, which releases
// whatever was held.
bool ParseLine(const std::string& line, Frame* frame, int* repeat) {
    std::istringstream words(line);
    std::string word;
    *repeat = 1;
    while (words >> word) {
        // std::stoi stops at the star, so "30*" gives 30.
        if (word.back() == '*') {
            *repeat = std::stoi(word);
        } else if (word.rfind("key=", 0) == 0) {
            frame->keys.insert(std::stoi(word.substr(4)));
        } else if (word.rfind("button=", 0) == 0) {
            frame->buttons.insert(std::stoi(word.substr(7)));
        } else if (word.rfind("mouse=", 0) == 0) {
            if (std::sscanf(word.c_str() + 6, "%d,%d", &frame->x, &frame->y) != 2) return false;
        } else if (word.rfind("type=", 0) == 0) {
            // Words end at white space, so the text holds no spaces; a second type word replaces
            // the first, while key and button words add up.
            frame->typed = word.substr(5);
        } else if (word == "wheel=up" || word == "wheel=down") {
            frame->wheel = word == "wheel=up" ? 1 : -1;
        } else {
            std::fprintf(stderr, "make_frames: unknown word %s\n", word.c_str());
            return false;
        }
    }
    return true;
}

class FrameWriter {
public:
    explicit FrameWriter(FILE* out) : m_out(out) { std::memset(&m_in, 0, sizeof m_in); }

    // Edges come from comparing the frame with the down state left in m_in by the call before.
    // With key=65 in one frame and a blank line next, the first record has key 65 pressed and
    // down, the second has it released and up.
    void Write(const Frame& f) {
        InputState& in = m_in;
        std::memset(in.keyPressed, 0, sizeof in.keyPressed);
        std::memset(in.keyReleased, 0, sizeof in.keyReleased);
        for (int k = 0; k < INPUT_KEY_COUNT; ++k) {
            const bool now = f.keys.count(k) != 0;
            if (now && !in.keyDown[k]) {
                in.keyPressed[k] = 1;
                // Keys are visited in ascending order, so of several pressed in one frame the
                // highest code stays as lastKey and currentKey.
                in.lastKey = in.currentKey = k;
            }
            if (!now && in.keyDown[k]) in.keyReleased[k] = 1;
            in.keyDown[k] = now;
        }
        // Only the release of the current key clears it; another key still held does not take its
        // place.
        if (in.currentKey != 0 && !in.keyDown[in.currentKey]) in.currentKey = 0;
        InputDeviceButtons& mouse = in.devices[0];
        for (int b = 1; b <= INPUT_BUTTON_COUNT; ++b) {
            const bool now = f.buttons.count(b) != 0;
            // Both edges need the old down value, so down is updated last. Buttons count from 1
            // and the arrays from 0: button=1 lands in slot 0.
            mouse.pressed[b - 1] = now && !mouse.down[b - 1];
            mouse.released[b - 1] = !now && mouse.down[b - 1];
            if (mouse.pressed[b - 1]) mouse.lastButton = mouse.currentButton = b;
            mouse.down[b - 1] = now;
        }
        // Unlike currentKey, this stays set until no button is held.
        if (f.buttons.empty()) mouse.currentButton = 0;
        if (f.x >= 0) {
            in.windowMouseX = f.x;
            in.windowMouseY = f.y;
        }
        for (char c : f.typed) {
            // The last slot is kept for the terminating 0. Once the text is full, further
            // characters are dropped from it but still become lastChar.
            if (m_typed < INPUT_TEXT_LENGTH - 1) in.typedText[m_typed++] = static_cast<unsigned char>(c);
            in.lastChar = static_cast<unsigned char>(c);
        }
        in.typedText[m_typed] = 0;
        in.wheelUp[0] = f.wheel > 0;
        in.wheelDown[0] = f.wheel < 0;
        uint8_t record[INPUT_FRAME_RECORD_SIZE];
        InputFrame_Encode(in, record);
        std::fwrite(record, 1, sizeof record, m_out);
    }

private:
    FILE* m_out;
    InputState m_in;
    int m_typed = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_frames DESCRIPTION OUTPUT\n");
        return 2;
    }
    std::ifstream description(argv[1]);
    FILE* out = std::fopen(argv[2], "wb");
    if (!description || out == nullptr) {
        std::fprintf(stderr, "make_frames: cannot open %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    FrameWriter writer(out);
    std::string line;
    while (std::getline(description, line)) {
        if (!line.empty() && line[0] == '#') continue;
        Frame frame;
        int repeat = 1;
        if (!ParseLine(line, &frame, &repeat)) return 1;
        // Each repeat goes through Write again: "3* key=65 type=a" gives one press edge, in the
        // first record, but appends "aaa".
        for (int i = 0; i < repeat; ++i) writer.Write(frame);
    }
    // Closing flushes the buffered records, so a failure there must reach the exit code.
    return std::fclose(out) == 0 ? 0 : 1;
}
