// Compares what a window shows, read from the X server, with an expected
// PNG of the same size. Pixels the expected image leaves fully transparent
// are not compared (parts of the picture that move or change); every other
// pixel may differ from the expected one by TOLERANCE in each channel, and
// at most MAX_BAD pixels may differ by more. What the window showed is
// written to ACTUAL.png either way, so that a failure can be looked at.
// usage: window_compare WINDOW-ID EXPECTED.png TOLERANCE MAX_BAD ACTUAL.png
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Rgba {
    std::vector<uint8_t> bytes;  // 4 per pixel, row by row
    int width = 0, height = 0;
};

bool ReadPng(const char* path, Rgba& image) {
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) return false;
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.bytes.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.bytes.data(), 0, nullptr) != 0;
}

bool WritePng(const char* path, const Rgba& image) {
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path, 0, image.bytes.data(), 0, nullptr) != 0;
}

int Shift(unsigned long mask) { return __builtin_ctzl(mask); }

bool ReadWindow(Display* display, Window window, Rgba& image) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    XImage* x = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (x == nullptr) return false;
    image.width = attributes.width;
    image.height = attributes.height;
    image.bytes.resize(static_cast<size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y) {
        for (int col = 0; col < image.width; ++col) {
            const unsigned long pixel = XGetPixel(x, col, y);
            uint8_t* out = &image.bytes[(static_cast<size_t>(y) * image.width + col) * 4];
            out[0] = static_cast<uint8_t>((pixel & x->red_mask) >> Shift(x->red_mask));
            out[1] = static_cast<uint8_t>((pixel & x->green_mask) >> Shift(x->green_mask));
            out[2] = static_cast<uint8_t>((pixel & x->blue_mask) >> Shift(x->blue_mask));
            out[3] = 255;
        }
    }
    XDestroyImage(x);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: window_compare WINDOW-ID EXPECTED.png TOLERANCE MAX_BAD ACTUAL.png\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int tolerance = std::atoi(argv[3]);
    const long maxBad = std::atol(argv[4]);
    Rgba expected, actual;
    if (!ReadPng(argv[2], expected)) {
        std::fprintf(stderr, "window_compare: cannot read %s\n", argv[2]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_compare: no display\n");
        return 2;
    }
    const bool read = ReadWindow(display, window, actual);
    XCloseDisplay(display);
    if (!read) {
        std::fprintf(stderr, "window_compare: cannot read the window\n");
        return 2;
    }
    if (!WritePng(argv[5], actual)) std::fprintf(stderr, "window_compare: cannot write %s\n", argv[5]);
    if (actual.width != expected.width || actual.height != expected.height) {
        std::printf("the window is %d x %d, the expected image %d x %d\n", actual.width, actual.height,
                    expected.width, expected.height);
        return 1;
    }
    long compared = 0, bad = 0;
    int worst = 0;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const size_t at = (static_cast<size_t>(y) * actual.width + x) * 4;
            const uint8_t* want = &expected.bytes[at];
            const uint8_t* got = &actual.bytes[at];
            if (want[3] == 0) continue;
            ++compared;
            int difference = 0;
            for (int c = 0; c < 3; ++c) difference = std::max(difference, std::abs(want[c] - got[c]));
            worst = std::max(worst, difference);
            if (difference <= tolerance) continue;
            if (++bad <= 10) {
                std::printf("pixel %d,%d is %02X%02X%02X, expected %02X%02X%02X\n", x, y, got[0], got[1], got[2],
                            want[0], want[1], want[2]);
            }
        }
    }
    std::printf("%ld of %ld pixels differ by more than %d (largest difference %d)\n", bad, compared, tolerance,
                worst);
    return bad <= maxBad ? 0 : 1;
}
