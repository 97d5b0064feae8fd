#pragma once
// Temporary stand-in for the rollback registration the start-up calls.

void Rollback_RegisterBuiltins();
