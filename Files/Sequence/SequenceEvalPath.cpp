// The playback walk's path stack and the nesting guard's message.
#include "Files/Sequence/SequenceEvalPath.h"

#include "Files/Base/Console.h"

// Pushes and pops must balance: a leftover entry would alter every path copied afterwards.
SequenceKeyPath g_SequenceEvalPath;

void Sequence_ReportNestingTooDeep(const char* sequenceName) {
    // One flag serves all names, so a second sequence nesting too deep prints nothing.
    static bool reported = false;
    if (reported) return;
    reported = true;
    g_RunnerConsole->Output("Sequence \"%s\" nests sequences more than %d deep (does it contain itself?); the deeper "
                            "levels are skipped\n",
                            sequenceName != nullptr ? sequenceName : "", kSequenceMaxNesting);
}
