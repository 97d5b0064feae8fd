/*
 * Saves the shared event state when a pass enters and restores it on leaving, stepping outside for
 * a looked-up handler or an exception report.
 */
#include "Files/Object/EventPassDelivery.h"

EventPassDelivery::EventPassDelivery(int32_t type) : m_type(type) { Enter(); }

void EventPassDelivery::Enter() {
    // Tested before the increment, so the depth compared is the one outside the pass.
    m_tooDeep = Event_NestingDepth >= EVENT_MAX_NESTING;
    m_object = Current_Event_Object;
    m_eventType = Current_Event_Type;
    m_number = Current_Event_Number;
    m_relative = Code_GetArgumentRelative();
    ++Event_NestingDepth;
    m_entered = true;
}

void EventPassDelivery::Leave() {
    // Keeps the destructor from decrementing twice if it runs after ReportUncaught.
    if (!m_entered) return;
    m_entered = false;
    --Event_NestingDepth;
    Current_Event_Object = m_object;
    Current_Event_Type = m_eventType;
    Current_Event_Number = m_number;
    Code_SetArgumentRelative(m_relative ? 1 : 0);
}

void EventPassDelivery::ReportUncaught(const ZZQXNException& exception) {
    Leave();
    VM_ReportUnhandledException(exception);
}

void EventPassDelivery::DeliverLookingUp(CInstance* self, int32_t subtype) {
    Leave();
    Perform_Event(self, self, m_type, subtype);
    Enter();
}
