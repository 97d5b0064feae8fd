#pragma once
// The debug overlay's script built-ins (registered with the debug output's).
struct RValue;
class CInstance;

void F_ShowDebugOverlay(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IsDebugOverlayOpen(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IsMouseOverDebugOverlay(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IsKeyboardUsedDebugOverlay(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_RefCreate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ShowDebugLog(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// The overlay's group of the graphics registration (its two capture
// queries and ref_create).
void DebugOverlay_RegisterBuiltins();
