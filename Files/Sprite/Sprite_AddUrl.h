#pragma once
// sprite_add and sprite_replace of http(s) URLs: the download's completion
// builds the sprite in the async pass and names the image-loaded event.
#include <cstdint>

class HTTP_REQ_CONTEXT;
struct SpriteLoadOptions;

// The async event kind that reports a sprite's image loaded (or not).
constexpr int kImageLoadedKind = 60;

// True for a path beginning "http://" or "https://".
bool Sprite_IsUrl(const char* path);
// Starts the download that fills the sprite at index (an empty slot). With
// the placeholder variant a response other than 200 fills the slot with the
// placeholder image instead.
void Sprite_StartUrlAdd(int32_t index, const char* url, const SpriteLoadOptions& options, bool extraFlag,
                        bool placeholderOnFailure);
// The completions: the async_load map {"filename", "id", "http_status",
// "status"} (status 0 only when the sprite was built from a 200 response,
// else -1) and event kind 60. The placeholder variant makes no map for a
// response other than 200.
int Sprite_Add_HttpCallback(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncMap);
int Sprite_Add_HttpCallbackOrPlaceholder(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncMap);
// For native code that starts its own download: a new empty sprite slot
// (its index into *index) and the record the completion above fills it by;
// flags bit 0 removes the background, bit 1 smooths it.
void* Sprite_AddAsyncSlot(int32_t* index, int32_t xOrigin, int32_t yOrigin, int32_t frames, int32_t flags);
// Frees the download's record.
void Sprite_Add_HttpCleanup(HTTP_REQ_CONTEXT* request);
