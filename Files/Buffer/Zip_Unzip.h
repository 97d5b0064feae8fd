#pragma once
// Unpacking zip archives into the save area, at once or in the background.
// An entry whose name could lead out of the destination (a ".." component,
// a leading '/', backslashes counted as '/') or that is empty is skipped
// with a log line; entries of size 0 write nothing. One archive's entries
// land as one unit: a crash leaves the old files or all the new ones.
#include <cstdint>

struct zip;

// What one pass over an archive's entries did.
struct UnzipResult {
    int32_t entries = 0;  // all of them, skipped ones included
    bool failed = false;  // an entry that should have been written was not
};

// Writes every entry of an open archive below the destination (a real path
// in the save area).
UnzipResult Unzip_Entries(zip* archive, const char* destination);
// The console line for a destination that cannot be written to (one that
// leads out of the save area): the destination is named, not the archive.
void Unzip_ReportRefusedDestination(const char* archiveName, const char* destinationName);
// zip_unzip: the number of entries, 0 when the archive cannot be opened or
// the destination is refused.
int32_t Unzip_ToDirectory(const char* archiveName, const char* destinationName);
// zip_unzip_async: the id of the one Save-Load event that ends the work,
// -1 when refused (reported).
int32_t UnzipAsync_Start(const char* archiveName, const char* destinationName);
// Waits for background archive work still running (shutdown).
void Zip_WaitForJobs();
