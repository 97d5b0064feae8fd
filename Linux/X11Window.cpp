// Creation and release of the game window, its GLX context, icon, dialog
// window and input method.
#include "Files/Base/Console.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/View.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Platform/PNGDecode.h"
#include "Files/Room/Room.h"
#include "Files/Option/Options.h"
#include "Files/Runner/GameFile.h"
#include "Linux/LinuxWindow.h"
#include "Linux/WindowIcon.h"
#include "Linux/X11Dialog.h"
#include "Linux/X11WindowRecord.h"
#include "Platform/MemoryManager.h"
#include <X11/extensions/xf86vmode.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Holds the X handles that the event, window and dialog code share. Window_Release clears it with
// memset, so its members must be plain data for which zero means "none".
X11WindowRecord g_X11Window;
// Holds the X window id cast to a pointer, not an address that may be dereferenced.
void* GraphicsDeviceRecord = nullptr;
X11WindowState g_X11WindowState;

namespace {

// An event type handled in X11_HandleEvent needs its mask here, or the server will not send it.
// Client messages and selection events are the exception: they arrive without a mask.
constexpr long kEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | ExposureMask | StructureNotifyMask | FocusChangeMask;
constexpr int kDialogWidth = 480;
constexpr int kDialogHeight = 240;

// Ends the process, so the code after a failed check can use the handle without testing it again.
[[noreturn]] void FailWindow(const char* message) {
    std::fputs(message, stderr);
    std::exit(1);
}

// Prefers a double-buffered visual with 24 depth and 8 stencil bits, then settles for a
// single-buffered one with 16 depth bits and no stencil request. The result is noted in
// doubleBuffered, which Window_SwapBuffers obeys. The caller must handle null and release the
// visual with XFree.
XVisualInfo* ChooseVisual(Display* display, int screen) {
    int doubleAttributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 4, GLX_GREEN_SIZE, 4, GLX_BLUE_SIZE, 4,
                              GLX_DEPTH_SIZE, 24, GLX_STENCIL_SIZE, 8, None};
    XVisualInfo* visual = glXChooseVisual(display, screen, doubleAttributes);
    if (visual != nullptr) {
        g_X11Window.doubleBuffered = true;
        g_RunnerConsole->Output("Got Doublebuffered Visual!\n");
        return visual;
    }
    int singleAttributes[] = {GLX_RGBA, GLX_RED_SIZE, 4, GLX_GREEN_SIZE, 4, GLX_BLUE_SIZE, 4, GLX_DEPTH_SIZE, 16, None};
    visual = glXChooseVisual(display, screen, singleAttributes);
    g_X11Window.doubleBuffered = false;
    if (visual != nullptr) g_RunnerConsole->Output("Only Singlebuffered Visual!\n");
    return visual;
}

// The icon property, or null when the bundle has no usable "icon.png". An
// icon too large for one X request is left out rather than refused by the server.
long* LoadIcon(Display* display, long* count) {
    *count = 0;
    uint32_t fileSize = 0;
    void* file = LoadSave_ReadBundleFile("icon.png", &fileSize);
    if (file == nullptr) return nullptr;
    int w = 0;
    int h = 0;
    unsigned char* pixels = DecodePNG(file, static_cast<int>(fileSize), &w, &h, false);
    long* icon = nullptr;
    if (pixels == nullptr) {
        g_RunnerConsole->Output("Icon: cannot decode icon.png\n");
    } else {
        g_RunnerConsole->Output("Icon: w=%d h=%d\n", w, h);
        // Returns 0 when the server does not support extended requests; the ordinary limit applies
        // then. Both limits count 4-byte units, the same unit as the words below.
        long maxRequest = XExtendedMaxRequestSize(display);
        if (maxRequest == 0) maxRequest = XMaxRequestSize(display);
        // The property is a width, a height and one word per pixel: a 64 by 64 icon takes 4098
        // words, and 4162 with the margin that leaves room for the request's own header. The
        // product is formed in 64 bits so that large dimensions cannot overflow it.
        const uint64_t words = 2 + static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
        if (words + 64 > static_cast<uint64_t>(maxRequest)) {
            g_RunnerConsole->Output("Icon: icon.png is too large for the window manager\n");
        } else {
            // The built icon is a block of its own, so the pixels and the file can be freed below;
            // CreateGLWindow frees the icon after setting the property.
            icon = WindowIcon_Build(pixels, w, h, count);
        }
        FreeDecodedPNG(pixels);
    }
    MemoryManager::Free(file);
    return icon;
}

