// A player's slots by name: the attachment each shows and its colour.
#include <algorithm>

#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Base/Console.h"

namespace {

// Truncates rather than rounds: 0.5 gives 127, and values above 1 give 255.
uint32_t ClampedByte(float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

}  // namespace

// A null attachment empties the slot, but even that needs a skin to be set. An unknown slot is
// ignored silently, and an attachment that cannot be found leaves the slot as it was.
void CSkeletonPlayer::SetAttachment(const char* slot, const char* attachment, bool customOnly) {
    const char* shown = attachment != nullptr ? attachment : "";
    if (!skeleton_) {
        g_RunnerConsole->Output("Skeleton instance invalid - attempting to set attachment \"%s\" on slot \"%s\"\n", shown,
                                slot != nullptr ? slot : "");
        return;
    }
    if (skeleton_->skin == nullptr) {
        g_RunnerConsole->Output("Skeleton instance has no skin set so cannot set attachment \"%s\" on slot \"%s\"\n",
                                shown, slot != nullptr ? slot : "");
        return;
    }
    const int index = slot != nullptr ? data_->FindSlot(slot) : -1;
    if (index < 0) return;
    if (attachment == nullptr) {
        skeleton_->slots[index].attachment = nullptr;
        return;
    }
    Skel::Attachment* found = nullptr;
    if (!customOnly) {
        // The worn skin is asked first, then the data's other skins in order, and custom
        // attachments last, so a skin's attachment wins over a custom one of the same name unless
        // customOnly is set.
        found = skeleton_->skin->Find(index, attachment);
        for (size_t i = 0; found == nullptr && i < data_->skins.size(); ++i)
            if (data_->skins[i] != skeleton_->skin) found = data_->skins[i]->Find(index, attachment);
    }
    if (found == nullptr) found = FindCustom(attachment);
    if (found != nullptr) skeleton_->slots[index].attachment = found;
}

// An empty string means no skeleton, an unknown slot or an empty slot alike.
std::string CSkeletonPlayer::GetAttachment(const char* slot) const {
    const int index = skeleton_ && slot != nullptr ? data_->FindSlot(slot) : -1;
    if (index < 0 || skeleton_->slots[index].attachment == nullptr) return "";
    return skeleton_->slots[index].attachment->name;
}

// Sets red from the lowest byte, then green and blue, and leaves alpha to SetSlotAlpha. 0x0080FF
// gives red 1, green about 0.502 and blue 0.
void CSkeletonPlayer::SetSlotColour(const char* slot, uint32_t colour) {
    const int index = skeleton_ && slot != nullptr ? data_->FindSlot(slot) : -1;
    if (index < 0) return;
    Skel::Colour& c = skeleton_->slots[index].colour;
    c.r = (colour & 0xFF) / 255.0f;
    c.g = ((colour >> 8) & 0xFF) / 255.0f;
    c.b = ((colour >> 16) & 0xFF) / 255.0f;
}

// The value is stored unclamped, and GetSlotAlpha returns it as stored.
void CSkeletonPlayer::SetSlotAlpha(const char* slot, float alpha) {
    const int index = skeleton_ && slot != nullptr ? data_->FindSlot(slot) : -1;
    if (index >= 0) skeleton_->slots[index].colour.a = alpha;
}

// Packs the channels in the order SetSlotColour reads them. The top byte is always 0xFF, whatever
// the slot's alpha, and an unknown slot reads as opaque white.
uint32_t CSkeletonPlayer::GetSlotColour(const char* slot) const {
    const int index = skeleton_ && slot != nullptr ? data_->FindSlot(slot) : -1;
    if (index < 0) return 0xFFFFFFFFu;
    const Skel::Colour& c = skeleton_->slots[index].colour;
    return ClampedByte(c.r) | ClampedByte(c.g) << 8 | ClampedByte(c.b) << 16 | 0xFF000000u;
}

// An unknown slot, or a player without a skeleton, reads as fully opaque.
float CSkeletonPlayer::GetSlotAlpha(const char* slot) const {
    const int index = skeleton_ && slot != nullptr ? data_->FindSlot(slot) : -1;
    return index < 0 ? 1.0f : skeleton_->slots[index].colour.a;
}
