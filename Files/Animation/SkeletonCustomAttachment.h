#pragma once
// A custom attachment: a region attachment over a texture rectangle that a
// script supplies (a sprite frame's or any texture's), kept by its player
// outside every skin, with the one-page, one-region atlas it was made from
// and that page's texture record, which borrows the texture.
#include "Files/Animation/SkelRuntime.h"
#include "Files/Animation/SkeletonModel.h"

struct SkeletonCustomAttachment {
    Skel::Atlas atlas;
    SkeletonPageTexture record;
    Skel::Attachment attachment;
};