// Without this protocol a window manager closes the window by cutting the X connection instead of
// sending a ClientMessage. The deleteWindow atom must be interned before the first call.
void SetDeleteProtocol(Window window) {
    XSetWMProtocols(g_X11Window.display, window, &g_X11Window.deleteWindow, 1);
}

// Creates the dialog window without mapping it. It reuses the game window's attributes, whose
// colormap matches the visual; a colormap of another visual would make the server refuse the
// window. The position is counted from the root's corner: an 800 by 600 game puts the dialog at
// 160,180.
void CreateDialogWindow(XVisualInfo* visual, const char* title, int width, int height) {
    X11WindowRecord& w = g_X11Window;
    w.dialogWindow = XCreateWindow(w.display, RootWindow(w.display, visual->screen), (width - kDialogWidth) / 2,
                                   (height - kDialogHeight) / 2, kDialogWidth, kDialogHeight, 0, visual->depth,
                                   InputOutput, visual->visual, CWBorderPixel | CWColormap | CWEventMask,
                                   &w.attributes);
    XSetStandardProperties(w.display, w.dialogWindow, title, title, None, nullptr, 0, nullptr);
    SetDeleteProtocol(w.dialogWindow);
    // Marks the dialog as belonging to the game window, which window managers use to keep it in
    // front.
    XSetTransientForHint(w.display, w.dialogWindow, w.window);
    w.dialog = static_cast<X11Dialog*>(MemoryManager::Alloc(sizeof(X11Dialog), __FILE__, __LINE__, true));
    // If the allocation failed, the dialog stays null, which the event pump, Window_UpdateDialog
    // and Window_Release test for.
    if (w.dialog != nullptr) Dialog_Init(w.dialog, w.display, w.dialogWindow, kDialogWidth, kDialogHeight);
}

void LogSizePairs() {
    g_RunnerConsole->Output("DeviceWidth/h %d by %d\n", g_DeviceSize.width, g_DeviceSize.height);
    g_RunnerConsole->Output("ClientWidth/h %d by %d\n", g_ClientSize.width, g_ClientSize.height);
    g_RunnerConsole->Output("RealDeviceWidth/h %d by %d\n", g_RealDeviceSize.width, g_RealDeviceSize.height);
    g_RunnerConsole->Output("WindowWidth/h %d by %d\n", g_WindowedSize.width, g_WindowedSize.height);
}

}  // namespace

