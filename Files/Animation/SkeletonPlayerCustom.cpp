// A player's skin objects and custom attachments, its slot listing and the
// frames of an animation's events.
#include <algorithm>
#include <cmath>

#include "Files/Animation/SkeletonCustomAttachment.h"
#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Animation/SkeletonSkin.h"
#include "Files/Base/Console.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Files/Support/Support_DSList.h"
#include "Files/Support/Support_DSTables.h"

// Drops the player's hold on its skin object, if it has one. SetSkinObject runs this before it
// installs a new skin.
void CSkeletonPlayer::ReleaseSkinObject() {
    if (skinObject_ == nullptr) return;
    // The skeleton keeps a bare pointer to the object's skin, so it is cleared before Release,
    // after which the object may be gone and its skin pointer must not be read. A skin set by
    // other means differs from the object's and stays on.
    if (skeleton_ && skeleton_->skin == skinObject_->skin) skeleton_->skin = nullptr;
    skinObject_->Release();
    skinObject_ = nullptr;
}

// Accepts only a skin built for the data generation this player now holds, since a skin's entries
// refer to that data's slots and attachments. Otherwise the call does nothing.
void CSkeletonPlayer::SetSkinObject(CSkeletonSkin* skin) {
    if (!skeleton_ || skin == nullptr || skin->skin == nullptr || skin->dataGeneration != generation_) return;
    // The skin already worn is left alone, so its slots are not reset to the setup pose a second
    // time.
    if (skeleton_->skin == skin->skin) return;
    // The new reference is taken before the old one is given up, so an object that is both old and
    // new does not lose its last reference in between.
    skin->Take();
    ReleaseSkinObject();
    skinObject_ = skin;
    skeleton_->SetSkin(skin->skin);
    skeleton_->SetSlotsToSetupPose();
}

// Builds one skin by appending the entries of the named skins in the order given. Unknown names
// are reported and skipped, so the result may have no entries but is never null. It carries the
// current generation, which SetSkinObject later compares with the player's.
CSkeletonSkin* CSkeletonPlayer::CreateSkin(const char* name, const std::vector<std::string>& names) {
    auto* skin = new Skel::Skin();
    skin->name = name != nullptr ? name : "";
    for (const std::string& wanted : names) {
        const Skel::Skin* from = data_ != nullptr ? data_->FindSkin(wanted) : nullptr;
        if (from == nullptr) {
            g_RunnerConsole->Output("Skin %s not found in skeleton\n", wanted.c_str());
            continue;
        }
        skin->entries.insert(skin->entries.end(), from->entries.begin(), from->entries.end());
    }
    return new CSkeletonSkin(skin, generation_, true);
}

// Returns the first match, or null. The pointer aims into an object held by unique_ptr, so it
// survives growth of customs_ but not the removal or replacement of that attachment.
Skel::Attachment* CSkeletonPlayer::FindCustom(const char* name) const {
    for (const auto& custom : customs_)
        if (custom->attachment.name == name) return &custom->attachment;
    return nullptr;
}

// Builds a region attachment with a one-page, one-region atlas of its own. left, top, right and
// bottom are texture coordinates, while width and height are the attachment's size. Without a
// skeleton or a name nothing is made.
void CSkeletonPlayer::CreateCustomAttachment(const char* name, const char* pageName, int32_t textureId, float width,
                                             float height, float left, float top, float right, float bottom, float x,
                                             float y, float xScale, float yScale, float rotation,
                                             const Skel::Colour& colour, bool replace) {
    if (!skeleton_ || name == nullptr) return;
    const TexturePage* texture = GR_Texture_Get(textureId, false, false, false, false);
    // The list's size stands for "no match": place keeps it unless a replaced attachment is found,
    // and so decides between appending and swapping at the end.
    size_t place = customs_.size();
    if (replace) {
        for (size_t i = 0; i < customs_.size() && place == customs_.size(); ++i)
            if (customs_[i]->attachment.name == name) place = i;
    } else {
        for (const auto& custom : customs_)
            if (custom->attachment.name == name) RuntimeError_Report("Custom attachment with name '%s' already exists", name);
    }
    // The page, the region and the attachment point at one another inside this heap object. Moving
    // the unique_ptr into customs_ leaves the object where it is, so those pointers stay valid.
    auto custom = std::make_unique<SkeletonCustomAttachment>();
    custom->record.textureId = textureId;
    custom->record.borrowed = true;
    Skel::AtlasPage page;
    page.name = pageName != nullptr ? pageName : "";
    page.width = texture != nullptr ? texture->imageWidth : 0;
    page.height = texture != nullptr ? texture->imageHeight : 0;
    page.rendererObject = &custom->record;
    custom->atlas.pages.push_back(page);
    Skel::AtlasRegion region;
    region.name = name;
    region.width = static_cast<int>(width), region.height = static_cast<int>(height);
    region.u = left, region.v = top, region.u2 = right, region.v2 = bottom;
    custom->atlas.regions.push_back(region);
    Skel::Attachment& a = custom->attachment;
    a.name = name;
    a.kind = Skel::ATTACH_REGION;
    // Taken only after the region was pushed. Adding another region to this atlas could move the
    // storage and leave the pointer dangling.
    a.region = &custom->atlas.regions.front();
    a.ownPage = &custom->record;
    a.width = width, a.height = height;
    a.x = x, a.y = y, a.scaleX = xScale, a.scaleY = yScale, a.rotation = rotation;
    a.colour = colour;
    // Comes last because it works from the region, size, offset, scale and rotation set above; a
    // later change to these needs another call.
    a.UpdateRegion();
    if (place == customs_.size()) {
        customs_.push_back(std::move(custom));
        return;
    }
    // Slots showing the old attachment are pointed at the new one first, because the assignment to
    // customs_[place] destroys the old object.
    const Skel::Attachment* old = &customs_[place]->attachment;
    for (Skel::Slot& slot : skeleton_->slots)
        if (slot.attachment == old) slot.attachment = &custom->attachment;
    customs_[place] = std::move(custom);
}

