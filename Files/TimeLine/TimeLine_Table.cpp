// The timeline table: one slot per timeline index with the timeline and its
// name. Names read from the game file point into the loaded file; names
// made here are memory-manager copies owned by their slot. Deleting a
// timeline empties its slot and moves nothing, so an index held by an
// instance or a script never comes to name another timeline.
#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Unit.h"
#include "Files/Base/AssetNames.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Particle/Particle.h"
#include "Files/TimeLine/TimeLine.h"
#include "Platform/MemoryManager.h"

namespace {

struct TimeLineSlot {
    CTimeLine* timeline = nullptr;
    const char* name = nullptr;
    bool ownsName = false;
};

std::vector<TimeLineSlot> s_timelineSlots;

void EmptyTimeLineSlot(TimeLineSlot& slot) {
    delete slot.timeline;
    if (slot.ownsName) MemoryManager::Free(const_cast<char*>(slot.name));
    slot = TimeLineSlot{};
}

// Events that left a timeline while a moment ran, and how deep moments nest.
std::vector<CEvent*> s_releasedEvents;
int32_t s_momentDepth = 0;

void DeleteMomentEvent(CEvent* event) {
    // A moment's event made its code unit for itself alone.
    delete event->code;
    delete event;
}

}  // namespace

void TimeLine_Init() {
    TimeLine_FreeAll();
}

void TimeLine_FreeAll() {
    AssetNames_Changed();
    for (TimeLineSlot& slot : s_timelineSlots) EmptyTimeLineSlot(slot);
    s_timelineSlots.clear();
    s_timelineSlots.shrink_to_fit();
}

bool TimeLine_Prepare() {
    for (int32_t i = 0; i < TimeLine_Count(); ++i) {
        CTimeLine* timeline = s_timelineSlots[static_cast<size_t>(i)].timeline;
        if (timeline == nullptr) continue;
        Current_Event_Object = i;
        if (!timeline->Compile()) return false;
    }
    return true;
}

int32_t TimeLine_Count() { return static_cast<int32_t>(s_timelineSlots.size()); }

int32_t TimeLine_CountUsed() {
    int32_t used = 0;
    for (const TimeLineSlot& slot : s_timelineSlots) used += slot.timeline != nullptr ? 1 : 0;
    return used;
}

bool TimeLine_Exists(int32_t index) { return TimeLine_Get(index) != nullptr; }

CTimeLine* TimeLine_Get(int32_t index) {
    return index >= 0 && index < TimeLine_Count() ? s_timelineSlots[static_cast<size_t>(index)].timeline : nullptr;
}

const char* TimeLine_GetName(int32_t index) {
    if (!TimeLine_Exists(index)) return "<undefined>";
    return s_timelineSlots[static_cast<size_t>(index)].name;
}

int32_t TimeLine_Find(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < TimeLine_Count(); ++i) {
        const TimeLineSlot& slot = s_timelineSlots[static_cast<size_t>(i)];
        if (slot.timeline != nullptr && slot.name != nullptr && std::strcmp(slot.name, name) == 0) return i;
    }
    return -1;
}

void TimeLine_CollectIds(std::vector<int32_t>& ids) {
    for (int32_t i = 0; i < TimeLine_Count(); ++i)
        if (s_timelineSlots[static_cast<size_t>(i)].timeline != nullptr) ids.push_back(i);
}

int32_t TimeLine_Add() {
    const int32_t index = TimeLine_Count();
    char name[32];
    std::snprintf(name, sizeof name, "__newtimeline%d", index);
    TimeLineSlot slot;
    slot.timeline = new CTimeLine();
    slot.name = MemoryManager_StrDup(name);
    slot.ownsName = true;
    s_timelineSlots.push_back(slot);
    AssetNames_Changed();
    return index;
}

bool TimeLine_Delete(int32_t index) {
    if (!TimeLine_Exists(index)) return false;
    AssetNames_Changed();
    EmptyTimeLineSlot(s_timelineSlots[static_cast<size_t>(index)]);
    return true;
}

// Sets slot `index` of a table of `count` slots (the loader's step): the
// table takes that size first, releasing the timelines beyond it.
void TimeLine_SetSlot(uint32_t count, uint32_t index, CTimeLine* timeline, const char* name) {
    AssetNames_Changed();
    if (s_timelineSlots.size() != count) {
        for (size_t i = count; i < s_timelineSlots.size(); ++i) EmptyTimeLineSlot(s_timelineSlots[i]);
        s_timelineSlots.resize(count);
    }
    if (index >= count) return;
    TimeLineSlot& slot = s_timelineSlots[index];
    EmptyTimeLineSlot(slot);
    slot.timeline = timeline;
    slot.name = name;
}

void TimeLine_ReleaseEvent(CEvent* event) {
    if (event == nullptr) return;
    if (s_momentDepth > 0) s_releasedEvents.push_back(event);
    else DeleteMomentEvent(event);
}

void TimeLine_BeginMoment() { ++s_momentDepth; }

void TimeLine_EndMoment() {
    if (--s_momentDepth > 0) return;
    std::vector<CEvent*> released;
    released.swap(s_releasedEvents);
    for (CEvent* event : released) DeleteMomentEvent(event);
}