// Brings up the display connection, then the sizes, the window and the input method. The order
// matters: CreateGLWindow needs the open display and centres the window by g_WindowedSize, and the
// input context needs the finished window. A failed step ends the process.
void CreateDesktopWindow(int width, int height) {
    X11WindowRecord& w = g_X11Window;
    X11WindowState& s = g_X11WindowState;
    w.display = XOpenDisplay(nullptr);
    if (w.display == nullptr) FailWindow("Cannot open X Display\n");
    std::printf("display=%p\n", static_cast<void*>(w.display));
    std::fflush(stdout);
    w.screen = DefaultScreen(w.display);

    const int pixelWidth = DisplayWidth(w.display, 0);
    const int pixelHeight = DisplayHeight(w.display, 0);
    // The physical size is turned into inches by the factor 0.03937008: 1920 pixels across 508 mm
    // are 1920 / 20, or 96 DPI.
    const int mmWidth = DisplayWidthMM(w.display, 0);
    const int mmHeight = DisplayHeightMM(w.display, 0);
    g_RunnerConsole->Output("Display Size(Pixels): %d,%d\n", pixelWidth, pixelHeight);
    // A virtual display may report no physical size; assume 96 DPI there.
    s.dpiX = mmWidth > 0 ? static_cast<float>(pixelWidth / (mmWidth * 0.03937008)) : 96.0f;
    s.dpiY = mmHeight > 0 ? static_cast<float>(pixelHeight / (mmHeight * 0.03937008)) : 96.0f;

    // X refuses windows without area: a header size of 0 gets one pixel.
    int clampedWidth = width < pixelWidth ? width : pixelWidth;
    // A window larger than the display is cut to it, separately for width and height: 1920 by 1200
    // on a 1920 by 1080 display becomes 1920 by 1080.
    int clampedHeight = height < pixelHeight ? height : pixelHeight;
    if (clampedWidth < 1) clampedWidth = 1;
    if (clampedHeight < 1) clampedHeight = 1;
    // The device size is what window_get_width reports: the window's size
    // from the start, not only after its first resize.
    g_DeviceSize = {clampedWidth, clampedHeight};
    g_ClientSize = {clampedWidth, clampedHeight};
    g_RealDeviceSize = {clampedWidth, clampedHeight};
    g_WindowedSize = {clampedWidth, clampedHeight};
    WindowSize = {clampedWidth, clampedHeight};
    GR_WindowWidth = clampedWidth;
    GR_WindowHeight = clampedHeight;
    // Keeps the size as asked for, not the clamped one, so the two differ when the game is larger
    // than the display.
    g_GameSize = {width, height};
    g_RoomWindowRect = {0, 0, clampedWidth, clampedHeight};
    g_RunnerConsole->Output("CreateDesktopWindow %d,%d\n", clampedWidth, clampedHeight);

    const char* title = Options_GetDisplayName();
    if (title == nullptr) title = GameFile_GetDisplayName();
    CreateGLWindow(title, clampedWidth, clampedHeight);

    w.inputMethod = XOpenIM(w.display, nullptr, nullptr, nullptr);
    if (w.inputMethod == nullptr) FailWindow("Cannot open X Input Method\n");
    // These styles leave composition feedback to the input method, so the runner has nothing to
    // draw for it. HandleKeyPress reads typed text through this context.
    w.inputContext = XCreateIC(w.inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                               w.window, nullptr);
    if (w.inputContext == nullptr) FailWindow("Cannot create X Input Context\n");
    XSetICFocus(w.inputContext);
    GraphicsDeviceRecord = reinterpret_cast<void*>(w.window);
}

