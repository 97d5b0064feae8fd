// The event passes: each walks the objects that handle one event (the
// per-event object lists) and, for each, the instances of exactly that
// object, delivering only to instances that existed when the pass began.
// The timeline pass walks the room's instances and runs the moments their
// timelines pass.
#include <algorithm>

#include "Files/Base/Profiler.h"
#include "Files/Code/VM.h"
#include "Files/Graphics/Camera.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/TimeSource.h"
#include "Files/Object/EventPassDelivery.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomSequences.h"
#include "Files/Run/Run.h"
#include "Files/Run/ViewBounds.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/TimeLine/TimeLine.h"

namespace {

// Calls `handle(instance, event)` for every eligible instance of the
// objects listed for (type, subtype). The handler is looked up once per
// object; `event` is null for an instance whose object a handler earlier in
// the pass changed, whose handler is then looked up anew. The successor is
// taken before an instance is handled, so a handler may destroy its own
// instance.
template <typename Handle>
void WalkEventList(int64_t v, int32_t type, int32_t subtype, uint32_t inactiveMask, Handle handle) {
    const EventObjectList& list = EventObjectLists[type][subtype];
    for (int32_t o = 0; o < list.count; ++o) {
        CObject* object = ObjectMap_Find(list.objects[o]);
        if (object == nullptr) continue;
        CEvent* event = object->FindEvent(type, subtype);
        for (CObjectInstanceNode* node = object->m_Instances.first; node != nullptr;) {
            CObjectInstanceNode* next = node->next;
            CInstance* instance = node->instance;
            if ((instance->m_Instflags & inactiveMask) == 0 && instance->i_createcounter <= v)
                handle(instance, instance->i_objectindex == object->m_Index ? event : nullptr);
            node = next;
        }
    }
}

constexpr uint32_t kBoundaryMask = INSTFLAG_INACTIVE_MASK | INSTFLAG_GUI_TREE_1;

}  // namespace

void Run_PerformStep(int row) {
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_STEP_EVENTS);
    EventPassDelivery delivery(EVENT_STEP);
    WalkEventList(Run_TakePassValue(), EVENT_STEP, row, INSTFLAG_INACTIVE_MASK, [row, &delivery](CInstance* instance, CEvent* event) {
        delivery.Deliver(instance, event, row);
    });
}

void Run_PerformAlarms() {
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_ALARMS);
    const int64_t v = Run_TakePassValue();
    EventPassDelivery delivery(EVENT_ALARM);
    for (int32_t alarm = 0; alarm < EVENT_ALARM_COUNT; ++alarm) {
        WalkEventList(v, EVENT_ALARM, alarm, INSTFLAG_INACTIVE_MASK, [alarm, &delivery](CInstance* instance, CEvent* event) {
            // Without a record every alarm reads -1: none counts down or rings.
            InstanceAlarms* alarms = instance->i_alarms;
            if (alarms == nullptr) return;
            int32_t& ticks = alarms->ticks[alarm];
            if (ticks >= 0) --ticks;
            if (ticks == 0) delivery.Deliver(instance, event, alarm);
        });
    }
}

namespace {

// An instance with a sprite or a mask is judged by its bounding box (brought
// up to date first), one without by its position, as a box with no extent.
// False for an instance without a shape.
bool ShapeBox(CInstance* instance, float box[4]) {
    const bool shaped = Sprite_Exists(instance->i_spriteindex) || Sprite_Exists(instance->i_maskindex);
    if (shaped) {
        if (instance->m_Instflags & INSTFLAG_BBOX_DIRTY) instance->ComputeBoundingBox();
        std::copy(instance->i_bbox, instance->i_bbox + 4, box);
    } else {
        box[0] = box[2] = instance->i_x;
        box[1] = box[3] = instance->i_y;
    }
    return shaped;
}

// The area each view sees, for the views that are shown; false for a view
// that is not.
bool ShownViewBounds(int32_t i, ViewBounds* out) {
    if (!Run_Room->m_viewsEnabled || !Run_Room->m_views[i].visible) return false;
    CCamera* camera = g_CameraManager.GetCamera(Run_Room->m_views[i].cameraId);
    if (camera == nullptr) {
        *out = ViewBounds_None();
        return true;
    }
    if (camera->IsDirty()) camera->Update();
    *out = ViewBounds_FromInverseViewProjection(camera->GetInvViewProjMat());
    return true;
}

}  // namespace

