#pragma once
// A save that is killed mid-write leaves its temporary file
// (".<name>.<pid>-<n>.tmp", LoadSaveReplace.h) beside the file it was to
// replace. The runner removes such leftovers from the save area at start,
// after finishing the groups of replacements whose journal was written
// (LoadSaveReplaceGroup.h).

// Removes, from the directory tree under root, the regular files named
// exactly as the writer names its temporaries whose writer is gone. Links
// inside the tree are neither followed nor removed. Two runners of one game
// share its save area, so a temporary whose pid names a running process
// (this one included) may be a save under way and is kept; a pid that a new
// process has taken since keeps its file until a later start, and a writer
// in another pid namespace cannot be seen and counts as gone. Returns the
// count removed.
int File_RemoveStaleTemporaries(const char* root);

// The same for the running game's save area, when it exists (it is not
// created); says on the runner console how many were removed, if any.
void LoadSave_RemoveStaleTemporaries();
