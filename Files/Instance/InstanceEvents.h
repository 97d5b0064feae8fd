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

// Perform_InstanceEvent(instance, type, 0) for an instance known to be one.
inline void Instance_SendEvent(CInstance* instance, int32_t type) {
    if (!Instance_SurelyLacksEvent(instance, type, 0)) Perform_InstanceEvent(instance, type, 0);
}
