#pragma once
// sprite_add_ext: sprites loaded asynchronously through the texture load
// manager's sprite requests and announced by an image-loaded event (60).
#include <cstdint>

class CSprite;
struct SpriteLoadRequest;

// A new sprite slot whose image file is read now and decoded on a worker;
// -1 (after an event with status -3, or -4 when the file cannot be read)
// when there is nothing to load. The sprite stays empty until the update
// builds it. An http(s) URL is downloaded first; its response's status goes
// into the event. A vector sprite file is loaded at once, without an event when
// it loads (-1 after an event with status -4 when it does not).
int32_t Sprite_AddExt(const char* path, int32_t frames, int32_t xOrigin, int32_t yOrigin, bool prefetch);
// Builds the sprite from a decoded request on the main thread: one texture
// of the whole strip, the request's tight page entries, its bounds as the
// box. False when no texture can be made.
bool Sprite_FinishAsyncLoad(CSprite* sprite, SpriteLoadRequest* request);
