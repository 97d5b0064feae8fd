// The image archive holds no images yet.
#include "Files/Support/SupportPending.h"

const unsigned char EmbeddedImageArchive[4] = {0, 0, 0, 0};
void EmbeddedImages_Init(const void*) {}
