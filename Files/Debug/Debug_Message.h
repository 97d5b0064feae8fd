#pragma once
// Debug messages from scripts: show_debug_message and
// show_debug_message_ext print a line on the runner console and queue it
// for the debugger.
struct RValue;
class CInstance;

// Prints a value's text (a string as itself) on the runner console, in
// pieces of 1023 characters when it is long, ending with a line end.
void Debug_PrintMessageValue(const RValue* value);
void F_ShowDebugMessage(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// show_debug_message_ext (format, values): "{n}" takes the text of element n.
void F_ShowDebugMessageExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
