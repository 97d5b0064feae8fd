#pragma once
// The overlay's windows: each is bound to one bit of the window word
// (DebugFlags) and of the collapsed word (DebugOverlayShown). The words are
// authoritative between frames, the open flag during the frame-end pass,
// which reconciles them at its start (SyncOpenFlag) and end (StoreOpenFlag).
#include <cstdint>

class QXDebugWindowBase {
public:
    QXDebugWindowBase(const char* name, uint32_t maskBit);
    QXDebugWindowBase(const QXDebugWindowBase&) = delete;
    QXDebugWindowBase& operator=(const QXDebugWindowBase&) = delete;

    virtual void SyncOpenFlag();
    virtual void BeginWindow();
    virtual void Draw() = 0;
    virtual void AfterDraw() {}
    // Every Draw calls this just before it ends its GUI window.
    virtual void EndWindow();
    virtual void StoreOpenFlag();

    QXDebugWindowBase* next = nullptr;
    const char* name;
    bool open = false;
    uint32_t maskBit;
};

// The frame timeline and its controls.
class QXFPSWindow : public QXDebugWindowBase {
public:
    QXFPSWindow() : QXDebugWindowBase("FPS", 0x2) {}
    void Draw() override;

    float historySeconds = 10.0f;
    bool stacked = false;
    int framesToSkip = 5;
};

// The tail of the runner's console output.
class QXLogWindow : public QXDebugWindowBase {
public:
    QXLogWindow() : QXDebugWindowBase("Log", 0x4) {}
    void Draw() override;

    bool scrollToBottom = true;
};

// The window list, FPS first; created by the first frame begin.
QXDebugWindowBase* DebugOverlay_Windows();
void DebugOverlay_CreateWindows();
// The batch flushes and texture binds of this frame so far.
int DebugOverlay_FrameBatches();
int DebugOverlay_FrameTextureSwaps();
