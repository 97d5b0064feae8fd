#pragma once
// The profiler's two reports: the profile block of the debugger's status
// reply and the text dump `-profiledump` asks for.
class DebugReply;

// The profile block: the captured frames' totals and the call tree, after
// which the profiler's totals restart; s32 0 alone while a frame is being
// captured or none has been counted.
void Profiler_WriteToDebugger(DebugReply& reply);
// Writes the dump file anew (the path Profiler::Init resolved); the totals
// are kept.
void Profiler_Dump();
// At shutdown: the last dump, when one was asked for.
void Profiler_DumpAtExit();
