#pragma once
// The tag that binds saved data to one machine: an HMAC (over SHA-1, RFC
// 2104) of the machine identifier under a key fixed in the runner, widened to
// 40 bytes by two counter blocks and written as 80 lower-case hexadecimal
// digits. It neither shows the identifier nor its plain hash, and it stays
// the same on one machine. It keeps nothing secret: it is a binding, not a
// cipher.
#include <cstddef>

constexpr size_t MACHINE_TAG_LENGTH = 80;

// Writes the tag of the identifier and a terminating zero into out.
void MachineTag_Derive(const char* machineId, char (&out)[MACHINE_TAG_LENGTH + 1]);
