#pragma once
// The external-call built-ins: external_define, external_call, external_free.

void External_RegisterBuiltins();
