// Image animation: once per frame the image index moves by the image speed
// scaled by the sprite's own playback speed, and wraps around the frame
// count at most once per frame, each wrap sending Animation End. Sprites
// driven by sequences do not exist yet, so every sprite steps by its speed.
#include "Files/Instance/CInstance.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

void CInstance::StepAnimation() {
    if (const CSprite* sprite = Sprite_Get(i_spriteindex)) {
        if (sprite->playbackSpeedType == 1)
            i_imageindex += i_imagespeed * sprite->playbackSpeed;
        else
            i_imageindex += sprite->playbackSpeed / static_cast<float>(FrameTimer::GetFPS()) * i_imagespeed;
    } else {
        i_imageindex += i_imagespeed;
    }
    // Without a sprite the count is 0, so such an instance gets the event
    // every frame, as games written for this engine expect.
    const float n = static_cast<float>(GetImageNumber());
    if (i_imageindex >= n) {
        i_framecarry += n;
        i_imageindex -= n;
    } else if (i_imageindex < 0) {
        i_framecarry -= n;
        i_imageindex += n;
    } else {
        return;
    }
    Perform_Event(this, this, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
}
