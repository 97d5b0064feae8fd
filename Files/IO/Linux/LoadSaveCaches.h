#pragma once
// The per-process caches of the path layer, each kept by its own unit;
// LoadSave_ForgetCachedPaths clears them all.
void LoadSave_ForgetExecutablePath();
void LoadSave_ForgetSavePrefix();
void LoadSave_ForgetCacheDirectory();
