#pragma once
// The dbg_* built-ins of script-built debug views (registered with the
// overlay's group of the graphics registration).
void DebugView_RegisterBuiltins();
