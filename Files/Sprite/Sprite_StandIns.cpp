// Stand-ins of the sprite services not built yet: fonts use the default page
// size. Delete each line here as its service becomes real.
#include "Files/Sprite/Sprite.h"

int32_t Font_TexturePageSize = 1024;

