// Skeleton players: frames to seconds, posing forwards and backwards, tracks,
// mixes, skins and the user events.
#include "Files/Animation/SkeletonPlayer.h"

#include <cmath>

#include "Files/Animation/SkeletonCustomAttachment.h"
#include "Files/Animation/SkeletonModel.h"
#include "Files/Animation/SkeletonSkin.h"
#include "Files/Base/Console.h"
#include "Files/Code/VM_Compare.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_DSTables.h"

namespace {

// Sub-events of EVENT_OTHER: the first is performed by ApplyPose before the world transform is
// computed, the second by OnEvent for each animation event.
constexpr int32_t kAnimationUpdate = 58, kAnimationEvent = 59;

// v inside [0, bound) by whole bounds; unchanged when the bound is 0 or less
// or v already lies inside.
double WrapInto(double v, double bound) {
    if (bound <= 0 || (v >= 0 && v < bound)) return v;
    // The inner fmod keeps the sign of v, so the bound is added and the remainder taken again.
    // With a bound of 10, -3 becomes 7 and 23 becomes 3; -10 reaches 10 and the outer fmod brings
    // it to 0.
    return std::fmod(std::fmod(v, bound) + bound, bound);
}

// The game speed truncated to whole frames per second; 0 or less gives 0.
double WholeGameSpeed() {
    // 59.94 counts as 59. The track frame methods and GetAnimationFrames use this whole speed,
    // while ApplyPose and GetTrackDurationFrames use PlaybackSpeed, so the two kinds of frame can
    // differ.
    const double f = std::trunc(FrameTimer::GetFPS());
    return f > 0 ? f : 0;
}

}  // namespace

// Frames per second for turning frames into animation seconds: at 30, frame 15 is 0.5 s. A sprite
// of type 1, or no sprite, takes the game speed, untruncated.
double CSkeletonPlayer::PlaybackSpeed(const CSprite* sprite) {
    if (sprite != nullptr && sprite->playbackSpeedType != 1) return sprite->playbackSpeed;
    return FrameTimer::GetFPS();
}

// A null or unloaded model leaves the player without a skeleton, which is why the other methods
// test for one before they work.
CSkeletonPlayer::CSkeletonPlayer(const CSkeletonModel* model) {
    if (model == nullptr || model->skeletonData == nullptr) return;
    InitFromData(model->skeletonData, model->generation);
}

// Starts the player over on the given data. The data is not copied and stays the model's, so it
// must outlive the player's use of it; the stored generation shows which load it came from.
void CSkeletonPlayer::InitFromData(const Skel::SkeletonData* data, uint32_t generation) {
    ReleaseSkinObject();
    customs_.clear();
    boundsCount_ = 0;
    frame_ = 0, direction_ = 0, dirty_ = false, angle_ = 0;
    generation_ = generation;
    data_ = data;
    skeleton_ = std::make_unique<Skel::Skeleton>(data_);
    state_ = std::make_unique<Skel::AnimationState>(data_);
    state_->listener = OnEvent;
    // The state keeps the address of this player, so the player must stay where it is in memory
    // while the state lives.
    state_->listenerContext = this;
    // The first animation loops on track 0, so there is something to pose before any animation is
    // chosen. Without animations the track stays empty and ApplyPose works with a length of 0.
    if (!data_->animations.empty()) state_->SetAnimation(0, &data_->animations.front(), true);
    // Picks the default skin; it needs the skeleton and data set above.
    SetSkinByName(nullptr);
}

CSkeletonPlayer::~CSkeletonPlayer() { ReleaseSkinObject(); }

void CSkeletonPlayer::OnEvent(void* context, const Skel::FiredEvent& event) {
    // The state knows nothing of instances, so the receiver is taken from this global, which
    // PoseFromInstance sets around its pose. With none set the event is dropped.
    CInstance* instance = CurrentDrawInstance;
    if (instance == nullptr) return;
    const Skel::EventKey& key = *event.key;
    const auto* player = static_cast<const CSkeletonPlayer*>(context);
    // The index is checked against the event list; out of range, the event is still delivered,
    // with an empty name.
    const Skel::EventData* data = key.event >= 0 && static_cast<size_t>(key.event) < player->data_->events.size()
                                      ? &player->data_->events[key.event]
                                      : nullptr;
    // The key's own text wins, then the default of the event's data, then an empty text. The
    // integer and float come from the key alone.
    const char* text = !key.stringValue.empty() ? key.stringValue.c_str()
                       : data != nullptr      ? data->stringValue.c_str()
                                              : "";
    const int32_t map = DS_CreateMapWithPairs(5, "name", 0.0, data != nullptr ? data->name.c_str() : "", "track",
                                              static_cast<double>(event.track), nullptr, "integer",
                                              static_cast<double>(key.intValue), nullptr, "float",
                                              static_cast<double>(key.floatValue), nullptr, "string", 0.0, text);
    // The map is published just for the time of the event: set, perform, destroy, then reset to
    // -1. User code that wants the values later has to copy them.
    Run_SetEventDataMap(map);
    Perform_Event(instance, instance, EVENT_OTHER, kAnimationEvent);
    if (map >= 0) {
        // The lock covers the destruction and not the event above, so user code does not run under
        // it.
        DsLockScope lock;
        DS_DestroyMapAt(map);
    }
    Run_SetEventDataMap(-1);
}

