#pragma once
// Line breaking of dialog labels.

struct DialogLine {
    int start;
    int count;
};

// Breaks a text into lines of at most `perLine` characters: a line ends early
// before '\n' or '\r' (the following line breaks are skipped); a full line is
// cut after its last blank, comma or full stop. Writes at most `maxLines`
// lines and answers how many there are in all.
int Dialog_BreakLines(const char* text, int perLine, DialogLine* lines, int maxLines);
