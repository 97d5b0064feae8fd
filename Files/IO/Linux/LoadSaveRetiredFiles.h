#pragma once
// Removing the old files a group of replacements retired, on background
// threads, after the group's call has returned.
//
// When a file's last name goes, its blocks are freed, and on a disk mounted
// to be told of every freed block that waits for the disk, one request at a
// time. A rename over an older file would wait so for each file it
// replaces. The group instead gives each file it is about to replace a
// second name first (a temporary's name, ".<name>.<pid>-<n>.tmp"), so the
// rename frees nothing, and hands the second names here. After a crash,
// what was not removed yet is removed by the stale-temporary sweep, like
// any temporary of a writer that is gone.
#include <string>
#include <vector>

// Removes the files (real paths) on background threads. In a process that
// cannot start them, or a copy of the process made by fork, the files are
// removed before this returns.
void File_RemoveRetired(std::vector<std::string> paths);
// Waits until every file handed over has been removed, then tells those
// the threads could not remove (File_TellUnremoved); the next hand-over
// tells them too.
void File_WaitForRetiredRemoved();

// Removes a temporary (a real path); one that cannot be removed is told on
// the runner's console, once. A name already gone is not a failure.
void File_RemoveTemporary(const std::string& path);
// Tells on the runner's console that the temporary at path could not be
// removed (error: the removal's errno); nothing for a name already gone.
void File_TellUnremoved(const std::string& path, int error);
