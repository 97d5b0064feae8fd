#pragma once
#include <cstdint>

// Files and directories by script name without opening them. Changes happen
// only inside the save area; the bundle is read-only. A name that maps
// nowhere (empty, or leaving the save area) names nothing.

// 1 when a regular file of the name is in the bundle or the save area.
int32_t FileSystem_Exists(const char* name);
// 1 when the save-area file was removed, else 0.
int32_t FileSystem_Delete(const char* name);
// 1 when the save-area file took the new name, else 0.
int32_t FileSystem_Rename(const char* from, const char* to);
// 0 when copied (source from the save area, else the bundle), else -1.
int32_t FileSystem_Copy(const char* from, const char* to);
int32_t Directory_Exists(const char* name);
int32_t Directory_Create(const char* name);
// Removes the save-area directory with all it holds; never the save area
// itself, and never through a link.
void Directory_Destroy(const char* name);