// Turns one sprite frame into the arguments of CreateCustomAttachment, which also handles a null
// name. A sprite without page entries or frames is reported and leaves the player unchanged.
void CSkeletonPlayer::CreateAttachmentFromSprite(const char* name, const CSprite* sprite, int32_t frame,
                                                 uint32_t colour, bool replace, float x, float y, float xScale,
                                                 float yScale, float rotation, float alpha) {
    if (!skeleton_ || sprite == nullptr) return;
    const char* spriteName = sprite->name != nullptr ? sprite->name : "";
    if (sprite->pageEntries == nullptr || sprite->frameCount <= 0) {
        g_RunnerConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", spriteName);
        return;
    }
    // Negative frames become 0 and larger ones wrap: frame 7 of a 3-frame sprite uses entry 1.
    const TPE* entry = sprite->pageEntries[(frame < 0 ? 0 : frame) % sprite->frameCount];
    if (entry == nullptr) {
        g_RunnerConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", spriteName);
        return;
    }
    // Texture coordinates over the image the texture was made for, as the
    // skeleton drawing scales them to a padded texture.
    const TexturePage* texture = GR_Texture_Get(entry->textureId, false, false, false, false);
    // A factor of 0 stands in when the texture or its size is unavailable, which avoids a division
    // by zero and makes the coordinates 0. With an image 256 wide, an entry at x 64 of width 32
    // spans 0.25 to 0.375.
    const float tw = texture != nullptr && texture->imageWidth > 0 ? 1.0f / texture->imageWidth : 0;
    const float th = texture != nullptr && texture->imageHeight > 0 ? 1.0f / texture->imageHeight : 0;
    // This is only a warning: a cropped sprite is still attached, at its cropped size.
    if (entry->width != entry->untrimmedWidth || entry->height != entry->untrimmedHeight)
        g_RunnerConsole->Output("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n", spriteName);
    // Red is the lowest byte, so 0x0000FF gives red 1, green 0 and blue 0. Alpha comes from its
    // own parameter, and the top byte of colour is ignored.
    const Skel::Colour c = {(colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f,
                            alpha};
    CreateCustomAttachment(name, spriteName, entry->textureId, entry->width, entry->height, entry->x * tw,
                           entry->y * th, (entry->x + entry->width) * tw, (entry->y + entry->height) * th,
                           x - entry->xOffset, y - entry->yOffset, xScale, yScale, rotation, c, replace);
}

// Removes the first custom attachment of that name and tells whether there was one.
bool CSkeletonPlayer::DestroyCustomAttachment(const char* name) {
    if (name == nullptr) return false;
    for (size_t i = 0; i < customs_.size(); ++i) {
        if (customs_[i]->attachment.name != name) continue;
        // Slots hold bare pointers to the attachment, so they are emptied before the erase frees
        // it.
        if (skeleton_)
            for (Skel::Slot& slot : skeleton_->slots)
                if (slot.attachment == &customs_[i]->attachment) slot.attachment = nullptr;
        customs_.erase(customs_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

// The slot matters only for the data's skins, all of which are searched, not just the one worn.
// Custom attachments belong to no slot and match by name alone, even when the slot is unknown or
// null.
bool CSkeletonPlayer::FindAttachment(const char* slot, const char* name, bool customOnly) const {
    if (!skeleton_ || name == nullptr) return false;
    if (!customOnly) {
        const int index = slot != nullptr ? data_->FindSlot(slot) : -1;
        for (const Skel::Skin* skin : data_->skins)
            if (index >= 0 && skin->Find(index, name) != nullptr) return true;
    }
    return FindCustom(name) != nullptr;
}

// Rebuilds this player from the source's data, then repeats its state through the ordinary
// setters. Order matters: SetAttachment needs a skin to be set and finds custom attachments by
// name, so the skin and the customs come before the slots.
void CSkeletonPlayer::CopyFrom(const CSkeletonPlayer& source) {
    if (&source == this || source.data_ == nullptr || !source.skeleton_) return;
    InitFromData(source.data_, source.generation_);
    for (size_t track = 0; track < source.state_->tracks.size(); ++track) {
        const Skel::TrackEntry* entry = source.state_->tracks[track];
        // Tracks that are unused or play the empty animation are passed over. The others are
        // started anew by name and looping; their position in the animation is not carried over.
        if (entry == nullptr || entry->animation == nullptr || entry->animation == Skel::EmptyAnimation()) continue;
        state_->SetAnimation(static_cast<int>(track), data_->FindAnimation(entry->animation->name), true);
    }
    if (source.skinObject_ != nullptr) SetSkinObject(source.skinObject_);
    else SetSkinByName(source.skeleton_->skin != nullptr ? source.skeleton_->skin->name.c_str() : "");
    for (const auto& custom : source.customs_) {
        const Skel::Attachment& a = custom->attachment;
        const Skel::AtlasRegion& r = custom->atlas.regions.front();
        // The copy gets its own record and atlas built from the stored values, so neither player
        // points into the other's attachments.
        CreateCustomAttachment(a.name.c_str(), custom->atlas.pages.front().name.c_str(), custom->record.textureId,
                               a.width, a.height, r.u, r.v, r.u2, r.v2, a.x, a.y, a.scaleX, a.scaleY, a.rotation,
                               a.colour, false);
    }
    for (size_t i = 0; i < data_->slots.size(); ++i) {
        const Skel::Attachment* shown = source.skeleton_->slots[i].attachment;
        if (shown != nullptr) SetAttachment(data_->slots[i].name.c_str(), shown->name.c_str());
    }
    state_->mixes = source.state_->mixes;
    drawCollision = source.drawCollision;
    // The negated root x makes the pose below count as changed.
    const Skel::Skeleton& from = *source.skeleton_;
    skeleton_->x = -from.x;
    ApplyPose(nullptr, nullptr, source.frame_, from.x, from.y, from.scaleX, from.scaleY, source.angle_);
    direction_ = 0;
    dirty_ = false;
}

// Appends one map id per slot, in the skeleton's slot order. Slot i of the skeleton is described
// by slot i of the data, so both lists must keep the same order.
void CSkeletonPlayer::ListSlotDataInstance(CDS_List* list) const {
    if (!skeleton_ || list == nullptr) return;
    for (size_t i = 0; i < skeleton_->slots.size(); ++i) {
        const Skel::SlotData& s = data_->slots[i];
        const Skel::Attachment* a = skeleton_->slots[i].attachment;
        // Each entry is a key, a number and a string; the number is 0.0 here because the values
        // are strings. An empty slot is listed as "(none)".
        const int32_t map = DS_CreateMapWithPairs(3, "name", 0.0, s.name.c_str(), "bone", 0.0,
                                                  data_->bones[s.bone].name.c_str(), "attachment", 0.0,
                                                  a != nullptr ? a->name.c_str() : "(none)");
        RValue v{};
        v.kind = KIND_NUMBER;
        v.real = map;
        list->Add(&v);
    }
}

// Gives the frame of every key of the named event, in timeline order, with repeats kept. Null
// arguments give an empty list silently; other failures also print a warning.
std::vector<double> CSkeletonPlayer::GetEventFrames(const char* animation, const char* event) const {
    std::vector<double> frames;
    if (data_ == nullptr || animation == nullptr || event == nullptr) return frames;
    const Skel::Animation* a = data_->FindAnimation(animation);
    if (a == nullptr) {
        g_RunnerConsole->Output("WARNING: Could not find animation \"%s\"\n", animation);
        return frames;
    }
    if (a->timelines.empty()) {
        g_RunnerConsole->Output("WARNING: Animation \"%s\" has no timelines\n", animation);
        return frames;
    }
    // Only the first event timeline is read; keys in a further one would not be found.
    const auto events = std::find_if(a->timelines.begin(), a->timelines.end(),
                                     [](const Skel::Timeline& t) { return t.kind == Skel::TL_EVENT; });
    if (events == a->timelines.end()) {
        g_RunnerConsole->Output("WARNING: Could not find any events in animation \"%s\"\n", animation);
        return frames;
    }
    // Key times are scaled by the frame rate at the time of the call and not rounded: a key at 0.5
    // with a rate of 60 gives 30, one at 0.33 about 19.8.
    const double speed = FrameTimer::GetFPS();
    // A key refers to its event by index, which is checked against the data's list before the name
    // is looked up.
    for (const Skel::EventKey& key : events->events)
        if (key.event >= 0 && static_cast<size_t>(key.event) < data_->events.size() && data_->events[key.event].name == event)
            frames.push_back(static_cast<double>(key.time) * speed);
    if (frames.empty())
        g_RunnerConsole->Output("WARNING: Could not find event with name \"%s\" in animation \"%s\"\n", event, animation);
    return frames;
}
