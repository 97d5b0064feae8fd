#pragma once
// The skeleton built-ins of skin objects, custom attachments, self's slot
// listing and event frames (Function_SkeletonCustom.cpp), registered in the
// skeleton table's order by Function_Skeleton.cpp.
#include "Files/Code/Builtin.h"

void F_SkeletonAnimationGetEventFrames(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonSkinSet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonSkinCreate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAttachmentSet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAttachmentCreate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAttachmentCreateColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAttachmentReplace(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAttachmentReplaceColour(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAttachmentDestroy(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonAttachmentExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SkeletonSlotDataInstance(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawSkeletonInstance(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
