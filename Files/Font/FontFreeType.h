#pragma once
// The one FreeType library instance of the runner.
struct FT_LibraryRec_;

// Creates the library on first call (reading the SDF spread FreeType
// starts with into the global spread); null when FreeType cannot start.
FT_LibraryRec_* FontFreeType_Library();
