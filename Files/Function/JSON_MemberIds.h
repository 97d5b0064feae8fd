#pragma once
// The slot ids of member names while JSON objects are converted. A document
// usually repeats the same keys in the same order in object after object,
// so the id found for a key is remembered by where the key stood (nesting
// depth and position among the members); the next key met at that place is
// compared with it before the name table is searched.
#include <cstdint>

// The slot id of the name (added to the name table when new), as
// Variable_FindOrAddSlotId gives it.
int32_t JSON_MemberId(const char* name, uint32_t depth, uint32_t position);
