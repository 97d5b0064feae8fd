#pragma once
// The event built-ins: running the parent's handler of the current event,
// any event of self's object, a user event or another object's handler, or
// queueing an async event.

void Function_Event_Register();
