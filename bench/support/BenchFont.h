#pragma once
// The system's DejaVu Sans (Debian's fonts-dejavu-core) as a game's bundled
// font, for the benchmarks that draw text in a TrueType font.
#include <string>

// Copies DejaVu Sans to assets/dejavusans.ttf of a new temporary folder,
// makes that folder the working directory and the bundle the runner reads
// from, and leaves the folder's path in `root`; false when any step fails.
bool BenchFont_StageDejaVu(std::string* root);
