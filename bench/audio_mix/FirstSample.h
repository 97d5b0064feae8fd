#pragma once
// The bench's play-to-first-sample row: the time from a play call to the
// first non-silent sample on a PulseAudio null sink, for the engine and for
// OpenAL Soft's own pulse back end.

struct FirstSampleTimes {
    double engineSeconds = -1;  // median of the turns
    double openalSeconds = -1;
    int turns = 0;
};

// False when no pulseaudio daemon or no player could start.
bool MeasureFirstSample(FirstSampleTimes& times);
