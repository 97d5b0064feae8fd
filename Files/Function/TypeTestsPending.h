#pragma once
// The core library's class tests `instanceof` and `is_instanceof`, until the
// core library lands: the class name of a struct, and whether a value was
// made by a constructor or one of its descendants.

// Registers "instanceof" and "is_instanceof".
void TypeTests_RegisterPending();