void Run_PerformBoundaryEvents() {
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_BOUNDARY);
    if (Run_Room == nullptr) return;
    const float w = static_cast<float>(Run_Room->m_width);
    const float h = static_cast<float>(Run_Room->m_height);
    EventPassDelivery delivery(EVENT_OTHER);
    WalkEventList(Run_TakePassValue(), EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM, INSTFLAG_INACTIVE_MASK, [w, h, &delivery](CInstance* instance, CEvent* event) {
        float box[4];
        ShapeBox(instance, box);
        const bool inside = box[2] >= 0 && box[0] <= w && box[3] >= 0 && box[1] <= h;
        if (inside) {
            instance->m_Instflags &= ~INSTFLAG_OUTSIDE_ROOM;
            return;
        }
        if ((instance->m_Instflags & INSTFLAG_OUTSIDE_ROOM) == 0)
            delivery.Deliver(instance, event, EVENT_OTHER_OUTSIDE_ROOM);
        instance->m_Instflags |= INSTFLAG_OUTSIDE_ROOM;
    });
    WalkEventList(Run_TakePassValue(), EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY, kBoundaryMask, [w, h, &delivery](CInstance* instance, CEvent* event) {
        float box[4];
        ShapeBox(instance, box);
        if (box[0] < 0 || box[2] > w || box[1] < 0 || box[3] > h)
            delivery.Deliver(instance, event, EVENT_OTHER_INTERSECT_BOUNDARY);
    });
    ViewBounds views[kRoomViewCount];
    bool shown[kRoomViewCount];
    for (int32_t i = 0; i < kRoomViewCount; ++i) shown[i] = ShownViewBounds(i, &views[i]);
    const int64_t outsideView = Run_TakePassValue();
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        if (!shown[i]) continue;
        const int32_t subtype = EVENT_OTHER_OUTSIDE_VIEW0 + i;
        const ViewBounds& view = views[i];
        WalkEventList(outsideView, EVENT_OTHER, subtype, kBoundaryMask, [&view, subtype, &delivery](CInstance* instance, CEvent* event) {
            float box[4];
            ShapeBox(instance, box);
            if (ViewBounds_Outside(view, box)) delivery.Deliver(instance, event, subtype);
        });
    }
    const int64_t boundaryView = Run_TakePassValue();
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        if (!shown[i]) continue;
        const int32_t subtype = EVENT_OTHER_BOUNDARY_VIEW0 + i;
        const ViewBounds& view = views[i];
        WalkEventList(boundaryView, EVENT_OTHER, subtype, kBoundaryMask, [&view, subtype, &delivery](CInstance* instance, CEvent* event) {
            float box[4];
            if (ShapeBox(instance, box) && ViewBounds_Crosses(view, box)) delivery.Deliver(instance, event, subtype);
        });
    }
}

void Run_PerformAsync(int kind) {
    const bool delivered = (kind >= 60 && kind <= 64) || (kind >= 66 && kind <= 75) || kind == 80;
    if (!delivered) return;
    Room_PerformSequenceEvent(Run_Room, EVENT_OTHER, kind);
    WalkEventList(Run_TakePassValue(), EVENT_OTHER, kind, INSTFLAG_INACTIVE_MASK, [kind](CInstance* instance, CEvent*) {
        PerformEvent(instance, instance, instance->i_objectindex, EVENT_OTHER, kind);
    });
}

namespace {

// Moves one instance's timeline by its speed and runs the moments passed.
// Forward, the moments with steps in [p, p + s) run in ascending order;
// backward, those in (p + s, p] in descending order; at speed 0, those a
// position set by a script has passed since the previous pass. A moment
// may move the position itself, which then stands.
void StepInstanceTimeline(CInstance* instance, int32_t index, const CTimeLine* timeline) {
    InstancePathTimeline* record = instance->pPath;
    const float p = record->i_timelineposition;
    const float s = record->i_timelinespeed;
    const float last = static_cast<float>(timeline->GetMomentTime(timeline->GetMomentCount() - 1));
    const bool loops = (instance->m_Instflags & INSTFLAG_TIMELINE_LOOP) != 0;
    if (s > 0) {
        const int32_t end = timeline->FindFirstMomentAtOrAfter(p + s);
        for (int32_t i = timeline->FindFirstMomentAtOrAfter(p); i < end; ++i)
            TimeLine_ExecuteMoment(instance, instance, index, i);
        if (record->i_timelineposition == p) record->i_timelineposition = p + s;
    } else if (s < 0) {
        const int32_t end = timeline->FindLastMomentAtOrBefore(p + s);
        for (int32_t i = timeline->FindLastMomentAtOrBefore(p); i > end; --i)
            TimeLine_ExecuteMoment(instance, instance, index, i);
        if (record->i_timelineposition == p) record->i_timelineposition = p + s;
        record->i_timelineprevposition = p;
        if (loops && record->i_timelineposition < 0) record->i_timelineposition = last;
        return;
    } else {
        const int32_t end = timeline->FindFirstMomentAtOrAfter(p);
        for (int32_t i = timeline->FindFirstMomentAtOrAfter(record->i_timelineprevposition); i < end; ++i)
            TimeLine_ExecuteMoment(instance, instance, index, i);
    }
    record->i_timelineprevposition = p;
    if (loops && record->i_timelineposition > last) record->i_timelineposition = 0;
}

}  // namespace

void Run_StepTimelines() {
    const int64_t v = Run_TakePassValue();
    if (Run_Room == nullptr) return;
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr;) {
        CInstance* next = instance->i_next;
        const bool eligible = (instance->m_Instflags & INSTFLAG_INACTIVE_MASK) == 0 &&
                              (instance->m_Instflags & INSTFLAG_TIMELINE_RUNNING) != 0 &&
                              instance->i_createcounter <= v && instance->pPath != nullptr;
        const int32_t index = eligible ? instance->pPath->i_timelineindex : -1;
        const CTimeLine* timeline = TimeLine_Get(index);
        if (timeline != nullptr && timeline->GetMomentCount() > 0) StepInstanceTimeline(instance, index, timeline);
        instance = next;
    }
}

void Run_StepTimeSources() { TimeSource_Update(Run_DeltaTimeMicros); }
