#pragma once
// The events every instance is sent as it is made and destroyed (pre-create,
// create, destroy, clean-up), which most objects handle none of: an instance
// whose own object surely lacks the handler is answered here, without the
// dispatch's call, with the answer the dispatch itself would give first.
#include <cstdint>

#include "Files/Instance/CInstance.h"
#include "Files/Object/Event_Perform.h"

// Whether the instance's own object (not one it is changing into) surely has
// no handler for (type, subtype).
inline bool Instance_SurelyLacksEvent(const CInstance* instance, int32_t type, int32_t subtype) {
    const CObject* object = instance->i_object;
    return object != nullptr && object->m_Index == instance->i_objectindex &&
           object->SurelyLacksEvent(type, subtype);
}

// Perform_InstanceEvent(instance, type, subtype) for an instance known to
// be one, answered here when its object surely lacks the handler.
inline void Instance_SendEvent(CInstance* instance, int32_t type, int32_t subtype = 0) {
    if (!Instance_SurelyLacksEvent(instance, type, subtype)) Perform_InstanceEvent(instance, type, subtype);
}
