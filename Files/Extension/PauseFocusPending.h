#pragma once
// Stand-in for the focus-lost flag of the pause logic until it lands.

// Set when the keyboard focus moves from the game window to another window.
extern bool FocusLost;
