#pragma once
// What a sync test prints when a re-run frame does not reproduce its state:
// a summary and hex dump of one state, and a field-by-field comparison of
// two that names every instance field, variable, element and member that
// differs. Both read the states into detached instances; the running game
// is not touched.
#include <cstdint>

void Rollback_LogState(const uint8_t* state, int32_t size);
void Rollback_LogStateSummary(const uint8_t* state, int32_t size);
void Rollback_DiffStates(const uint8_t* a, int32_t sizeA, const uint8_t* b, int32_t sizeB);
