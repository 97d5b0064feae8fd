#pragma once
// Temporary stand-ins for the support helpers the start-up uses.

// The archive of images built into the program.
extern const unsigned char EmbeddedImageArchive[];
void EmbeddedImages_Init(const void* archive);

