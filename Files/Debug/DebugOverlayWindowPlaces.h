#pragma once
// Where the overlay's windows were left, kept between runs in "imgui.ini"
// of the game's save area. The GUI never writes the file itself (it would
// write it in place, and a crash mid-write would leave half of it): the
// overlay reads it once, the first time it is shown, and replaces it whole
// whenever the GUI reports a change, through a temporary file renamed over
// it. Nothing is read or written while there is no save area.
#include <string>

constexpr const char* kDebugOverlayPlacesFile = "imgui.ini";

// The file's path, "" while there is no save area.
std::string DebugOverlay_WindowPlacesPath();
// Reads the file into the GUI's settings, once (later calls do nothing).
void DebugOverlay_LoadWindowPlaces();
// Writes the settings when the GUI wants them saved and they were read
// first (so a run never overwrites places it did not see); true when the
// file was written. A write that fails is reported on the console.
bool DebugOverlay_SaveWindowPlacesIfChanged();
// At the game's end: writes a change the GUI has not yet asked to save
// (it waits a few seconds after one), as the one above would; true when
// the file was written.
bool DebugOverlay_SaveWindowPlacesAtExit();
// Forgets that the file was read (a test's fresh start).
void DebugOverlay_ForgetWindowPlaces();
