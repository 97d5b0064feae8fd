// The Log window: the tail of the runner's console output, kept scrolled to
// its end, with Clear and Copy, and the console line under it.
#include "Files/Base/Console.h"
#include "Files/Debug/DebugConsole.h"
#include "Files/Debug/DebugLog.h"
#include "Files/Debug/DebugOverlayWindows.h"

#include <cctype>
#include <cstring>
#include <string>

#include <imgui.h>

namespace {

// Runs a console line under the log text, with word completion and history. Draw submits the text
// box once a frame, and while the box is active the GUI calls back into InputCallback, the one
// place that edits the live text. Tab fills the candidate list and opens the popup, the arrows
// move its selection or walk the history, and Enter either picks a row or runs the line. A pick is
// only noted in chosen: a later callback puts the name into the line and closes the popup. The log
// text is shared with other threads, so each use of it holds the log's lock.
int LogWindowInputCallback(ImGuiInputTextCallbackData* data) {
    return static_cast<QXLogWindow*>(data->UserData)->InputCallback(data);
}

// The current word: back from the cursor to the previous white space
// (included) or the line's start.
int LogWindowWordStart(const ImGuiInputTextCallbackData* data) {
    // With "set foo" and the cursor at 7 the loop stops at 4, just after the space. The cast
    // matters because isspace is undefined for negative char values, which UTF-8 bytes can be.
    int start = data->CursorPos;
    while (start > 0 && !std::isspace(static_cast<unsigned char>(data->Buf[start - 1]))) --start;
    // The example above returns 3, so the word handed on is " foo", four characters long. A first
    // word has no white space before it and starts at 0.
    return start > 0 ? start - 1 : 0;
}

}  // namespace

// Runs one line as a command. The tokens point into the local copy, so that copy has to outlive
// DebugConsole_Execute. A line without any word leaves neither a history entry nor an echo, and
// the echo is printed before the command's own output.
void QXLogWindow::RunCommand(const char* line) {
    // The words are cut in place: a copy keeps the line for the history.
    std::string words(line);
    std::vector<char*> tokens = DebugConsole_Tokenize(words.data());
    if (tokens.empty()) return;
    history.Add(line);
    g_RunnerConsole->Output(">%s\n", line);
    DebugConsole_Execute(static_cast<int>(tokens.size()), tokens.data(), false);
}

