#pragma once
// Temporary stand-in for the game option the command line touches; the game
// options unit replaces it.

// Whether runtime errors are shown in the error dialog (-noerrors clears it).
extern bool Option_ShowErrorDialog;