// Moves the animation clocks from the last frame to F, poses the skeleton and takes over the
// transform; the result tells whether anything had changed. With an instance, the update event and
// the world transform run even for an unchanged pose.
bool CSkeletonPlayer::ApplyPose(CInstance* instance, const CSprite* sprite, float F, float x, float y, float xScale,
                                float yScale, float A) {
    if (!skeleton_) return false;
    Skel::Skeleton& s = *skeleton_;
    const double epsilon = g_MathEpsilon;
    // The frame is compared within the math epsilon, the transform exactly. dirty_ covers changes
    // the frame does not show, such as those from SetTrackFrame.
    const bool changed = std::fabs(F - frame_) > epsilon || dirty_ || x != s.x || y != s.y || xScale != s.scaleX ||
                         yScale != s.scaleY || A != angle_;
    if (changed) {
        if (instance != nullptr && sprite == nullptr) sprite = Sprite_Get(instance->i_spriteindex);
        const double speed = PlaybackSpeed(sprite);
        const Skel::TrackEntry* track0 = state_->Current(0);
        // Length of track 0 in frames: 2 seconds at 30 make 60. It is 0 when the track is empty or
        // its animation has no duration.
        const double L = track0 != nullptr ? track0->animation->duration * speed : 0;
        if (L == 0 && dirty_) {
            // With no length there are no frames to turn into time, so a dirty player steps one
            // fixed second; frame_ and direction_ keep their values.
            state_->Update(1.0f);
        } else if (std::fabs(F - frame_) <= epsilon) {
            if (F == frame_ && dirty_) state_->Update(0);
        } else {
            const double distance = std::fabs(F - frame_);
            // A step shorter than half the loop gives a clear direction; a longer one may be a
            // wrap and is recorded as 0, unknown.
            const int32_t D = 0.5 * L > distance ? (F > frame_ ? 1 : -1) : 0;
            double delta;
            // A frame that jumps against the last direction is read as passing the loop's end.
            // With L 60, going forward from 58 to 2 gives 2 + 60 - 58 = 4 frames and not -56;
            // going backward from 2 to 58 gives 58 - 62 = -4.
            if (F < frame_ && direction_ > 0) delta = F + L - frame_;
            else if (F > frame_ && direction_ < 0) delta = F - (frame_ + L);
            else delta = F - frame_;
            // Four frames at 30 are 0.133 s. A speed of 0 or less moves no time instead of
            // dividing by it.
            const double seconds = speed > 0 ? delta / speed : 0;
            if (seconds >= 0) {
                state_->Update(static_cast<float>(seconds));
            } else {
                // Rewinding: every entry's clock goes back, never below 0,
                // looping entries wrapping round their duration.
                for (Skel::TrackEntry* e : state_->tracks) {
                    if (e == nullptr) continue;
                    e->trackTime += static_cast<float>(seconds);
                    for (Skel::TrackEntry* from = e->mixingFrom, *to = e; from != nullptr;
                         to = from, from = from->mixingFrom) {
                        from->trackTime = std::max(0.0f, from->trackTime + from->timeScale * static_cast<float>(seconds));
                        // seconds is negative here, so mixTime still goes up: a crossfade keeps
                        // running towards its end while the animation plays backwards.
                        to->mixTime += static_cast<float>(-seconds);
                    }
                    if (e->trackTime < 0) {
                        const float duration = e->animation->duration;
                        // A looping entry of 2 seconds at -0.5 continues at 1.5; one that does not
                        // loop stops at its start.
                        e->trackTime = e->loop && duration > 0 ? duration - std::fmod(-e->trackTime, duration) : 0;
                    }
                }
                state_->Update(0);
            }
            // Stored wrapped, so F 65 with a length of 60 is remembered as 5 and the next step is
            // measured from there.
            frame_ = static_cast<float>(WrapInto(F, L));
            direction_ = D;
        }
        state_->Apply(s);
        s.x = x, s.y = y, s.scaleX = xScale, s.scaleY = yScale;
        // The angle is just remembered, for the comparison above, and does not go into the
        // skeleton: drawing applies the rotation.
        angle_ = A;
        dirty_ = false;
    } else if (instance == nullptr) {
        // Nothing changed and there is no instance to notify, so the world transform and bounds of
        // the last pose are kept.
        return false;
    }
    // Performed after the animation is applied and before the world transform, so bone changes
    // made by the event reach the final pose and the bounds.
    if (instance != nullptr && IsInstanceObject(instance))
        Perform_Event(instance, instance, EVENT_OTHER, kAnimationUpdate);
    s.UpdateWorldTransform();
    UpdateBounds();
    return changed;
}

