#pragma once
// The event built-ins: running the parent's handler of the current event,
// any event of self's object, a user event or another object's handler.

void Function_Event_Register();