// Builds the game window around one GLX visual and returns 1; a failure of the visual or the
// context exits instead. The context, the colormap and both windows have to use that same visual,
// because GLX refuses to bind a context to a window of an incompatible one.
int CreateGLWindow(const char* title, int width, int height) {
    X11WindowRecord& w = g_X11Window;
    const unsigned int flags = GameFile_GetInfoFlags();
    std::printf("Win #1\n");
    std::fflush(stdout);
    GR_Window_SetCaption(title, true);

    int vidModeMajor = 0;
    int vidModeMinor = 0;
    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    if (XQueryExtension(w.display, "XFree86-VidModeExtension", &opcode, &firstEvent, &firstError) &&
        XF86VidModeQueryVersion(w.display, &vidModeMajor, &vidModeMinor)) {
        g_RunnerConsole->Output("XF86VidModeExtension-Version %d.%d\n", vidModeMajor, vidModeMinor);
    }

    XVisualInfo* visual = ChooseVisual(w.display, w.screen);
    if (visual == nullptr) FailWindow("Cannot find a GLX visual: the X display has no usable OpenGL\n");
    int glxMajor = 0;
    int glxMinor = 0;
    glXQueryVersion(w.display, &glxMajor, &glxMinor);
    g_RunnerConsole->Output("glX-Version %d.%d\n", glxMajor, glxMinor);
    // True asks for direct rendering but does not guarantee it; glXIsDirect reports further down
    // what was granted.
    w.context = glXCreateContext(w.display, visual, nullptr, True);
    if (w.context == nullptr) FailWindow("Cannot create a GLX context\n");

    const Window root = RootWindow(w.display, visual->screen);
    // The chosen visual may differ from the root's, so the window cannot inherit its colormap and
    // border from there. Both are set here, and the dialog window uses them again.
    w.attributes.colormap = XCreateColormap(w.display, root, visual->visual, AllocNone);
    w.attributes.border_pixel = 0;
    w.attributes.background_pixel = WhitePixel(w.display, visual->screen);
    w.attributes.event_mask = kEventMask;

    long iconCount = 0;
    long* icon = LoadIcon(w.display, &iconCount);

    XSync(w.display, False);
    w.window = XCreateWindow(w.display, root, 0, 0, width, height, 0, visual->depth, InputOutput, visual->visual,
                             CWBorderPixel | CWColormap | CWEventMask, &w.attributes);
    XSync(w.display, False);

    // Kept in the record because HandleClientMessage compares incoming messages with it.
    w.deleteWindow = XInternAtom(w.display, "WM_DELETE_WINDOW", False);
    SetDeleteProtocol(w.window);
    XSync(w.display, False);
    g_RunnerConsole->Output("Creating window of width %d, height %d\n", width, height);

    XSetStandardProperties(w.display, w.window, title, title, None, nullptr, 0, nullptr);
    XSync(w.display, False);
    if (icon != nullptr) {
        const Atom iconAtom = XInternAtom(w.display, "_NET_WM_ICON", False);
        const Atom cardinal = XInternAtom(w.display, "CARDINAL", False);
        // Xlib takes format 32 data as an array of long, even where long has 64 bits, which is why
        // the icon is a long array. The count is in elements, not bytes.
        XChangeProperty(w.display, w.window, iconAtom, cardinal, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(icon), static_cast<int>(iconCount));
    }
    XMapRaised(w.display, w.window);

    // Stores the monitor size that the fullscreen branch below puts into g_DeviceSize.
    Display_Query();
    Window_Centre();
    // XChangeProperty has already copied the data into its request, so the block is no longer
    // needed.
    MemoryManager::Free(icon);

    // The context must be current before Window_SetVSync runs, since the SGI and MESA calls there
    // act on the current context.
    glXMakeCurrent(w.display, w.window, w.context);
    Window rootReturn = 0;
    unsigned int border = 0;
    // Fills the record with the server's own figures; HandleConfigure compares later sizes with
    // these to spot a real change.
    XGetGeometry(w.display, w.window, &rootReturn, &w.x, &w.y, &w.width, &w.height, &border, &w.depth);
    std::printf("Depth %d\n", w.depth);
    std::fflush(stdout);
    if (glXIsDirect(w.display, w.context)) {
        g_RunnerConsole->Output("Congrats, you have Direct Rendering!\n");
    } else {
        g_RunnerConsole->Output("Sorry, no Direct Rendering possible!\n");
    }

    if (flags & INFO_FULLSCREEN) {
        const X11WindowState& s = g_X11WindowState;
        g_RunnerConsole->Output("Setting dimensions to %d by %d\n", s.displayWidth, s.displayHeight);
        g_DeviceSize = {s.displayWidth, s.displayHeight};
    } else if (!(flags & INFO_RESIZABLE)) {
        X11_FixWindowSize(width, height);
    }

    Window_SetVSync((flags & INFO_VSYNC) ? 1 : 0);
    if (w.doubleBuffered) g_RunnerConsole->Output("DOUBLE BUFFERED\n");

    // Needs the visual, so it has to come before the XFree.
    CreateDialogWindow(visual, title, width, height);
    XFree(visual);

    // The state message that Window_SetFullscreen sends is meant for a window that is already
    // mapped, so this follows XMapRaised.
    if (flags & INFO_FULLSCREEN) {
        Window_SetFullscreen(1);
        LogSizePairs();
    }
    return 1;
}