void CSkeletonPlayer::PoseFromInstance(CInstance* instance) {
    if (instance == nullptr) return;
    const float frame = instance->GetImageIndex() + instance->i_framecarry;
    // The carry is added to one pose and then cleared, or it would be counted again next time.
    instance->i_framecarry = 0;
    // Events fired while posing go to CurrentDrawInstance, so it points at this instance for the
    // call and is put back afterwards, which lets poses nest.
    CInstance* previous = CurrentDrawInstance;
    CurrentDrawInstance = instance;
    // The instance is passed as null, which leaves out the update event and lets an unchanged pose
    // return early. The sprite must therefore be given here, as ApplyPose looks it up from an
    // instance.
    ApplyPose(nullptr, Sprite_Get(instance->i_spriteindex), frame, instance->i_x, instance->i_y,
              instance->i_imagescalex, instance->i_imagescaley, instance->i_imageangle);
    CurrentDrawInstance = previous;
}

// Says that the index exists, not that something plays on it: callers still test the entry for
// null.
bool CSkeletonPlayer::ValidTrack(int32_t track) const {
    return state_ && track >= 0 && static_cast<size_t>(track) < state_->tracks.size();
}

// True means that track 0 took the animation and is mixing into it, with frame_ left alone. False
// covers failures, but also success on another track or without a mix.
bool CSkeletonPlayer::SetTrackAnimation(const char* name, int32_t track, bool loop, CInstance* instance) {
    if (data_ == nullptr || track < 0) return false;
    const Skel::Animation* animation = nullptr;
    // A null name means the first animation on track 0; on other tracks it is looked up as an
    // empty name.
    if (name == nullptr && track == 0) {
        if (data_->animations.empty()) return false;
        animation = &data_->animations.front();
    } else {
        animation = data_->FindAnimation(name != nullptr ? name : "");
    }
    if (animation == nullptr) return false;
    const Skel::TrackEntry* current = state_->Current(track);
    // With a mix time of 0 between the two, an empty animation is put on the track first, so the
    // new one does not follow directly on the old.
    if (current != nullptr && current->animation != nullptr && state_->GetMix(current->animation, animation) == 0) {
        state_->SetEmptyAnimation(track, 0);
        // An image speed of 0 brings no frame change to advance the state, so it gets a tiny step
        // here.
        if (instance != nullptr && instance->i_imagespeed == 0) state_->Update(0.001f);
    }
    const Skel::TrackEntry* entry = state_->SetAnimation(track, animation, loop);
    if (track != 0) return false;
    // Without a mix the animation starts over at frame 0; dirty_ makes the next ApplyPose pose it
    // even if the frame and transform are the same.
    if (entry->mixDuration == 0) {
        frame_ = 0;
        dirty_ = true;
        return false;
    }
    return true;
}

// With reset, the track goes over to an empty animation using `mix`; otherwise it is cleared
// directly and `mix` is ignored.
void CSkeletonPlayer::ClearTrack(int32_t track, bool reset, float mix) {
    if (!ValidTrack(track)) return;
    if (reset) state_->SetEmptyAnimation(track, mix);
    else state_->ClearTrack(track);
}

void CSkeletonPlayer::SetMix(const char* from, const char* to, float duration) {
    if (!state_ || from == nullptr || to == nullptr) return;
    const Skel::Animation* a = data_->FindAnimation(from);
    const Skel::Animation* b = data_->FindAnimation(to);
    // An infinite or NaN duration is stored as 0, the value SetTrackAnimation treats as no mix.
    // Unknown names change nothing.
    if (a != nullptr && b != nullptr) state_->SetMix(a, b, std::isfinite(duration) ? duration : 0);
}

std::string CSkeletonPlayer::GetTrackAnimationName(int32_t track) const {
    if (!ValidTrack(track) || state_->tracks[track] == nullptr) return "";
    return state_->tracks[track]->animation->name;
}

float CSkeletonPlayer::GetTrackDurationFrames(const CSprite* sprite, int32_t track) const {
    if (!ValidTrack(track) || state_->tracks[track] == nullptr) return 0;
    return static_cast<float>(state_->tracks[track]->animation->duration * PlaybackSpeed(sprite));
}

