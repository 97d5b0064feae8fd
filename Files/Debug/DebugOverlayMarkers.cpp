// Frame-timing markers: a table filled in order each frame, with a stack of
// the open ones. "Total" is the first of every frame; the frame loop and the
// renderer open theirs inside it. Overflow is dropped, never an error.
#include "Files/Debug/DebugOverlay.h"
#include "Files/Support/Linux/Timing.h"

namespace {

DebugOverlayMarker s_markers[OVERLAY_MARKER_CAPACITY];
DebugOverlayMarker* s_open[OVERLAY_MARKER_STACK];
int s_count = 0;
int s_depth = 0;
bool s_frameBegun = false;
int32_t s_framesCounted = 0;
float s_fpsReal = 0.0f;

}  // namespace

void DebugOverlay_PushMarker(uint32_t colour, const char* name) {
    if (!s_frameBegun) DebugOverlay_Init();
    if (s_count >= OVERLAY_MARKER_CAPACITY || s_depth >= OVERLAY_MARKER_STACK) return;
    DebugOverlayMarker* m = &s_markers[s_count++];
    s_open[s_depth++] = m;
    m->start = Timing_Time();
    m->end = m->start;
    m->colour = colour;
    m->name = name;
}

void DebugOverlay_PopMarker() {
    if (s_depth < 1) return;
    s_open[--s_depth]->end = Timing_Time();
}

int DebugOverlay_MarkerCount() { return s_count; }
const DebugOverlayMarker* DebugOverlay_Markers() { return s_markers; }
int DebugOverlay_MarkerDepth() { return s_depth; }
bool DebugOverlay_FrameBegun() { return s_frameBegun; }

void DebugOverlay_BeginMarkerFrame() {
    s_depth = 0;
    s_count = 0;
    s_frameBegun = true;
}

void DebugOverlay_EndMarkerFrame() {
    // Markers an error inside a step left open close with the frame, so
    // "Total" always gets its end and `fps_real` stays a real rate.
    while (s_depth > 0) DebugOverlay_PopMarker();
    ++s_framesCounted;
    if (s_count > 0) {
        const int64_t took = s_markers[0].end - s_markers[0].start;
        s_fpsReal = 1000000.0f / static_cast<float>(took > 0 ? took : 1);
    }
    s_frameBegun = false;
}

int32_t DebugOverlay_FrameCount() { return s_framesCounted; }
float DebugOverlay_FpsReal() { return s_fpsReal; }
