// Prints the colour of one pixel of a window as RRGGBB (hex), read from the
// X server, so a test sees what the runner presented.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: read_pixel WINDOW-ID X Y\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "read_pixel: no display\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "read_pixel: cannot read the window\n");
        XCloseDisplay(display);
        return 1;
    }
    const unsigned long pixel = XGetPixel(image, 0, 0);
    const unsigned long red = (pixel & image->red_mask) >> __builtin_ctzl(image->red_mask);
    const unsigned long green = (pixel & image->green_mask) >> __builtin_ctzl(image->green_mask);
    const unsigned long blue = (pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
    std::printf("%02lX%02lX%02lX\n", red, green, blue);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
