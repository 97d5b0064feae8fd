#pragma once
// An event pass's delivery of the handlers it found to instance after
// instance. What every delivery of one pass shares is set once for the pass
// and put back when it ends: the nesting level (every handler of the pass
// runs one level deeper than the pass), `argument_relative`, which each run
// reads false, the current event's values as the pass found them, and the
// entry into the VM. Each instance then takes only the delivery rules, the
// current event's values and its own run.
//
// Between two deliveries the nesting level, `argument_relative` and the
// current event stay as the last handler left them, which only the pass's
// own code sees. What else runs there is given them as the pass found them:
// the handler looked up for an instance whose object changed during the
// pass (DeliverLookingUp) and the report of an exception no handler caught.
#include <cstdint>

#include "Files/Code/Code_RunSteps.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/RValue.h"
#include "Files/Code/VM.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Run/Run.h"

class EventPassDelivery {
public:
    // For one pass of `type` (not clean-up, which its own rule delivers).
    explicit EventPassDelivery(int32_t type);
    ~EventPassDelivery() { Leave(); }
    EventPassDelivery(const EventPassDelivery&) = delete;
    EventPassDelivery& operator=(const EventPassDelivery&) = delete;

    // As Perform_Event(self, self, type, subtype) for an instance the pass
    // reached through an object's list of instances, so surely an instance,
    // with `event` what self's object holds for (type, subtype); null when
    // self's object changed during the pass, whose handler is then looked up.
    [[gnu::always_inline]] void Deliver(CInstance* self, CEvent* event, int32_t subtype) {
        if (event == nullptr) {
            DeliverLookingUp(self, subtype);
            return;
        }
        if (Run_Room == nullptr || (PendingRoom != -1 && !Event_DeliverableWhilePending(self, m_type))) return;
        if (m_tooDeep) {
            Event_ReportTooDeep();
            return;
        }
        Current_Event_Object = event->owner;
        Current_Event_Type = m_type;
        Current_Event_Number = subtype;
        CCode* code = event->code;
        if (code == nullptr) return;
        Code_SetArgumentRelative(0);
        try {
            HandlerResult result;
            Code_RunRepeated(m_entry, self, self, code, &result.value);
        } catch (const ZZQXNException& exception) {
            ReportUncaught(exception);
        }
    }

private:
    // The value a handler's code returns, let go however the run ends.
    struct HandlerResult {
        RValue value;
        HandlerResult() { RValue_InitUndefined(&value); }
        ~HandlerResult() { RValue_Free(&value); }
    };

    // Enter makes the pass's handlers one level deeper and saves what Leave
    // puts back; Leave does nothing when the pass is not entered.
    void Enter();
    void Leave();
    [[noreturn, gnu::cold]] void ReportUncaught(const ZZQXNException& exception);
    [[gnu::noinline]] void DeliverLookingUp(CInstance* self, int32_t subtype);

    VMRepeatedEntry m_entry;
    int32_t m_type;
    bool m_entered = false;
    bool m_tooDeep = false;
    bool m_relative = false;
    int32_t m_object = -1;
    int32_t m_eventType = 0;
    int32_t m_number = 0;
};
