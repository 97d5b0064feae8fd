// The window protocol shared by every overlay window, and the window set.
#include "Files/Debug/DebugOverlayWindows.h"
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/DebugView.h"

#include <imgui.h>

namespace {
QXDebugWindowBase* s_windows = nullptr;
}

QXDebugWindowBase::QXDebugWindowBase(const char* windowName, uint32_t bit) : name(windowName), maskBit(bit) {}

void QXDebugWindowBase::SyncOpenFlag() {
    if (maskBit != 0) open = (maskBit & static_cast<uint32_t>(DebugFlags) & ~OVERLAY_SHOWN) != 0;
}

void QXDebugWindowBase::BeginWindow() {
    ImGui::SetNextWindowCollapsed((maskBit & static_cast<uint32_t>(DebugOverlayShown) & ~OVERLAY_SHOWN) != 0,
                                  ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(DebugOverlayAlpha);
}

void QXDebugWindowBase::EndWindow() {
    if (ImGui::IsWindowCollapsed()) DebugOverlayShown = static_cast<int>(static_cast<uint32_t>(DebugOverlayShown) | maskBit);
    else DebugOverlayShown = static_cast<int>(static_cast<uint32_t>(DebugOverlayShown) & ~(maskBit & ~OVERLAY_SHOWN));
}

void QXDebugWindowBase::StoreOpenFlag() {
    if (maskBit == 0) return;
    if (open) DebugFlags = static_cast<int>(static_cast<uint32_t>(DebugFlags) | maskBit);
    else DebugFlags = static_cast<int>(static_cast<uint32_t>(DebugFlags) & ~(maskBit & ~OVERLAY_SHOWN));
}

QXDebugWindowBase* DebugOverlay_Windows() { return s_windows; }

void DebugOverlay_CreateWindows() {
    if (s_windows != nullptr) return;
    // Created once and kept for the whole run.
    s_windows = new QXFPSWindow();
    s_windows->next = new QXLogWindow();
    QXDebugWindowBase* last = s_windows->next;
    last = last->next = new QXAudioWindow();
    last = last->next = new QXMemoryView();
    last = last->next = new QXTextureView();
    last = last->next = new QXFlexPanelView();
    last->next = new QXDebugViewControl();
}

void QXDebugViewControl::Draw() { DebugView_DrawAll(); }
