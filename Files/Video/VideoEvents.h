#pragma once
// The start and end of a movie, told to the game as asynchronous events of
// kind 70 whose map holds "type": "video_start" or "video_end".
constexpr int kVideoEventKind = 70;
void Video_PostEvent(const char* type);
