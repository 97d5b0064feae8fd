// The moments of one timeline: the lookups by step and position that the
// timeline pass and the built-ins use, and the edits scripts make. Moments
// that scripts add stay in ascending step order with no step twice; the
// game file's order is kept as it is.
#include "Files/TimeLine/TimeLine.h"

#include "Files/Object/Event_Perform.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Object_Class.h"

CTimeLine::~CTimeLine() { Clear(); }

int32_t CTimeLine::GetMomentTime(int32_t i) const {
    const TimeLineMoment* moment = GetMoment(i);
    return moment != nullptr ? moment->step : 0;
}

// The pointer leads into the vector, so adding or removing moments may invalidate it.
const TimeLineMoment* CTimeLine::GetMoment(int32_t i) const {
    return i >= 0 && i < GetMomentCount() ? &m_Moments[static_cast<size_t>(i)] : nullptr;
}

int32_t CTimeLine::FindMoment(int32_t step) const {
    for (int32_t i = 0; i < GetMomentCount(); ++i)
        if (m_Moments[static_cast<size_t>(i)].step == step) return i;
    return -1;
}

// Scans in stored order, since moments from the file need not ascend. With steps 0, 10, 20 and
// position 10.5 this returns 2, and FindLastMomentAtOrBefore returns 1.
int32_t CTimeLine::FindFirstMomentAtOrAfter(double position) const {
    const int32_t count = GetMomentCount();
    for (int32_t i = 0; i < count; ++i)
        if (m_Moments[static_cast<size_t>(i)].step >= position) return i;
    return count;
}

int32_t CTimeLine::FindLastMomentAtOrBefore(double position) const {
    for (int32_t i = GetMomentCount() - 1; i >= 0; --i)
        if (m_Moments[static_cast<size_t>(i)].step <= position) return i;
    return -1;
}

void CTimeLine::AddMomentScript(int32_t step, int32_t script) {
    const int32_t before = FindLastMomentAtOrBefore(step);
    if (before >= 0 && m_Moments[static_cast<size_t>(before)].step == step) return;
    TimeLineMoment moment;
    moment.step = step;
    moment.hasScript = true;
    moment.script = script;
    // With steps 0, 10, 20, a new step 15 has before = 1 and goes in at index 2. Without a lower
    // step, before is -1 and it goes to the front.
    m_Moments.insert(m_Moments.begin() + (before + 1), moment);
}

void CTimeLine::SetMomentScript(int32_t step, int32_t script) {
    // Searches from the end, unlike FindMoment, which matters when the file repeats a step.
    for (int32_t i = GetMomentCount() - 1; i >= 0; --i) {
        TimeLineMoment& moment = m_Moments[static_cast<size_t>(i)];
        if (moment.step != step) continue;
        TimeLine_ReleaseEvent(moment.event);
        // Cleared so that a later Clear or RemoveMoment does not release the same event twice.
        moment.event = nullptr;
        moment.hasScript = true;
        moment.script = script;
        return;
    }
}

void CTimeLine::RemoveMoment(int32_t step) {
    const int32_t i = FindMoment(step);
    if (i < 0) return;
    TimeLine_ReleaseEvent(m_Moments[static_cast<size_t>(i)].event);
    m_Moments.erase(m_Moments.begin() + i);
}

void CTimeLine::Clear() {
    for (TimeLineMoment& moment : m_Moments) TimeLine_ReleaseEvent(moment.event);
    m_Moments.clear();
    // clear() alone keeps the vector's capacity.
    m_Moments.shrink_to_fit();
}

// The timeline owns the event from here on.
void CTimeLine::AppendEvent(int32_t step, CEvent* event) {
    TimeLineMoment moment;
    moment.step = step;
    moment.event = event;
    m_Moments.push_back(moment);
}

// The two globals name the moment being compiled, so they are set before each call. The first
// failure stops the loop and leaves later moments unprepared; script moments have nothing to
// compile.
bool CTimeLine::Compile() {
    Current_Event_Type = EVENT_TIMELINE_MOMENT;
    for (const TimeLineMoment& moment : m_Moments) {
        Current_Event_Number = moment.step;
        if (moment.event != nullptr && !moment.event->Compile()) return false;
    }
    return true;
}
