#pragma once
// The typed byte encoding of one value inside the containers' text form: a
// u32 kind code, then a payload whose width depends on the kind; arrays nest.
#include <cstdint>

struct RValue;
class CStream;

// Value layouts a reader can meet: the current one, the legacy one (code,
// double and string for every value), and those of the first and second
// container versions (arrays stored as rows).
enum DsReadMode : int32_t {
    DSREAD_CURRENT = 0,
    DSREAD_LEGACY = 1,
    DSREAD_FIRST = 2,
    DSREAD_SECOND = 3,
};

// Appends the encoding; kinds without one write their code alone and log.
void WriteValue(CStream* stream, const RValue* value);
// Releases the value, then reads one encoded value into it. Data past the end
// reads as zeros; array counts the remaining bytes cannot start are cut, and
// arrays nested deeper than the reader follows read as undefined.
void ReadValue(RValue* value, CStream* stream, int32_t mode);