// The GUI sends at most one event per frame here: Tab and the arrows go first, and the Always
// event comes on frames without them. Edits go through DeleteChars and InsertChars, because an
// active text box works on its own copy of the text and would overwrite a direct change to the
// input array.
int QXLogWindow::InputCallback(ImGuiInputTextCallbackData* data) {
    const int wordStart = LogWindowWordStart(data);
    auto rebuild = [&] {
        if (candidates.Build(data->Buf + wordStart, data->CursorPos - wordStart)) {
            popupOpen = true;
            selected = 0;
            // The popup takes the focus when it first appears. This flag makes the next Draw give
            // the keyboard back to the text box, so typing goes on.
            reclaimFocus = true;
        }
    };
    switch (data->EventFlag) {
    case ImGuiInputTextFlags_CallbackAlways:
        if (!popupOpen) break;
        // No row is picked yet, so the candidates follow the word as it is typed.
        if (chosen < 0) {
            rebuild();
            break;
        }
        // Tab can rebuild the list between the pick and this event, so the index is checked
        // against the list as it is now.
        if (chosen < static_cast<int>(candidates.Names().size())) {
            // Deleting up to the cursor moves the cursor back to wordStart, which makes CursorPos
            // the right place for the insertion below.
            data->DeleteChars(wordStart, data->CursorPos - wordStart);
            data->InsertChars(data->CursorPos, candidates.Names()[static_cast<size_t>(chosen)]);
        }
        popupOpen = false;
        chosen = selected = -1;
        break;
    case ImGuiInputTextFlags_CallbackCompletion:
        rebuild();
        break;
    case ImGuiInputTextFlags_CallbackHistory: {
        const bool up = data->EventKey == ImGuiKey_UpArrow;
        if (popupOpen) {
            const int count = static_cast<int>(candidates.Names().size());
            // An empty list has no row to move to, and the remainder below would divide by zero.
            if (count == 0) break;
            // The selection wraps at both ends. With three names, up from 0 gives 2 and down from
            // 2 gives 0; from -1, up takes the last row and down the first.
            if (up) selected = selected <= 0 ? count - 1 : selected - 1;
            else selected = selected < 0 ? 0 : (selected + 1) % count;
            popupScroll = true;
            break;
        }
        // Without an entry to show, the line being typed stays as it is.
        if (const char* entry = history.Move(up)) {
            data->DeleteChars(0, data->BufTextLen);
            data->InsertChars(0, entry);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// Draws the candidates in a window of their own and reports whether it has the focus, which must
// be asked before End. A click only sets chosen, since the text can be changed only from the
// callback.
void QXLogWindow::DrawCompletionPopup(const ImVec2& position, const ImVec2& size, bool* focused) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::SetNextWindowPos(position, ImGuiCond_Always);
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_HorizontalScrollbar |
                                   ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;
    ImGui::Begin("input_popup", nullptr, flags);
    ImGui::PushAllowKeyboardFocus(false);
    const std::vector<const char*>& names = candidates.Names();
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        // The row number is part of the ID, so two equal names do not clash.
        ImGui::PushID(i);
        const bool isSelected = i == selected;
        if (isSelected) ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(1, 0, 0, 1));
        if (ImGui::Selectable(names[static_cast<size_t>(i)], isSelected)) chosen = i;
        if (isSelected) {
            // Scrolls once per arrow key press. Doing it every frame would undo any scrolling by
            // mouse.
            if (popupScroll) {
                ImGui::SetScrollHereY(0.5f);
                popupScroll = false;
            }
            ImGui::PopStyleColor();
        }
        ImGui::PopID();
    }
    ImGui::PopAllowKeyboardFocus();
    *focused = ImGui::IsWindowFocused();
    ImGui::End();
    ImGui::PopStyleVar();
}

void QXLogWindow::Draw() {
    ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
    // The GUI takes the window's identity from the part after ###, so the visible title can change
    // without the window losing its place.
    const bool drawn = ImGui::Begin("console###Log", &open);
    ImVec2 inputMin, inputMax;
    if (drawn) {
        // Other threads may append while the text is drawn, so the lock is held until the child
        // window is done with it.
        DebugLog_Lock();
        // The child leaves room at the bottom for the separator and one row of input.
        const float reserve = ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeightWithSpacing();
        ImGui::BeginChild("scrolling", ImVec2(0, -reserve), false, ImGuiWindowFlags_HorizontalScrollbar);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
        const std::string& text = DebugLog_Text();
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        ImGui::PopStyleVar();
        if (scrollToBottom) ImGui::SetScrollHereY(1.0f);
        ImGui::EndChild();
        // A command may block or print from other threads: it runs with
        // the log free, so every thread that prints meanwhile goes on.
        DebugLog_Unlock();
        ImGui::Separator();
        // The call aims at the next widget, so it has to stand directly before the text box.
        if (ImGui::IsWindowAppearing() || reclaimFocus) {
            ImGui::SetKeyboardFocusHere(0);
            reclaimFocus = false;
        }
        ImGuiInputTextFlags inputFlags = ImGuiInputTextFlags_EnterReturnsTrue |
                                         ImGuiInputTextFlags_CallbackCompletion |
                                         ImGuiInputTextFlags_CallbackHistory | ImGuiInputTextFlags_CallbackAlways;
        if (popupOpen) inputFlags |= ImGuiInputTextFlags_AlwaysOverwrite;
        const float spacing = ImGui::GetStyle().ItemSpacing.x;
        // A negative width leaves that much free on the right for the two buttons: 96 pixels at a
        // spacing of 8.
        ImGui::PushItemWidth(-12 * spacing);
        const bool entered =
            ImGui::InputText("##Console", input, sizeof input, inputFlags, LogWindowInputCallback, this);
        ImGui::PopItemWidth();
        if (entered) {
            // With the popup open, Enter picks the selected row and does not run the line.
            if (popupOpen) {
                chosen = selected;
            } else {
                scrollToBottom = true;
                RunCommand(input);
                input[0] = '\0';
                // Enter deactivates the text box, so it is focused again in the next frame for
                // another command.
                reclaimFocus = true;
                history.ResetCursor();
                popupOpen = false;
                selected = -1;
            }
        }
        // The pick is inserted by the callback, which runs only while the box is active. The
        // offset -1 means the widget just submitted, so this and the two rectangle reads must come
        // before the buttons.
        if (chosen >= 0) ImGui::SetKeyboardFocusHere(-1);
        inputMin = ImGui::GetItemRectMin();
        inputMax = ImGui::GetItemRectMax();
        // Keeps the keyboard on the text box while the window has the focus. A frame with a left
        // click is left out, so that the click can reach the buttons or the log.
        if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && !ImGui::IsAnyItemActive() &&
            !ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            // The text box gives up its active state on Escape within the same frame, so the key
            // press is still seen here and clears the line.
            if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), true)) {
                popupOpen = false;
                chosen = selected = -1;
                input[0] = '\0';
            }
            ImGui::SetKeyboardFocusHere(-1);
        }
        ImGui::SameLine();
        if (ImGui::Button("Clear")) {
            DebugLog_Lock();
            DebugLog_Text().clear();
            DebugLog_Unlock();
        }
        ImGui::SameLine();
        if (ImGui::Button("Copy")) {
            // The clipboard takes the log as the window shows it.
            DebugLog_Lock();
            // The copy lets the lock go before the clipboard is called.
            const std::string snapshot = DebugLog_Text();
            DebugLog_Unlock();
            ImGui::SetClipboardText(snapshot.c_str());
        }
    }
    EndWindow();
    // Asked before End, while this window is still the current one.
    const bool windowFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootWindow);
    ImGui::End();
    if (drawn && popupOpen) {
        bool popupFocused = false;
        // The popup hangs below the text box and is 60 pixels narrower. A box 40 wide would give
        // -20, which is raised to 0.
        const float width = inputMax.x - inputMin.x - 60;
        DrawCompletionPopup(ImVec2(inputMin.x, inputMax.y),
                            ImVec2(width > 0 ? width : 0, 4 * ImGui::GetFrameHeightWithSpacing()), &popupFocused);
        // The popup closes once the focus has gone to neither window.
        if (!popupFocused && !windowFocused) popupOpen = false;
    }
}
