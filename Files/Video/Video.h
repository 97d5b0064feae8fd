#pragma once
// The movie the game plays, one at a time, with its two surfaces: the luma
// plane (one 8-bit channel, the video's size) and the chroma plane (two
// 8-bit channels, half the size rounded up), which the game's shader turns
// into colour. The volume and the looping switch outlive movies: each new
// one takes them when it is opened. Every operation but Video_Open does
// nothing (or answers its "none" value) without a movie.
#include <cstdint>

// 0, or 99 when a movie was open and closed first; -1 when the new one
// cannot be opened (the reason is printed).
int32_t Video_Open(const char* name);
// 99, with or without a movie.
int32_t Video_Close();
// What video_draw returns: the status and the two surface ids. Status -1
// without a movie, -2 after its end, -3 without surfaces, else 0; with 0 a
// frame that is due has been uploaded into the surfaces.
struct VideoDrawResult {
    int32_t status;
    int32_t luma;
    int32_t chroma;
};
VideoDrawResult Video_Draw();
void Video_SetVolume(double volume);
double Video_GetVolume();
void Video_Pause();
void Video_Resume();
void Video_EnableLoop(bool loop);
bool Video_IsLooping();
void Video_SeekTo(int64_t milliseconds);
double Video_GetDuration();
double Video_GetPosition();
// 0 without a movie or after its end, 3 paused, 2 playing.
int32_t Video_GetStatus();
// Closes the movie at game end.
void Video_Shutdown();
