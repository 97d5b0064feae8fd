#pragma once
// The overlay's windows: each is bound to one bit of the window word
// (DebugFlags) and of the collapsed word (DebugOverlayShown). The words are
// authoritative between frames, the open flag during the frame-end pass,
// which reconciles them at its start (SyncOpenFlag) and end (StoreOpenFlag).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <imgui.h>

#include "Files/Debug/DebugAudioMix.h"
#include "Files/Debug/DebugConsole.h"

struct DebugOverlayMarker;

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

// The last 2000 points of a graph: appended until full, then each new
// point overwrites the oldest (at the write offset).
struct ScrollingBuffer {
    void AddPoint(float x, float y);

    int capacity = 2000;
    int offset = 0;
    std::vector<ImVec2> points;
};

// The frame timeline, its controls and the graph of the markers' times.
class QXFPSWindow : public QXDebugWindowBase {
public:
    QXFPSWindow() : QXDebugWindowBase("FPS", 0x2) {}
    void Draw() override;
    // Adds this frame's points: buffer 0 the "Total" marker's seconds, buffer
    // i the sum of markers 1..i; the buffers restart when the frame's
    // marker count changes.
    void AddFramePoints(const DebugOverlayMarker* markers, int count, float deltaTime);
    void DrawGraph();

    std::vector<ScrollingBuffer> buffers;
    std::vector<const char*> names;  // the markers' names, as last recorded
    double yMaximum = 0;
    float plotTime = 0;
    float historySeconds = 10.0f;
    bool stacked = false;
    int framesToSkip = 5;
    int markerCount = 0;
    std::vector<ImU32> colours;  // the "FPS" colour map: white, the markers', white
    // Vertices the last graph's lines added (what a frame costs to plot).
    int plottedVertices = 0;
};

// The tail of the runner's console output and the console line, with name
// completion in a popup (Tab) and the command history (Up, Down).
class QXLogWindow : public QXDebugWindowBase {
public:
    QXLogWindow() : QXDebugWindowBase("Log", 0x4) {}
    void Draw() override;
    int InputCallback(ImGuiInputTextCallbackData* data);
    void DrawCompletionPopup(const ImVec2& position, const ImVec2& size, bool* focused);
    // Echoes and runs one entered line (the log mutex is not held).
    void RunCommand(const char* line);

    bool scrollToBottom = true;
    bool reclaimFocus = true;
    char input[1024] = {};
    bool popupScroll = false;
    bool popupOpen = false;
    int chosen = -1;
    int selected = -1;
    CompletionList candidates;
    ConsoleHistory history;
};

// The audio engine's mixed output graphed per block and channel, and its
// playing, paused and stopped voices.
class QXAudioWindow : public QXDebugWindowBase {
public:
    QXAudioWindow() : QXDebugWindowBase("Audio", 0x10) {}
    void Draw() override;

    std::vector<DebugAudioMix> mixes;  // the blocks shown, until newer ones come
    // The sample range seen so far, never reset.
    float minimumSeen = 3.4028235e38f;
    float maximumSeen = 1.1754944e-38f;
};

// Memory and collector figures with their last 999 frames graphed.
class QXMemoryView : public QXDebugWindowBase {
public:
    QXMemoryView() : QXDebugWindowBase("Memory", 0x200) {}
    void Draw() override;
    // Appends one frame's figures, dropping the oldest at 999 entries.
    void Record(double allocatedMB, double freeMB, int touched, int collected);

    static constexpr int kCapacity = 1000;
    int frame = 0;
    std::vector<ImVec2> allocated, free, touched, collected;
};

// Any texture page, over a checkerboard, with a zoom tooltip.
class QXTextureView : public QXDebugWindowBase {
public:
    QXTextureView() : QXDebugWindowBase("Texture", 0x400) {}
    void Draw() override;

    int textureIndex = 0;
    bool grid = true;
    bool drawAlpha = false;
    bool tooltipZoom = true;
    float dark[3] = {0.125f, 0.125f, 0.125f};
    float light[3] = {0.5f, 0.5f, 0.5f};
    int zoom = 1;
};
struct FlexNode;
struct RValue;
// What the FlexPanel window needs of the flex panel nodes, which sit above
// the overlay: installed by the flex panel built-ins' registration.
struct DebugFlexPanelHooks {
    // A new node's id (-1 when none can be made); the node under an id, null
    // once deleted (a script may delete any node it can name).
    int32_t (*createNode)();
    FlexNode* (*nodeAt)(int32_t id);
    // Applies a struct to the node; false (with lastError) on an unknown key.
    bool (*buildFromStruct)(FlexNode* node, RValue* value);
    const char* (*lastError)();
    void (*deleteTree)(FlexNode* node);
};
extern DebugFlexPanelHooks g_DebugFlexPanelHooks;

// A flex-panel layout edited as JSON and drawn as boxes.
class QXFlexPanelView : public QXDebugWindowBase {
public:
    static constexpr size_t kFlexPanelSourceSize = 16384;
    QXFlexPanelView();
    void Draw() override;
    // Parses the source and builds the layout from it; a text that does not
    // parse sets the status and keeps the layout there was.
    void Rebuild();

    // The node the layout was built in, held by its id.
    FlexNode* Node() const;

    std::vector<char> source;
    int32_t nodeId = -1;
    std::string status;  // empty: "ok"
    bool rebuildRequested = true;
};
// A laid-out node's box, relative to where the tree is drawn.
struct DebugFlexBox {
    float x, y, width, height;
};
// The largest right and bottom edge of the nodes below the root, in the
// root's coordinates (the root's own box left out).
ImVec2 DebugOverlay_FlexExtent(const FlexNode* root);
// 1, or less so that the extent fits the available size.
float DebugOverlay_FlexScale(ImVec2 extent, ImVec2 available);
// Every node's box, depth first from the root, scaled.
std::vector<DebugFlexBox> DebugOverlay_FlexBoxes(const FlexNode* root, float scale);

// The texture's display width in a content region of `available` pixels:
// half the smallest power of two not below it.
int DebugOverlay_TextureDisplayWidth(float available);

// The script-built debug views; it opens no GUI window of its own.
class QXDebugViewControl : public QXDebugWindowBase {
public:
    QXDebugViewControl() : QXDebugWindowBase("DebugView", 0x100) {}
    void BeginWindow() override {}
    void Draw() override;
};

// The window list, FPS first; created by the first frame begin.
QXDebugWindowBase* DebugOverlay_Windows();
void DebugOverlay_CreateWindows();
// The batch flushes and texture binds of this frame so far.
int DebugOverlay_FrameBatches();
int DebugOverlay_FrameTextureSwaps();