// Tries the EXT, SGI and MESA swap controls in that order and stops at the first usable one.
// Without one, the driver's setting stays in force and a line is logged.
void Window_SetVSync(unsigned char interval) {
    X11WindowRecord& w = g_X11Window;
    if (w.display == nullptr || w.window == 0) return;
    g_RunnerConsole->Output("sync = %d\n", interval);
    const char* extensions = glXQueryExtensionsString(w.display, w.screen);
    if (extensions == nullptr) extensions = "";
    g_RunnerConsole->Output("**** GLX Extensions ***\n%s\n", extensions);

    g_RunnerConsole->Output("Checking for GLX_EXT_swap_control\n");
    auto swapExt = reinterpret_cast<PFNGLXSWAPINTERVALEXTPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
    // Both tests are needed: glXGetProcAddressARB may return a pointer for a function the driver
    // does not support, so the pointer alone proves nothing.
    if (std::strstr(extensions, "GLX_EXT_swap_control") && swapExt != nullptr) {
        g_RunnerConsole->Output("Vsync: GLX_EXT\n");
        swapExt(w.display, w.window, interval);
        return;
    }
    g_RunnerConsole->Output("Checking for GLX_SGI_swap_control\n");
    auto swapSgi = reinterpret_cast<PFNGLXSWAPINTERVALSGIPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalSGI")));
    if (std::strstr(extensions, "GLX_SGI_swap_control") && swapSgi != nullptr) {
        g_RunnerConsole->Output("Vsync: GLX_SGI\n");
        // The SGI call rejects an interval of 0, so a request to switch off leaves the current
        // interval unchanged here.
        if (interval != 0) swapSgi(interval);
        return;
    }
    g_RunnerConsole->Output("Checking for GLX_MESA_swap_control\n");
    auto swapMesa = reinterpret_cast<int (*)(unsigned int)>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
    if (std::strstr(extensions, "GLX_MESA_swap_control") && swapMesa != nullptr) {
        g_RunnerConsole->Output("Vsync: GLX_MESA\n");
        swapMesa(interval);
        return;
    }
    g_RunnerConsole->Output("Sync to vblank: Unable to switch on\n");
}

// Undoes the creation from the inside out: context first, then what depends on the windows, the
// windows, the colormap and at last the connection. X calls are impossible after XCloseDisplay, so
// new resources must be released before it.
void Window_Release() {
    X11WindowRecord& w = g_X11Window;
    if (w.context != nullptr) {
        // A context that is still current is not destroyed at once, so it is unbound first.
        if (!glXMakeCurrent(w.display, None, nullptr)) g_RunnerConsole->Output("Could not release drawing context.\n");
        glXDestroyContext(w.display, w.context);
    }
    if (w.display != nullptr) {
        // True throws away the queued events, so none is left over for the windows about to go.
        XSync(w.display, True);
        if (w.dialog != nullptr) Dialog_Release(w.dialog);
        // The input context belongs to the input method and has to go before it.
        if (w.inputContext != nullptr) XDestroyIC(w.inputContext);
        if (w.inputMethod != nullptr) XCloseIM(w.inputMethod);
        Window_FreeCursors();
        if (w.dialogWindow != 0) XDestroyWindow(w.display, w.dialogWindow);
        if (w.window != 0) XDestroyWindow(w.display, w.window);
        if (w.attributes.colormap != 0) XFreeColormap(w.display, w.attributes.colormap);
        XCloseDisplay(w.display);
    }
    MemoryManager::Free(w.dialog);
    // The cleared record makes Window_Exists false and stops the event pump, whose loop tests the
    // display.
    std::memset(&w, 0, sizeof w);
    // A default-built state is assigned instead of zero bytes, so fields return to the starting
    // values their type gives them.
    const X11WindowState fresh{};
    g_X11WindowState = fresh;
}

bool Window_Exists() { return g_X11Window.display != nullptr && g_X11Window.window != 0; }

bool Window_IsDoubleBuffered() { return g_X11Window.doubleBuffered; }

// Does nothing for a single-buffered visual, where drawing goes straight to the visible buffer.
void Window_SwapBuffers() {
    if (g_X11Window.doubleBuffered && Window_Exists()) glXSwapBuffers(g_X11Window.display, g_X11Window.window);
}

// Does nothing here; X events are taken from the queue in Window_HandlePendingEvents.
void ProcessMessages() {}

void* Window_GetDisplayHandle() { return g_X11Window.display; }

unsigned long Window_GetWindowHandle() { return g_X11Window.window; }
