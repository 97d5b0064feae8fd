#pragma once
// Keeping changes inside the save area when it holds symbolic links: the
// mapping keeps names lexically inside, but a link placed in the save area
// could still lead a write or a removal out of it.

// False when a component of the real path below the save prefix is a
// symbolic link; true for paths outside the save area (the bundle, the
// allow lists) and while the sandbox is off.
bool LoadSave_IsConfined(const char* realPath);
// Removes the directory and everything in it without following a link,
// neither the path itself nor anything inside (a link is removed, never
// walked). True when the directory is gone.
bool File_DeleteDirectoryTree(const char* realPath);
