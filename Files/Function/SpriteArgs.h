#pragma once
// Reading a sprite argument in the report mode a sprite built-in documents.
#include <cstdint>

struct RValue;
class CSprite;

enum SpriteArgMode {
    SPRITE_ARG_SILENT,     // nothing reported, no index tested
    SPRITE_ARG_TYPE_ONLY,  // a value of the wrong kind is reported
    SPRITE_ARG_STRICT,     // and an index naming no sprite too
};

int32_t SpriteArg(RValue* args, int index, SpriteArgMode mode);
// The sprite the argument names, null for none.
CSprite* SpriteArgSprite(RValue* args, int index, SpriteArgMode mode);