float CSkeletonPlayer::GetTrackFrame(int32_t track) const {
    if (!ValidTrack(track) || state_->tracks[track] == nullptr) return 0;
    const Skel::TrackEntry* e = state_->tracks[track];
    const double f = WholeGameSpeed();
    // The clock of a looping track may run past its duration, so it is wrapped: 2.5 s of a 2 s
    // animation at 60 is 150, which gives frame 30.
    return static_cast<float>(WrapInto(static_cast<double>(e->trackTime) * f, e->animation->duration * f));
}

void CSkeletonPlayer::SetTrackFrame(int32_t track, float frame) {
    if (!ValidTrack(track) || state_->tracks[track] == nullptr) return;
    const double f = WholeGameSpeed();
    // Avoids dividing by a game speed of 0 below.
    if (f <= 0) return;
    Skel::TrackEntry* e = state_->tracks[track];
    // Frame -30 of a 2 s animation at 60 wraps to 90 and sets the clock to 1.5 s.
    e->trackTime = static_cast<float>(WrapInto(frame, e->animation->duration * f) / f);
    // frame_ does not follow the track's clock, so without this ApplyPose could see nothing new
    // and skip the pose.
    dirty_ = true;
}

bool CSkeletonPlayer::IsTrackLooping(int32_t track) const {
    return ValidTrack(track) && state_->tracks[track] != nullptr && state_->tracks[track]->loop;
}

bool CSkeletonPlayer::IsTrackFinished(int32_t track) const {
    if (!ValidTrack(track) || state_->tracks[track] == nullptr) return false;
    const Skel::TrackEntry* e = state_->tracks[track];
    // Looping tracks never count as finished, however far their clock has run.
    return !e->loop && e->trackTime >= e->animation->duration;
}

float CSkeletonPlayer::GetAnimationDuration(const char* name) const {
    const Skel::Animation* a = data_ != nullptr && name != nullptr ? data_->FindAnimation(name) : nullptr;
    if (a == nullptr) {
        g_RunnerConsole->Output("WARNING: Could not find animation \"%s\"\n", name != nullptr ? name : "");
        return 0;
    }
    return a->duration;
}

// The same lookup as GetAnimationDuration without the console warning, for names that may well be
// absent.
float CSkeletonPlayer::GetAnimationDurationQuiet(const char* name) const {
    const Skel::Animation* a = data_ != nullptr && name != nullptr ? data_->FindAnimation(name) : nullptr;
    return a != nullptr ? a->duration : 0;
}

int32_t CSkeletonPlayer::GetAnimationFrames(const char* name) const {
    const Skel::Animation* a = data_ != nullptr && name != nullptr ? data_->FindAnimation(name) : nullptr;
    if (a == nullptr) {
        g_RunnerConsole->Output("WARNING: Could not find animation \"%s\"\n", name != nullptr ? name : "");
        return 0;
    }
    // Adding 0.5 before the cast rounds to the nearest frame: 0.99 s at 30 is 29.7 and gives 30.
    return static_cast<int32_t>(WholeGameSpeed() * a->duration + 0.5);
}

void CSkeletonPlayer::SetSkinByName(const char* name) {
    if (!skeleton_) return;
    // Happens before the name is looked up, so the skin object is released even when the wanted
    // skin turns out not to exist.
    ReleaseSkinObject();
    std::string wanted;
    if (name != nullptr) {
        wanted = name;
    } else {
        if (data_->defaultSkin == nullptr) return;
        wanted = data_->defaultSkin->name;
    }
    // Asking for the skin already worn must not reach the slot reset below, which would undo
    // attachment changes made since.
    if (skeleton_->skin != nullptr && skeleton_->skin->name == wanted) return;
    Skel::Skin* skin = data_->FindSkin(wanted);
    if (skin == nullptr) return;
    skeleton_->SetSkin(skin);
    // Puts the slots back to their setup attachments, now looked up with the new skin in place.
    skeleton_->SetSlotsToSetupPose();
}

std::string CSkeletonPlayer::GetSkinName() const {
    return skeleton_ && skeleton_->skin != nullptr ? skeleton_->skin->name : "";
}

void Skeleton_RotatePoint(float angle, float pivotX, float pivotY, float& x, float& y) {
    // The angle is negated because y grows downwards on screen: turning (10, 0) by 90 about the
    // origin gives (0, -10), a quarter turn counter-clockwise to the eye.
    const double theta = static_cast<double>(angle) * static_cast<double>(3.1415927f) / -180.0;
    const float c = static_cast<float>(std::cos(theta)), s = static_cast<float>(std::sin(theta));
    // Both offsets are taken before x is written, since x and y are input and result at once.
    const float dx = x - pivotX, dy = y - pivotY;
    x = pivotX + c * dx - s * dy;
    y = pivotY + s * dx + c * dy;
}
